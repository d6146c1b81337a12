// Table rows and cells.
#include "platform/docx/TableEditing.h"

#include "platform/docx/CopyCleanup.h"
#include "platform/docx/RangeEditing.h"
#include "platform/docx/RunText.h"
#include "platform/docx/TreeWalk.h"

#include <algorithm>

namespace zq::docx {

namespace {

std::vector<QDomElement> ChildrenNamed(const QDomElement& parent, const QString& tag)
{
    std::vector<QDomElement> children;
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        children.push_back(e);
    return children;
}

int IntValue(const QDomElement& e, const WordNames& w, int fallback)
{
    bool ok = false;
    const int value = e.attribute(w.val).toInt(&ok);
    return ok ? value : fallback;
}

// The grid column (0-based) where the cell starts.
int GridStart(const QDomElement& cell, const WordNames& w)
{
    const QDomElement row = cell.parentNode().toElement();
    int column = IntValue(row.firstChildElement(w.trPr).firstChildElement(w.gridBefore), w, 0);
    for (QDomElement c = row.firstChildElement(w.tc); !c.isNull() && c != cell; c = c.nextSiblingElement(w.tc))
        column += std::max(1, IntValue(c.firstChildElement(w.tcPr).firstChildElement(w.gridSpan), w, 1));
    return column;
}

QDomElement CellAtGrid(const QDomElement& row, int gridColumn, const WordNames& w)
{
    for (const QDomElement& cell : CellsOf(row, w)) {
        if (GridStart(cell, w) == gridColumn)
            return cell;
    }
    return {};
}

QString MergeValue(const QDomElement& cell, const QString& tag, const WordNames& w)
{
    const QDomElement merge = cell.firstChildElement(w.tcPr).firstChildElement(tag);
    if (merge.isNull())
        return {};
    const QString value = merge.attribute(w.val);
    return value.isEmpty() ? QStringLiteral("continue") : value;
}

void RemoveAll(const std::vector<QDomElement>& elements)
{
    for (const QDomElement& e : elements)
        e.parentNode().removeChild(e);
}

QDomElement FirstRunProperties(const QDomElement& cell, const WordNames& w)
{
    QDomElement fallback;
    for (QDomNode n = cell.firstChild(); !n.isNull(); n = NextOutsideRuns(n, cell, w.r)) {
        if (!n.isElement() || n.toElement().tagName() != w.r)
            continue;
        const QDomElement run = n.toElement();
        if (!run.firstChildElement(w.t).isNull())
            return run.firstChildElement(w.rPr);
        if (fallback.isNull())
            fallback = run.firstChildElement(w.rPr);
    }
    return fallback;
}

// The range markers inside an element, taken out of it.
std::vector<QDomElement> TakeRangeMarkers(const QDomElement& root, const WordNames& w)
{
    std::vector<QDomElement> markers = RangeMarkersIn(root, w);
    RemoveAll(markers);
    return markers;
}

// Empties a cell down to its own properties and one paragraph with the first
// paragraph's properties, which it returns.
QDomElement EmptyCell(QDomElement& cell, const WordNames& w)
{
    QDomElement paragraph = cell.ownerDocument().createElement(w.p);
    const QDomElement properties = cell.firstChildElement(w.p).firstChildElement(w.pPr);
    if (!properties.isNull())
        paragraph.appendChild(properties.cloneNode(true));

    QDomNode child = cell.firstChild();
    while (!child.isNull()) {
        const QDomNode next = child.nextSibling();
        if (!(child.isElement() && child.toElement().tagName() == w.tcPr))
            cell.removeChild(child);
        child = next;
    }
    cell.appendChild(paragraph);
    return paragraph;
}

} // namespace

std::vector<QDomElement> RowsOf(const QDomElement& table, const WordNames& w)
{
    return ChildrenNamed(table, w.tr);
}

std::vector<QDomElement> CellsOf(const QDomElement& row, const WordNames& w)
{
    return ChildrenNamed(row, w.tc);
}

int ColumnCountOf(const QDomElement& table, const WordNames& w)
{
    int count = int(ChildrenNamed(table.firstChildElement(w.tblGrid), w.gridCol).size());
    for (const QDomElement& row : RowsOf(table, w))
        count = std::max(count, int(CellsOf(row, w).size()));
    return count;
}

QDomElement CellAt(const QDomElement& row, int column, const WordNames& w)
{
    if (column < 1)
        return {};
    int index = 1;
    for (QDomElement cell = row.firstChildElement(w.tc); !cell.isNull(); cell = cell.nextSiblingElement(w.tc), ++index) {
        if (index == column)
            return cell;
    }
    return {};
}

bool ContinuesMerge(const QDomElement& cell, const WordNames& w)
{
    const QString vertical = MergeValue(cell, w.vMerge, w);
    const QString horizontal = MergeValue(cell, w.hMerge, w);
    return vertical == QLatin1String("continue") || horizontal == QLatin1String("continue");
}

QDomElement EmptyCopyOfRow(const QDomElement& row, const WordNames& w)
{
    QDomElement copy = row.cloneNode(true).toElement();
    DropParagraphIdentities(copy);
    for (QDomElement cell : CellsOf(copy, w)) {
        const QDomElement formatting = FirstRunProperties(cell, w);
        const QDomElement keptFormatting = formatting.isNull() ? QDomElement() : formatting.cloneNode(true).toElement();
        QDomElement paragraph = EmptyCell(cell, w);
        QDomDocument document = cell.ownerDocument();
        paragraph.appendChild(MakeRun(document, w, keptFormatting, QString()));
    }
    // Range markers directly in the row (between cells) go as well.
    TakeRangeMarkers(copy, w);
    return copy;
}

void SetTextOfCell(QDomElement cell, const QString& text, const WordNames& w)
{
    const QDomElement formatting = FirstRunProperties(cell, w);
    QDomElement keptFormatting = formatting.isNull() ? QDomElement() : formatting.cloneNode(true).toElement();
    if (keptFormatting.isNull()) {
        const QDomElement mark = cell.firstChildElement(w.p).firstChildElement(w.pPr).firstChildElement(w.rPr);
        if (!mark.isNull())
            keptFormatting = mark.cloneNode(true).toElement();
    }
    const std::vector<QDomElement> markers = TakeRangeMarkers(cell, w);
    QDomElement paragraph = EmptyCell(cell, w);
    for (const QDomElement& marker : markers)
        paragraph.appendChild(marker);
    QDomDocument document = cell.ownerDocument();
    if (!text.isEmpty())
        paragraph.appendChild(MakeRun(document, w, keptFormatting, text));
}

void RestartMergesBelow(const QDomElement& row, const WordNames& w)
{
    const QDomElement below = row.nextSiblingElement(w.tr);
    if (below.isNull())
        return;
    for (const QDomElement& cell : CellsOf(row, w)) {
        if (MergeValue(cell, w.vMerge, w) != QLatin1String("restart"))
            continue;
        const QDomElement next = CellAtGrid(below, GridStart(cell, w), w);
        if (!next.isNull() && MergeValue(next, w.vMerge, w) == QLatin1String("continue"))
            next.firstChildElement(w.tcPr).firstChildElement(w.vMerge).setAttribute(w.val, QStringLiteral("restart"));
    }
}

} // namespace zq::docx
