// Bookmarks of a part.
#include "platform/docx/BookmarkIndex.h"

#include "platform/docx/RangeEditing.h"

#include <QSet>

#include <algorithm>

namespace zq::docx {

namespace {

bool IsInside(const QDomNode& node, const QDomNode& subtree)
{
    for (QDomNode n = node; !n.isNull(); n = n.parentNode()) {
        if (n == subtree)
            return true;
    }
    return false;
}

} // namespace

BookmarkIndex::BookmarkIndex(const QDomElement& root, const WordNames& w) : BookmarkIndex(RangeMarkersIn(root, w), w) {}

BookmarkIndex::BookmarkIndex(const std::vector<QDomElement>& markers, const WordNames& w) : m_w(&w)
{
    std::vector<QDomElement> starts;
    QHash<QString, QDomElement> open;
    for (const QDomElement& e : markers) {
        if (e.tagName() == w.bookmarkStart) {
            open.insert(e.attribute(w.id), e);
            starts.push_back(e);
        } else if (e.tagName() == w.bookmarkEnd) {
            const QString id = e.attribute(w.id);
            const auto start = open.constFind(id);
            if (start != open.constEnd()) {
                m_pairs.insert(id, Pair{*start, e});
                open.erase(start);
            }
        }
    }
    for (const QDomElement& start : starts) {
        const auto pair = m_pairs.constFind(start.attribute(w.id));
        if (pair != m_pairs.constEnd() && pair->start == start && !start.attribute(w.nameAttr).startsWith(u'_'))
            m_visible.push_back(start);
    }
}

bool BookmarkIndex::isVisible(const QDomElement& start) const
{
    const auto pair = m_pairs.constFind(start.attribute(m_w->id));
    return pair != m_pairs.constEnd() && pair->start == start && !start.attribute(m_w->nameAttr).startsWith(u'_');
}

QDomElement BookmarkIndex::endOf(const QDomElement& start) const
{
    const auto pair = m_pairs.constFind(start.attribute(m_w->id));
    return pair != m_pairs.constEnd() && pair->start == start ? pair->end : QDomElement();
}

void BookmarkIndex::forgetMarkersIn(const QDomElement& subtree)
{
    QSet<QString> ids;
    for (const QDomElement& marker : RangeMarkersIn(subtree, *m_w)) {
        if (marker.tagName() == m_w->bookmarkStart || marker.tagName() == m_w->bookmarkEnd)
            ids.insert(marker.attribute(m_w->id));
    }
    for (const QString& id : ids) {
        const auto pair = m_pairs.find(id);
        if (pair == m_pairs.end())
            continue;
        for (const QDomElement& marker : {pair->start, pair->end}) {
            if (!IsInside(marker, subtree))
                marker.parentNode().removeChild(marker);
        }
        const QDomElement start = pair->start;
        m_visible.erase(std::remove(m_visible.begin(), m_visible.end(), start), m_visible.end());
        m_pairs.erase(pair);
    }
}

} // namespace zq::docx
