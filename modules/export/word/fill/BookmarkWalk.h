// BookmarkWalk: a document's bookmarks by position from 1, in the layer's
// order, for the fills that walk them while editing. The layer keeps its
// bookmarks in one fixed order and only ever drops some (with removed rows or
// tables), so the list is fetched again only when their number changed;
// fetching it at every step made a template of n bookmarks cost n * n copies.
#pragma once

#include "platform/docx/DocxDocument.h"

#include <vector>

namespace zq::word {

class BookmarkWalk
{
public:
    explicit BookmarkWalk(const zq::docx::DocxDocument& document) : m_document(document) {}

    int Count() const { return m_document.bookmarkCount(); }
    // The bookmark at position (1 .. Count()) as the document is now.
    zq::docx::BookmarkRef At(int position);

private:
    const zq::docx::DocxDocument& m_document;
    std::vector<zq::docx::BookmarkRef> m_bookmarks;
};

} // namespace zq::word
