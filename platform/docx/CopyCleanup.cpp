// Cleaning copies.
#include "platform/docx/CopyCleanup.h"

#include "platform/docx/TreeWalk.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <vector>

namespace zq::docx {

namespace {

// Walks the elements of a copied subtree, root included, and hands each to a visitor that strips
// or renumbers what must be unique in a document. The drawing functions work as a pair around a
// running number: one finds the highest id in use, the other assigns ids from a counter the caller
// keeps.
template <typename Visit>
void ForEachElement(pugi::xml_node root, Visit visit)
{
    for (pugi::xml_node n = root; n; n = NextInOrder(n, root)) {
        if (n.type() == pugi::node_element)
            visit(n);
    }
}

bool EndsWith(const char* text, const char* end)
{
    const size_t length = std::strlen(text);
    const size_t endLength = std::strlen(end);
    // The length test comes first, as a shorter text would put the pointer before its beginning.
    return length >= endLength && std::strcmp(text + length - endLength, end) == 0;
}

} // namespace

void DropParagraphIdentities(pugi::xml_node root)
{
    ForEachElement(root, [](pugi::xml_node e) {
        pugi::xml_attribute attribute = e.first_attribute();
        while (attribute) {
            // The following attribute is fetched before the removal, which destroys the current
            // one.
            const pugi::xml_attribute next = attribute.next_attribute();
            if (EndsWith(attribute.name(), ":paraId") || EndsWith(attribute.name(), ":textId"))
                e.remove_attribute(attribute);
            attribute = next;
        }
    });
}

void DropBookmarks(pugi::xml_node root, const WordNames& w)
{
    // Markers are collected first, because removing a node during the walk would take away the
    // place it continues from.
    std::vector<pugi::xml_node> markers;
    ForEachElement(root, [&](pugi::xml_node e) {
        if (IsNamed(e, w.bookmarkStart) || IsNamed(e, w.bookmarkEnd))
            markers.push_back(e);
    });
    for (pugi::xml_node marker : markers)
        marker.parent().remove_child(marker);
}

int HighestDrawingId(pugi::xml_node root)
{
    int highest = 0;
    ForEachElement(root, [&](pugi::xml_node e) {
        // A missing or unreadable id converts to 0 and so does not raise the result.
        if (HasLocalName(e, "docPr"))
            highest = std::max(highest, QString::fromUtf8(e.attribute("id").value()).toInt());
    });
    return highest;
}

void RenumberDrawings(pugi::xml_node root, int& nextId)
{
    ForEachElement(root, [&](pugi::xml_node e) {
        if (!HasLocalName(e, "docPr"))
            return;
        pugi::xml_attribute id = e.attribute("id");
        if (!id)
            id = e.append_attribute("id");
        // The counter belongs to the caller: starting at 8, two drawings get 8 and 9 and nextId is
        // left at 10, ready for another copy.
        id.set_value(nextId++);
    });
}

} // namespace zq::docx
