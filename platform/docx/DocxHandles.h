// Handles to the bookmarks, tables, rows and cells of a DocxDocument. A handle
// stays valid across edits for as long as what it names is in the document:
// a cell found before rows were inserted above it still names that cell and
// reports its new row number. Using a handle whose object was deleted, or one
// of another document, raises DocxError.
#pragma once

#include <QDomElement>

namespace zq::docx {

class DocxDocument;

template <typename Tag>
class DocxHandle
{
public:
    DocxHandle() = default;
    bool isNull() const { return m_element.isNull(); }
    friend bool operator==(const DocxHandle& a, const DocxHandle& b) { return a.m_element == b.m_element; }

private:
    friend class DocxDocument;
    explicit DocxHandle(QDomElement element) : m_element(std::move(element)) {}

    QDomElement m_element;
};

using BookmarkRef = DocxHandle<struct BookmarkTag>;
using TableRef = DocxHandle<struct TableTag>;
using RowRef = DocxHandle<struct RowTag>;
using CellRef = DocxHandle<struct CellTag>;

} // namespace zq::docx
