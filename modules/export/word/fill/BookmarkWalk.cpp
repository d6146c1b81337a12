// A document's bookmarks by position, fetched again when their number changed.
#include "modules/export/word/fill/BookmarkWalk.h"

namespace zq::word {

zq::docx::BookmarkRef BookmarkWalk::At(int position)
{
    if (static_cast<int>(m_bookmarks.size()) != m_document.bookmarkCount())
        m_bookmarks = m_document.bookmarks();
    return m_bookmarks.at(static_cast<std::size_t>(position - 1));
}

} // namespace zq::word
