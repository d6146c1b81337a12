// Moving through a part's tree in document order, and finding ancestors.
#pragma once

#include <QDomDocument>
#include <QDomNode>
#include <QString>

namespace zq::docx {

// The next node after node in document order, not entering node's children
// and not leaving root (null at root's end).
inline QDomNode NextSkippingChildren(QDomNode node, const QDomNode& root)
{
    while (!node.isNull() && node != root) {
        const QDomNode next = node.nextSibling();
        if (!next.isNull())
            return next;
        node = node.parentNode();
    }
    return {};
}

// The next node after node in document order, within root.
inline QDomNode NextInOrder(const QDomNode& node, const QDomNode& root)
{
    const QDomNode child = node.firstChild();
    return child.isNull() ? NextSkippingChildren(node, root) : child;
}

// The next node in document order not entering runs: a run's drawing may
// hold a text box with paragraphs and runs of its own, which are no part of
// the text around it.
inline QDomNode NextOutsideRuns(const QDomNode& node, const QDomNode& root, const QString& runTag)
{
    return node.isElement() && node.toElement().tagName() == runTag ? NextSkippingChildren(node, root) : NextInOrder(node, root);
}

// The nearest ancestor of node (not node itself) with the tag, stopping at
// stop (exclusive); null when there is none.
inline QDomElement AncestorNamed(const QDomNode& node, const QString& tag, const QDomNode& stop = {})
{
    for (QDomNode n = node.parentNode(); !n.isNull() && n != stop; n = n.parentNode()) {
        if (n.isElement() && n.toElement().tagName() == tag)
            return n.toElement();
    }
    return {};
}

// Whether node is still part of the document's tree (not removed from it).
inline bool IsInDocument(const QDomNode& node, const QDomDocument& document)
{
    QDomNode n = node;
    while (!n.isNull() && !n.isDocument())
        n = n.parentNode();
    return !n.isNull() && n == document;
}

} // namespace zq::docx
