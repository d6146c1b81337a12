// Cleaning copies.
#include "platform/docx/CopyCleanup.h"

#include "platform/docx/TreeWalk.h"

#include <QDomNamedNodeMap>
#include <QStringList>

#include <vector>

namespace zq::docx {

namespace {

template <typename Visit>
void ForEachElement(const QDomElement& root, Visit visit)
{
    for (QDomNode n = root; !n.isNull(); n = NextInOrder(n, root)) {
        if (n.isElement())
            visit(n.toElement());
    }
}

} // namespace

void DropParagraphIdentities(const QDomElement& root)
{
    ForEachElement(root, [](QDomElement e) {
        const QDomNamedNodeMap attributes = e.attributes();
        QStringList names;
        for (int i = 0; i < attributes.count(); ++i) {
            const QString name = attributes.item(i).nodeName();
            if (name.endsWith(QLatin1String(":paraId")) || name.endsWith(QLatin1String(":textId")))
                names.append(name);
        }
        for (const QString& name : names)
            e.removeAttribute(name);
    });
}

void DropBookmarks(const QDomElement& root, const WordNames& w)
{
    std::vector<QDomElement> markers;
    ForEachElement(root, [&](const QDomElement& e) {
        if (e.tagName() == w.bookmarkStart || e.tagName() == w.bookmarkEnd)
            markers.push_back(e);
    });
    for (const QDomElement& marker : markers)
        marker.parentNode().removeChild(marker);
}

int HighestDrawingId(const QDomElement& root)
{
    int highest = 0;
    ForEachElement(root, [&](const QDomElement& e) {
        if (HasLocalName(e, u"docPr"))
            highest = std::max(highest, e.attribute(QStringLiteral("id")).toInt());
    });
    return highest;
}

void RenumberDrawings(const QDomElement& root, int& nextId)
{
    ForEachElement(root, [&](QDomElement e) {
        if (HasLocalName(e, u"docPr"))
            e.setAttribute(QStringLiteral("id"), nextId++);
    });
}

} // namespace zq::docx
