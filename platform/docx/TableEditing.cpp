// Table rows and cells.
#include "platform/docx/TableEditing.h"

#include "platform/docx/CopyCleanup.h"
#include "platform/docx/RangeEditing.h"
#include "platform/docx/RunText.h"
#include "platform/docx/TreeWalk.h"
#include "platform/docx/XmlPart.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zq::docx {

namespace {

std::vector<pugi::xml_node> ChildrenNamed(pugi::xml_node parent, const std::string& tag)
{
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node e = ChildNamed(parent, tag); e; e = NextNamed(e, tag))
        children.push_back(e);
    return children;
}

// The whole attribute value as a number, as QString::toInt reads it (blanks
// around it allowed), or fallback.
int IntValue(pugi::xml_node e, const WordNames& w, int fallback)
{
    const QString text = QString::fromUtf8(e.attribute(w.val.c_str()).value());
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

// The grid column (0-based) where the cell starts.
int GridStart(pugi::xml_node cell, const WordNames& w)
{
    pugi::xml_node row = cell.parent();
    int column = IntValue(ChildNamed(ChildNamed(row, w.trPr), w.gridBefore), w, 0);
    for (pugi::xml_node c = ChildNamed(row, w.tc); c && c != cell; c = NextNamed(c, w.tc))
        column += std::max(1, IntValue(ChildNamed(ChildNamed(c, w.tcPr), w.gridSpan), w, 1));
    return column;
}

pugi::xml_node CellAtGrid(pugi::xml_node row, int gridColumn, const WordNames& w)
{
    for (pugi::xml_node cell : CellsOf(row, w)) {
        if (GridStart(cell, w) == gridColumn)
            return cell;
    }
    return {};
}

// The merge value of a cell: empty without the merge element, "continue" when
// the element has no value.
std::string MergeValue(pugi::xml_node cell, const std::string& tag, const WordNames& w)
{
    pugi::xml_node merge = ChildNamed(ChildNamed(cell, w.tcPr), tag);
    if (!merge)
        return {};
    const char* value = merge.attribute(w.val.c_str()).value();
    return *value ? std::string(value) : std::string("continue");
}

pugi::xml_node FirstRunProperties(pugi::xml_node cell, const WordNames& w)
{
    pugi::xml_node fallback;
    for (pugi::xml_node n = cell.first_child(); n; n = NextOutsideRuns(n, cell, w.r)) {
        if (!IsNamed(n, w.r))
            continue;
        if (ChildNamed(n, w.t))
            return ChildNamed(n, w.rPr);
        if (!fallback)
            fallback = ChildNamed(n, w.rPr);
    }
    return fallback;
}

// Empties a cell down to its own properties and one paragraph with the first
// paragraph's properties, which it returns. What the cell held is discarded
// (kept out of the tree), so formatting found in it stays readable.
pugi::xml_node EmptyCell(pugi::xml_node cell, const WordNames& w)
{
    pugi::xml_node properties = ChildNamed(ChildNamed(cell, w.p), w.pPr);
    pugi::xml_node paragraph = cell.append_child(w.p.c_str());
    if (properties)
        paragraph.append_copy(properties);

    pugi::xml_node child = cell.first_child();
    while (child != paragraph) {
        pugi::xml_node next = child.next_sibling();
        if (!IsNamed(child, w.tcPr))
            Discard(child);
        child = next;
    }
    return paragraph;
}

void RemoveAttributes(pugi::xml_node node)
{
    while (const pugi::xml_attribute attribute = node.first_attribute())
        node.remove_attribute(attribute);
}

// The shape of most cells, and of every cell of a row a list inserted: cell
// properties, then one paragraph holding its properties and at most one run,
// which holds at most one set of run properties besides text, tabs and
// breaks. Such a cell gets its new text in place, with the result that
// emptying it and writing a new paragraph would give (the paragraph and the
// run without attributes, the run properties without revision marks), and
// without new elements for what it keeps. False, changing nothing, for any
// other cell.
bool RefillPlainCell(pugi::xml_node cell, const QString& text, const WordNames& w)
{
    pugi::xml_node paragraph;
    for (pugi::xml_node n = cell.first_child(); n; n = n.next_sibling()) {
        if (!paragraph && IsNamed(n, w.tcPr))
            continue;
        if (paragraph || !IsNamed(n, w.p))
            return false;
        paragraph = n;
    }
    if (!paragraph)
        return false;
    pugi::xml_node paragraphProperties;
    pugi::xml_node run;
    for (pugi::xml_node n = paragraph.first_child(); n; n = n.next_sibling()) {
        if (!paragraphProperties && !run && IsNamed(n, w.pPr))
            paragraphProperties = n;
        else if (!run && IsNamed(n, w.r))
            run = n;
        else
            return false;
    }
    pugi::xml_node runProperties;
    for (pugi::xml_node n = run.first_child(); n; n = n.next_sibling()) {
        if (!runProperties && IsNamed(n, w.rPr))
            runProperties = n;
        else if (!(IsNamed(n, w.t) || IsNamed(n, w.tab) || IsNamed(n, w.br)))
            return false;
    }

    RemoveAttributes(paragraph);
    if (text.isEmpty()) {
        if (run)
            paragraph.remove_child(run);
        return true;
    }
    if (run) {
        RemoveAttributes(run);
        pugi::xml_node child = run.first_child();
        while (child) {
            const pugi::xml_node next = child.next_sibling();
            if (child != runProperties)
                run.remove_child(child);
            child = next;
        }
    } else {
        run = paragraph.append_child(w.r.c_str());
    }
    if (runProperties)
        DropRevisionMarks(runProperties, w);
    else if (const pugi::xml_node markProperties = ChildNamed(paragraphProperties, w.rPr))
        DropRevisionMarks(run.prepend_copy(markProperties), w);
    AppendRunText(run, w, text);
    return true;
}

} // namespace

