// Erasing and filling the stretch between two range markers.
#include "platform/docx/RangeEditing.h"

#include "platform/docx/TreeWalk.h"

#include <vector>

namespace zq::docx {

namespace {

QDomElement RunProperties(const QDomElement& run, const WordNames& w)
{
    return run.firstChildElement(w.rPr);
}

// The path from node up to the child of ancestor (node first).
std::vector<QDomNode> PathBelow(const QDomNode& node, const QDomNode& ancestor)
{
    std::vector<QDomNode> path;
    for (QDomNode n = node; !n.isNull() && n != ancestor; n = n.parentNode())
        path.push_back(n);
    return path;
}

QDomNode CommonAncestor(const QDomNode& a, const QDomNode& b)
{
    std::vector<QDomNode> ancestors;
    for (QDomNode n = a.parentNode(); !n.isNull(); n = n.parentNode())
        ancestors.push_back(n);
    for (QDomNode n = b.parentNode(); !n.isNull(); n = n.parentNode()) {
        for (const QDomNode& candidate : ancestors) {
            if (candidate == n)
                return n;
        }
    }
    return {};
}

// The largest nodes lying wholly between start and end, in document order.
std::vector<QDomNode> NodesBetween(const QDomElement& start, const QDomElement& end)
{
    const QDomNode common = CommonAncestor(start, end);
    const std::vector<QDomNode> startPath = PathBelow(start, common);
    const std::vector<QDomNode> endPath = PathBelow(end, common);
    std::vector<QDomNode> nodes;
    for (size_t i = 0; i + 1 < startPath.size(); ++i) {
        for (QDomNode n = startPath[i].nextSibling(); !n.isNull(); n = n.nextSibling())
            nodes.push_back(n);
    }
    for (QDomNode n = startPath.back().nextSibling(); !n.isNull() && n != endPath.back(); n = n.nextSibling())
        nodes.push_back(n);
    for (size_t i = endPath.size() - 1; i-- > 0;) {
        for (QDomNode n = endPath[i].parentNode().firstChild(); n != endPath[i]; n = n.nextSibling())
            nodes.push_back(n);
    }
    return nodes;
}

class Eraser
{
public:
    Eraser(const QDomElement& end, const WordNames& w) : m_end(end), m_w(w) {}

    void erase(const QDomNode& node)
    {
        if (!node.isElement()) {
            node.parentNode().removeChild(node);
            return;
        }
        const QDomElement e = node.toElement();
        if (m_w.isProperties(e))
            return;
        if (m_w.isRangeMarker(e)) {
            keep(e);
        } else if (e.tagName() == m_w.tr || e.tagName() == m_w.tc) {
            empty(e);
        } else {
            keepMarkersIn(e);
            e.parentNode().removeChild(e);
        }
    }

private:
    void keep(const QDomElement& marker) { m_end.parentNode().insertBefore(marker, m_end); }

    void keepMarkersIn(const QDomElement& root)
    {
        for (const QDomElement& marker : RangeMarkersIn(root, m_w))
            keep(marker);
    }

    // A row or cell the stretch passes through keeps its structure and loses
    // the content of its paragraphs.
    void empty(const QDomElement& container)
    {
        std::vector<QDomElement> paragraphs;
        for (QDomNode n = container.firstChild(); !n.isNull(); n = NextInOrder(n, container)) {
            if (n.isElement() && n.toElement().tagName() == m_w.p)
                paragraphs.push_back(n.toElement());
        }
        for (QDomElement& paragraph : paragraphs) {
            QDomNode child = paragraph.firstChild();
            while (!child.isNull()) {
                const QDomNode next = child.nextSibling();
                erase(child);
                child = next;
            }
        }
    }

