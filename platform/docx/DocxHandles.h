// Handles to the bookmarks, tables, rows and cells of a DocxDocument. A handle
// stays valid across edits for as long as what it names is in the document:
// a cell found before rows were inserted above it still names that cell and
// reports its new row number. Using a handle whose object was deleted, or one
// of another document, raises DocxError.
#pragma once

#include <cstdint>

namespace pugi {
struct xml_node_struct;
}

namespace zq::docx {

class DocxDocument;

template <typename Tag>
class DocxHandle
{
public:
    DocxHandle() = default;
    bool isNull() const { return m_node == nullptr; }
    friend bool operator==(const DocxHandle& a, const DocxHandle& b)
    {
        return a.m_node == b.m_node && a.m_document == b.m_document;
    }

private:
    friend class DocxDocument;
    DocxHandle(pugi::xml_node_struct* node, std::uint64_t document) : m_node(node), m_document(document) {}

    // The element named, and the serial number of the document it belongs
    // to: a handle is checked against its document before its element is
    // looked at, so one of another (even a closed) document is refused
    // without touching memory that is not this document's.
    pugi::xml_node_struct* m_node = nullptr;
    std::uint64_t m_document = 0;
};

using BookmarkRef = DocxHandle<struct BookmarkTag>;
using TableRef = DocxHandle<struct TableTag>;
using RowRef = DocxHandle<struct RowTag>;
using CellRef = DocxHandle<struct CellTag>;

} // namespace zq::docx