std::vector<pugi::xml_node> RowsOf(pugi::xml_node table, const WordNames& w)
{
    return ChildrenNamed(table, w.tr);
}

std::vector<pugi::xml_node> CellsOf(pugi::xml_node row, const WordNames& w)
{
    return ChildrenNamed(row, w.tc);
}

int ColumnCountOf(pugi::xml_node table, const WordNames& w)
{
    int count = int(ChildrenNamed(ChildNamed(table, w.tblGrid), w.gridCol).size());
    for (pugi::xml_node row : RowsOf(table, w))
        count = std::max(count, int(CellsOf(row, w).size()));
    return count;
}

pugi::xml_node CellAt(pugi::xml_node row, int column, const WordNames& w)
{
    if (column < 1)
        return {};
    int index = 1;
    for (pugi::xml_node cell = ChildNamed(row, w.tc); cell; cell = NextNamed(cell, w.tc), ++index) {
        if (index == column)
            return cell;
    }
    return {};
}

bool ContinuesMerge(pugi::xml_node cell, const WordNames& w)
{
    return MergeValue(cell, w.vMerge, w) == "continue" || MergeValue(cell, w.hMerge, w) == "continue";
}

pugi::xml_node InsertEmptyCopyOfRow(pugi::xml_node row, const WordNames& w)
{
    pugi::xml_node copy = row.parent().insert_copy_before(row, row);
    DropParagraphIdentities(copy);
    // Range markers go first, so that emptying the cells finds none to keep;
    // a new copy is named by no handle, so what it loses is freed.
    for (pugi::xml_node marker : RangeMarkersIn(copy, w))
        marker.parent().remove_child(marker);
    for (pugi::xml_node cell : CellsOf(copy, w)) {
        pugi::xml_node formatting = FirstRunProperties(cell, w);
        pugi::xml_node paragraph = EmptyCell(cell, w);
        FillRun(paragraph.append_child(w.r.c_str()), w, formatting, QString());
    }
    return copy;
}

void SetTextOfCell(pugi::xml_node cell, const QString& text, const WordNames& w)
{
    if (RefillPlainCell(cell, text, w))
        return;
    pugi::xml_node formatting = FirstRunProperties(cell, w);
    if (!formatting)
        formatting = ChildNamed(ChildNamed(ChildNamed(cell, w.p), w.pPr), w.rPr);
    const std::vector<pugi::xml_node> markers = RangeMarkersIn(cell, w);
    pugi::xml_node paragraph = EmptyCell(cell, w);
    for (pugi::xml_node marker : markers)
        paragraph.append_move(marker);
    if (!text.isEmpty())
        FillRun(paragraph.append_child(w.r.c_str()), w, formatting, text);
}

void RestartMergesBelow(pugi::xml_node row, const WordNames& w)
{
    pugi::xml_node below = NextNamed(row, w.tr);
    if (!below)
        return;
    for (pugi::xml_node cell : CellsOf(row, w)) {
        if (MergeValue(cell, w.vMerge, w) != "restart")
            continue;
        pugi::xml_node next = CellAtGrid(below, GridStart(cell, w), w);
        if (next && MergeValue(next, w.vMerge, w) == "continue") {
            pugi::xml_node merge = ChildNamed(ChildNamed(next, w.tcPr), w.vMerge);
            pugi::xml_attribute value = merge.attribute(w.val.c_str());
            if (!value)
                value = merge.append_attribute(w.val.c_str());
            value.set_value("restart");
        }
    }
}

} // namespace zq::docx
