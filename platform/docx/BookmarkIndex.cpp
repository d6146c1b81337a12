// Bookmarks of a part.
#include "platform/docx/BookmarkIndex.h"

#include "platform/docx/RangeEditing.h"
#include "platform/docx/TreeWalk.h"
#include "platform/docx/XmlPart.h"

#include <algorithm>
#include <unordered_set>

namespace zq::docx {

namespace {

// Pairs bookmark starts and ends by id in one walk over a part, then keeps the visible starts in
// document order. Lookups compare the start node as well as the id, because ids may repeat. Before
// content is removed, forgetMarkersIn must run while the subtree is still attached, so that the
// pairs, the visible list and the tree stay in step.
bool IsInside(pugi::xml_node node, pugi::xml_node subtree)
{
    for (pugi::xml_node n = node; n; n = n.parent()) {
        if (n == subtree)
            return true;
    }
    return false;
}

bool IsHiddenName(pugi::xml_node start, const WordNames& w)
{
    // A missing name attribute reads as an empty string, whose first character is the terminator,
    // so such a bookmark does not count as hidden.
    return start.attribute(w.nameAttr.c_str()).value()[0] == '_';
}

} // namespace

BookmarkIndex::BookmarkIndex(pugi::xml_node root, const WordNames& w) : m_w(&w)
{
    std::vector<pugi::xml_node> starts;
    std::unordered_map<std::string, pugi::xml_node> open;
    for (pugi::xml_node n = root.first_child(); n; n = NextInOrder(n, root)) {
        if (IsNamed(n, w.bookmarkStart)) {
            // A second start with the same id replaces one still open, so an end pairs with the
            // nearest start before it.
            open[n.attribute(w.id.c_str()).value()] = n;
            starts.push_back(n);
        } else if (IsNamed(n, w.bookmarkEnd)) {
            const std::string id = n.attribute(w.id.c_str()).value();
            const auto start = open.find(id);
            if (start != open.end()) {
                // When an id is used by two complete pairs, the later pair wins and the earlier
                // start is no longer visible.
                m_pairs.insert_or_assign(id, Pair{start->second, n});
                open.erase(start);
            }
        }
    }
    // Visibility depends on the finished pairs, so it can only be decided after the whole walk.
    for (pugi::xml_node start : starts) {
        if (isVisible(start))
            m_visible.push_back(start);
    }
}

bool BookmarkIndex::isVisible(pugi::xml_node start) const
{
    const auto pair = m_pairs.find(start.attribute(m_w->id.c_str()).value());
    return pair != m_pairs.end() && pair->second.start == start && !IsHiddenName(start, *m_w);
}

pugi::xml_node BookmarkIndex::endOf(pugi::xml_node start) const
{
    const auto pair = m_pairs.find(start.attribute(m_w->id.c_str()).value());
    return pair != m_pairs.end() && pair->second.start == start ? pair->second.end : pugi::xml_node();
}

void BookmarkIndex::forgetMarkersIn(pugi::xml_node subtree)
{
    // The ids are gathered first, and as a set, since a bookmark lying wholly inside the subtree
    // shows up twice.
    std::unordered_set<std::string> ids;
    for (pugi::xml_node marker : RangeMarkersIn(subtree, *m_w)) {
        if (IsNamed(marker, m_w->bookmarkStart) || IsNamed(marker, m_w->bookmarkEnd))
            ids.insert(marker.attribute(m_w->id.c_str()).value());
    }
    for (const std::string& id : ids) {
        const auto pair = m_pairs.find(id);
        if (pair == m_pairs.end())
            continue;
        for (pugi::xml_node marker : {pair->second.start, pair->second.end}) {
            // Markers inside are left for the caller, who removes them together with the subtree.
            if (!IsInside(marker, subtree))
                Discard(marker);
        }
        pugi::xml_node start = pair->second.start;
        // The start may already be discarded here; the handle is only compared, not read.
        m_visible.erase(std::remove(m_visible.begin(), m_visible.end(), start), m_visible.end());
        m_pairs.erase(pair);
    }
}

} // namespace zq::docx
