// Erasing and filling the stretch between two range markers.
#include "platform/docx/RangeEditing.h"

#include "platform/docx/TreeWalk.h"
#include "platform/docx/XmlPart.h"

#include <algorithm>
#include <vector>

namespace zq::docx {

namespace {

// Null when the run has no properties of its own, which callers take as plain formatting.
pugi::xml_node RunProperties(pugi::xml_node run, const WordNames& w)
{
    return ChildNamed(run, w.rPr);
}

// The path from node up to the child of ancestor (node first).
std::vector<pugi::xml_node> PathBelow(pugi::xml_node node, pugi::xml_node ancestor)
{
    std::vector<pugi::xml_node> path;
    for (pugi::xml_node n = node; n && n != ancestor; n = n.parent())
        path.push_back(n);
    return path;
}

// The search starts at the parents, so the result is neither a nor b, even when they are siblings.
// The paths NodesBetween builds from it therefore hold at least the node itself.
pugi::xml_node CommonAncestor(pugi::xml_node a, pugi::xml_node b)
{
    std::vector<pugi::xml_node> ancestors;
    for (pugi::xml_node n = a.parent(); n; n = n.parent())
        ancestors.push_back(n);
    for (pugi::xml_node n = b.parent(); n; n = n.parent()) {
        if (std::find(ancestors.begin(), ancestors.end(), n) != ancestors.end())
            return n;
    }
    return {};
}

// The largest nodes lying wholly between start and end, in document order.
std::vector<pugi::xml_node> NodesBetween(pugi::xml_node start, pugi::xml_node end)
{
    pugi::xml_node common = CommonAncestor(start, end);
    const std::vector<pugi::xml_node> startPath = PathBelow(start, common);
    const std::vector<pugi::xml_node> endPath = PathBelow(end, common);
    std::vector<pugi::xml_node> nodes;
    // Three steps: what follows start on each level below the common ancestor, then the whole
    // siblings between the two branches, then what precedes end on each level, from the outside
    // in. With start in paragraph 1 and end in paragraph 3 this gives the rest of paragraph 1,
    // paragraph 2 and the beginning of paragraph 3. start has to come before end.
    for (size_t i = 0; i + 1 < startPath.size(); ++i) {
        for (pugi::xml_node n = startPath[i].next_sibling(); n; n = n.next_sibling())
            nodes.push_back(n);
    }
    for (pugi::xml_node n = startPath.back().next_sibling(); n && n != endPath.back(); n = n.next_sibling())
        nodes.push_back(n);
    for (size_t i = endPath.size() - 1; i-- > 0;) {
        for (pugi::xml_node n = endPath[i].parent().first_child(); n != endPath[i]; n = n.next_sibling())
            nodes.push_back(n);
    }
    return nodes;
}

// Erases nodes one by one while saving the range markers in them. Each saved marker goes directly
// before the end marker, so markers handled in document order keep that order.
class Eraser
{
public:
    Eraser(pugi::xml_node end, const WordNames& w) : m_end(end), m_w(w) {}

    void erase(pugi::xml_node node)
    {
        if (node.type() != pugi::node_element) {
            Discard(node);
            return;
        }
        // The nodes before end in its paragraph or cell include that element's properties, which
        // must survive with it.
        if (m_w.isProperties(node))
            return;
        if (m_w.isRangeMarker(node)) {
            keep(node);
        } else if (IsNamed(node, m_w.tr) || IsNamed(node, m_w.tc)) {
            // A row or cell comes here by itself when the stretch starts or ends inside its table;
            // removing it would change the table's shape. A table lying wholly in the stretch
            // takes the branch below and goes as a whole.
            empty(node);
        } else {
            // The markers have to be moved out first, or they would leave the tree with the node,
            // and a bookmark whose other marker lies outside the stretch would lose its partner.
            keepMarkersIn(node);
            Discard(node);
        }
    }

private:
    void keep(pugi::xml_node marker) { m_end.parent().insert_move_before(marker, m_end); }

    void keepMarkersIn(pugi::xml_node root)
    {
        for (pugi::xml_node marker : RangeMarkersIn(root, m_w))
            keep(marker);
    }

    // A row or cell the stretch passes through keeps its structure and loses
    // the content of its paragraphs.
    void empty(pugi::xml_node container)
    {
        // The paragraphs are collected before anything is erased, because erasing moves and
        // removes nodes that the walk would still have to pass.
        std::vector<pugi::xml_node> paragraphs;
        for (pugi::xml_node n = container.first_child(); n; n = NextInOrder(n, container)) {
            if (IsNamed(n, m_w.p))
                paragraphs.push_back(n);
        }
        for (pugi::xml_node paragraph : paragraphs) {
            pugi::xml_node child = paragraph.first_child();
            while (child) {
                pugi::xml_node next = child.next_sibling();
                erase(child);
                child = next;
            }
        }
    }

