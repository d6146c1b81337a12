// Moving through a part's tree in document order, and finding ancestors.
#pragma once

#include <pugixml.hpp>

#include <cstring>
#include <string>

namespace zq::docx {

// Whether node is an element with the qualified name.
inline bool IsNamed(pugi::xml_node node, const std::string& name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name.c_str()) == 0;
}

// The next node after node in document order, not entering node's children
// and not leaving root (null at root's end).
inline pugi::xml_node NextSkippingChildren(pugi::xml_node node, pugi::xml_node root)
{
    while (node && node != root) {
        const pugi::xml_node next = node.next_sibling();
        if (next)
            return next;
        node = node.parent();
    }
    return {};
}

// The next node after node in document order, within root.
inline pugi::xml_node NextInOrder(pugi::xml_node node, pugi::xml_node root)
{
    const pugi::xml_node child = node.first_child();
    return child ? child : NextSkippingChildren(node, root);
}

// The next node in document order not entering runs: a run's drawing may
// hold a text box with paragraphs and runs of its own, which are no part of
// the text around it.
inline pugi::xml_node NextOutsideRuns(pugi::xml_node node, pugi::xml_node root, const std::string& runTag)
{
    return IsNamed(node, runTag) ? NextSkippingChildren(node, root) : NextInOrder(node, root);
}

// The nearest ancestor of node (not node itself) with the tag, stopping at
// stop (exclusive); null when there is none.
inline pugi::xml_node AncestorNamed(pugi::xml_node node, const std::string& tag, pugi::xml_node stop = {})
{
    for (pugi::xml_node n = node.parent(); n && n != stop; n = n.parent()) {
        if (IsNamed(n, tag))
            return n;
    }
    return {};
}

// The first child element of parent with the tag, the next and previous
// sibling with it; null when there is none.
inline pugi::xml_node ChildNamed(pugi::xml_node parent, const std::string& tag)
{
    return parent.child(tag.c_str());
}

inline pugi::xml_node NextNamed(pugi::xml_node node, const std::string& tag)
{
    return node.next_sibling(tag.c_str());
}

inline pugi::xml_node PreviousNamed(pugi::xml_node node, const std::string& tag)
{
    return node.previous_sibling(tag.c_str());
}

// The first element from node on (node itself included), stepping with step.
template <typename Step>
pugi::xml_node ElementFrom(pugi::xml_node node, Step step)
{
    while (node && node.type() != pugi::node_element)
        node = step(node);
    return node;
}

inline pugi::xml_node Forward(pugi::xml_node node)
{
    return node.next_sibling();
}

inline pugi::xml_node Backward(pugi::xml_node node)
{
    return node.previous_sibling();
}

// The first and last child elements, and the previous and next sibling
// elements, whatever their names.
inline pugi::xml_node FirstChildElement(pugi::xml_node parent)
{
    return ElementFrom(parent.first_child(), Forward);
}

inline pugi::xml_node LastChildElement(pugi::xml_node parent)
{
    return ElementFrom(parent.last_child(), Backward);
}

inline pugi::xml_node PreviousElement(pugi::xml_node node)
{
    return ElementFrom(node.previous_sibling(), Backward);
}

inline pugi::xml_node NextElement(pugi::xml_node node)
{
    return ElementFrom(node.next_sibling(), Forward);
}

} // namespace zq::docx
