// BookmarkIndex: the bookmarks of a document part, found once when the part
// is read and kept up to date by the edits that remove content, so that
// counting and walking them costs nothing per step.
#pragma once

#include "platform/docx/WordNames.h"

#include <QDomElement>
#include <QHash>
#include <QString>

#include <vector>

namespace zq::docx {

class BookmarkIndex
{
public:
    BookmarkIndex() = default;
    // From the bookmark starts and ends under root.
    BookmarkIndex(const QDomElement& root, const WordNames& w);
    // From markers in document order (others among them are passed over).
    BookmarkIndex(const std::vector<QDomElement>& markers, const WordNames& w);

    // The starts of the bookmarks a user sees, in document order. Names
    // beginning with "_" are hidden bookmarks the word processor keeps for
    // itself (such as _GoBack) and are left out; a start without an end
    // after it is no bookmark.
    const std::vector<QDomElement>& visible() const { return m_visible; }

    bool isVisible(const QDomElement& start) const;
    QDomElement endOf(const QDomElement& start) const;

    // Before subtree is removed: bookmarks with a marker inside it are
    // forgotten, and their other marker, when it lies outside, is removed too
    // so that no half bookmark remains.
    void forgetMarkersIn(const QDomElement& subtree);

private:
    struct Pair {
        QDomElement start;
        QDomElement end;
    };

    const WordNames* m_w = nullptr;
    QHash<QString, Pair> m_pairs;
    std::vector<QDomElement> m_visible;
};

} // namespace zq::docx
