// BookmarkIndex: the bookmarks of a document part, found once when the part
// is read and kept up to date by the edits that remove content, so that
// counting and walking them costs nothing per step.
#pragma once

#include "platform/docx/WordNames.h"

#include <pugixml.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace zq::docx {

class BookmarkIndex
{
public:
    BookmarkIndex() = default;
    // From the bookmark starts and ends under root.
    BookmarkIndex(pugi::xml_node root, const WordNames& w);

    // The starts of the bookmarks a user sees, in document order. Names
    // beginning with "_" are hidden bookmarks the word processor keeps for
    // itself (such as _GoBack) and are left out; a start without an end
    // after it is no bookmark.
    const std::vector<pugi::xml_node>& visible() const { return m_visible; }

    bool isVisible(pugi::xml_node start) const;
    pugi::xml_node endOf(pugi::xml_node start) const;

    // Before subtree is removed: bookmarks with a marker inside it are
    // forgotten, and their other marker, when it lies outside, is removed too
    // so that no half bookmark remains.
    void forgetMarkersIn(pugi::xml_node subtree);

private:
    struct Pair {
        pugi::xml_node start;
        pugi::xml_node end;
    };

    const WordNames* m_w = nullptr;
    std::unordered_map<std::string, Pair> m_pairs;
    std::vector<pugi::xml_node> m_visible;
};

} // namespace zq::docx