    QDomElement m_end;
    const WordNames& m_w;
};

} // namespace

std::vector<QDomElement> RangeMarkersIn(const QDomElement& root, const WordNames& w)
{
    std::vector<QDomElement> markers;
    for (QDomNode n = root.firstChild(); !n.isNull(); n = NextInOrder(n, root)) {
        if (n.isElement() && w.isRangeMarker(n.toElement()))
            markers.push_back(n.toElement());
    }
    return markers;
}

QDomElement RunPropertiesAt(const QDomElement& start, const QDomElement& end, const WordNames& w)
{
    const QDomNode root = start.ownerDocument().documentElement();
    QDomElement firstRun;
    for (QDomNode n = NextInOrder(start, root); !n.isNull() && n != end; n = NextOutsideRuns(n, root, w.r)) {
        if (!n.isElement() || n.toElement().tagName() != w.r)
            continue;
        const QDomElement run = n.toElement();
        if (!run.firstChildElement(w.t).isNull())
            return RunProperties(run, w);
        if (firstRun.isNull())
            firstRun = run;
    }
    if (!firstRun.isNull())
        return RunProperties(firstRun, w);

    const QDomElement paragraph = AncestorNamed(start, w.p);
    if (paragraph.isNull())
        return {};
    QDomElement before;
    for (QDomNode n = paragraph.firstChild(); !n.isNull() && n != start; n = NextOutsideRuns(n, paragraph, w.r)) {
        if (n.isElement() && n.toElement().tagName() == w.r)
            before = n.toElement();
    }
    if (!before.isNull())
        return RunProperties(before, w);
    return paragraph.firstChildElement(w.pPr).firstChildElement(w.rPr);
}

void EraseBetween(const QDomElement& start, const QDomElement& end, const WordNames& w)
{
    Eraser eraser(end, w);
    for (const QDomNode& node : NodesBetween(start, end))
        eraser.erase(node);

    QDomElement first = AncestorNamed(start, w.p);
    QDomElement second = AncestorNamed(end, w.p);
    if (!first.isNull() && !second.isNull() && first != second && first.nextSibling() == second) {
        // The second paragraph's mark survives, with its properties.
        const QDomNode anchor = second.firstChildElement(w.pPr).isNull() ? second.firstChild()
                                                                         : second.firstChildElement(w.pPr).nextSibling();
        QDomNode child = first.firstChild();
        while (!child.isNull()) {
            const QDomNode next = child.nextSibling();
            if (!(child.isElement() && child.toElement().tagName() == w.pPr))
                second.insertBefore(child, anchor);
            child = next;
        }
        first.parentNode().removeChild(first);
    }

    for (QDomElement cell = AncestorNamed(start, w.tc); !cell.isNull(); cell = AncestorNamed(cell, w.tc))
        EnsureCellParagraph(cell, w);
    for (QDomElement cell = AncestorNamed(end, w.tc); !cell.isNull(); cell = AncestorNamed(cell, w.tc))
        EnsureCellParagraph(cell, w);
}

void InsertAfterMarker(const QDomElement& start, const QDomElement& end, const QDomElement& run, const WordNames& w)
{
    if (!AncestorNamed(start, w.p).isNull()) {
        start.parentNode().insertAfter(run, start);
        return;
    }
    const QDomNode root = start.ownerDocument().documentElement();
    for (QDomNode n = NextInOrder(start, root); !n.isNull() && n != end; n = NextOutsideRuns(n, root, w.r)) {
        if (n.isElement() && n.toElement().tagName() == w.p) {
            QDomElement paragraph = n.toElement();
            const QDomElement properties = paragraph.firstChildElement(w.pPr);
            if (properties.isNull())
                paragraph.insertBefore(run, paragraph.firstChild());
            else
                paragraph.insertAfter(run, properties);
            return;
        }
    }
    QDomElement paragraph = start.ownerDocument().createElement(w.p);
    paragraph.appendChild(run);
    start.parentNode().insertAfter(paragraph, start);
}

void EnsureCellParagraph(QDomElement cell, const WordNames& w)
{
    QDomElement last = cell.lastChildElement();
    while (!last.isNull() && !(last.tagName() == w.p || last.tagName() == w.tbl || last.tagName() == w.tcPr)) {
        // Range markers may follow the last paragraph.
        last = last.previousSiblingElement();
    }
    if (last.isNull() || last.tagName() != w.p)
        cell.appendChild(cell.ownerDocument().createElement(w.p));
}

} // namespace zq::docx