    pugi::xml_node m_end;
    const WordNames& m_w;
};

// The upper bound for walks that may leave the marker's own paragraph.
pugi::xml_node RootElementOf(pugi::xml_node node)
{
    return FirstChildElement(node.root());
}

} // namespace

// The root itself is not looked at, so Eraser tests a node before it searches inside it. The
// result is a finished list, which lets the caller move the markers while going through it.
std::vector<pugi::xml_node> RangeMarkersIn(pugi::xml_node root, const WordNames& w)
{
    std::vector<pugi::xml_node> markers;
    for (pugi::xml_node n = root.first_child(); n; n = NextInOrder(n, root)) {
        if (w.isRangeMarker(n))
            markers.push_back(n);
    }
    return markers;
}

// Only reads the tree. It has to run before EraseBetween, which takes the runs in the stretch
// away; the handle it returns stays readable after that.
pugi::xml_node RunPropertiesAt(pugi::xml_node start, pugi::xml_node end, const WordNames& w)
{
    pugi::xml_node root = RootElementOf(start);
    pugi::xml_node firstRun;
    for (pugi::xml_node n = NextInOrder(start, root); n && n != end; n = NextOutsideRuns(n, root, w.r)) {
        if (!IsNamed(n, w.r))
            continue;
        // The first run with text decides, even if it has no properties: the answer is then null,
        // and later runs are not asked.
        if (ChildNamed(n, w.t))
            return RunProperties(n, w);
        if (!firstRun)
            firstRun = n;
    }
    if (firstRun)
        return RunProperties(firstRun, w);

    pugi::xml_node paragraph = AncestorNamed(start, w.p);
    if (!paragraph)
        return {};
    // Nothing in the stretch is a run, so the text continues what stands before it: the last run
    // ahead of start in the paragraph, or the paragraph mark's properties if there is none.
    pugi::xml_node before;
    for (pugi::xml_node n = paragraph.first_child(); n && n != start; n = NextOutsideRuns(n, paragraph, w.r)) {
        if (IsNamed(n, w.r))
            before = n;
    }
    if (before)
        return RunProperties(before, w);
    return ChildNamed(ChildNamed(paragraph, w.pPr), w.rPr);
}

void EraseBetween(pugi::xml_node start, pugi::xml_node end, const WordNames& w)
{
    Eraser eraser(end, w);
    for (pugi::xml_node node : NodesBetween(start, end))
        eraser.erase(node);

    pugi::xml_node first = AncestorNamed(start, w.p);
    pugi::xml_node second = AncestorNamed(end, w.p);
    // The paragraphs are joined only if nothing is left between them. Markers that stood there
    // have already moved to end, so they do not prevent it.
    if (first && second && first != second && first.next_sibling() == second) {
        // The second paragraph's mark survives, with its properties.
        pugi::xml_node secondProperties = ChildNamed(second, w.pPr);
        // The anchor is fixed once, and each child goes directly before it, so the first
        // paragraph's content, start marker included, comes in its old order ahead of what the
        // second holds. The first paragraph's properties are not moved and go with it.
        pugi::xml_node anchor = secondProperties ? secondProperties.next_sibling() : second.first_child();
        pugi::xml_node child = first.first_child();
        while (child) {
            pugi::xml_node next = child.next_sibling();
            if (!IsNamed(child, w.pPr)) {
                if (anchor)
                    second.insert_move_before(child, anchor);
                else
                    second.append_move(child);
            }
            child = next;
        }
        Discard(first);
    }

    // Erasing can take a cell's last paragraph. Both markers are followed outwards, as they may
    // stand in different cells and a cell may lie in a nested table.
    for (pugi::xml_node cell = AncestorNamed(start, w.tc); cell; cell = AncestorNamed(cell, w.tc))
        EnsureCellParagraph(cell, w);
    for (pugi::xml_node cell = AncestorNamed(end, w.tc); cell; cell = AncestorNamed(cell, w.tc))
        EnsureCellParagraph(cell, w);
}

pugi::xml_node InsertRunAfterMarker(pugi::xml_node start, pugi::xml_node end, const WordNames& w)
{
    // The run goes into the marker's own parent, which need not be the paragraph itself.
    if (AncestorNamed(start, w.p))
        return start.parent().insert_child_after(w.r.c_str(), start);
    pugi::xml_node root = RootElementOf(start);
    for (pugi::xml_node n = NextInOrder(start, root); n && n != end; n = NextOutsideRuns(n, root, w.r)) {
        if (IsNamed(n, w.p)) {
            // Paragraph properties have to stay the first child, so the run goes after them.
            pugi::xml_node properties = ChildNamed(n, w.pPr);
            return properties ? n.insert_child_after(w.r.c_str(), properties) : n.prepend_child(w.r.c_str());
        }
    }
    pugi::xml_node paragraph = start.parent().insert_child_after(w.p.c_str(), start);
    return paragraph.append_child(w.r.c_str());
}

// Looks backwards for the last paragraph, table or cell properties and passes over everything
// else. A cell ending in a table, or holding only its properties, gets an empty paragraph; one
// that ends in a paragraph is not changed.
void EnsureCellParagraph(pugi::xml_node cell, const WordNames& w)
{
    pugi::xml_node last = LastChildElement(cell);
    while (last && !(IsNamed(last, w.p) || IsNamed(last, w.tbl) || IsNamed(last, w.tcPr))) {
        // Range markers may follow the last paragraph.
        last = PreviousElement(last);
    }
    if (!last || !IsNamed(last, w.p))
        cell.append_child(w.p.c_str());
}

} // namespace zq::docx
