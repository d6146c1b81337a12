// XmlNode over pugixml's nodes.
#include "platform/xmldom/XmlNode.h"

#include "platform/xmldom/Utf8Text.h"

#include <pugixml.hpp>

namespace zq::xml {

using detail::FromStored;
using detail::StoredEquals;
using detail::Utf8Buffer;

namespace {

// Wraps pugixml nodes in handles that speak QString: a call rebuilds the pugi node from the stored
// pointer, works on it and wraps the outcome again. Names and texts pass through Utf8Buffer on the
// way in and FromStored() on the way out. Reading through a null handle needs no test, as pugixml
// answers for an empty node with empty results, so navigation can be chained. Methods that add or
// move nodes report a refusal by a null handle or false.
pugi::xml_node Node(pugi::xml_node_struct* node)
{
    return pugi::xml_node(node);
}

bool IsText(const pugi::xml_node& node)
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// A null node has the type node_null and fails here too, which spares the callers a separate test.
bool CanHoldChildren(const pugi::xml_node& node)
{
    return node.type() == pugi::node_element || node.type() == pugi::node_document;
}

// Walks depth first, so an element holding x, a child element with y, and then z gives xyz.
// Comments and processing instructions add nothing. The recursion goes one level deeper per nested
// element.
void AppendTexts(const pugi::xml_node& node, QString& out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (IsText(child))
            out += FromStored(child.value());
        else if (child.type() == pugi::node_element)
            AppendTexts(child, out);
    }
}

// Starts with node itself, then goes on through its siblings. A null name matches any element; an
// empty but non-null one is compared like any other name.
pugi::xml_node ElementFrom(pugi::xml_node node, QStringView name)
{
    for (; node; node = node.next_sibling())
        if (node.type() == pugi::node_element && (name.isNull() || StoredEquals(node.name(), name)))
            return node;
    return {};
}

} // namespace

bool XmlNode::isElement() const
{
    return Node(m_node).type() == pugi::node_element;
}

bool XmlNode::isDocument() const
{
    return Node(m_node).type() == pugi::node_document;
}

QString XmlNode::nodeName() const
{
    const pugi::xml_node node = Node(m_node);
    switch (node.type()) {
    case pugi::node_element:
        return FromStored(node.name());
    case pugi::node_pcdata:
        return QStringLiteral("#text");
    case pugi::node_cdata:
        return QStringLiteral("#cdata-section");
    case pugi::node_document:
        return QStringLiteral("#document");
    case pugi::node_comment:
        return QStringLiteral("#comment");
    // A processing instruction gives its target, a null handle an empty string.
    default:
        return FromStored(node.name());
    }
}

bool XmlNode::hasName(QStringView name) const
{
    const pugi::xml_node node = Node(m_node);
    return node.type() == pugi::node_element && StoredEquals(node.name(), name);
}

QString XmlNode::nodeValue() const
{
    const pugi::xml_node node = Node(m_node);
    return IsText(node) ? FromStored(node.value()) : QString();
}

QString XmlNode::text() const
{
    const pugi::xml_node node = Node(m_node);
    if (IsText(node))
        return FromStored(node.value());
    // One text child, the usual leaf: no joining.
    const pugi::xml_node first = node.first_child();
    if (first && IsText(first) && !first.next_sibling())
        return FromStored(first.value());
    QString out;
    AppendTexts(node, out);
    return out;
}

XmlNode XmlNode::parentNode() const
{
    return XmlNode(Node(m_node).parent().internal_object());
}

XmlNode XmlNode::firstChild() const
{
    return XmlNode(Node(m_node).first_child().internal_object());
}

XmlNode XmlNode::nextSibling() const
{
    return XmlNode(Node(m_node).next_sibling().internal_object());
}

XmlNode XmlNode::firstChildElement(QStringView name) const
{
    return XmlNode(ElementFrom(Node(m_node).first_child(), name).internal_object());
}

XmlNode XmlNode::nextSiblingElement(QStringView name) const
{
    return XmlNode(ElementFrom(Node(m_node).next_sibling(), name).internal_object());
}

std::size_t XmlNode::childCount() const
{
    // Walks the whole child list on each call; texts and comments count too.
    std::size_t count = 0;
    for (pugi::xml_node child = Node(m_node).first_child(); child; child = child.next_sibling())
        ++count;
    return count;
}

XmlNode XmlNode::appendElement(QStringView name)
{
    pugi::xml_node node = Node(m_node);
    if (!CanHoldChildren(node))
        return {};
    pugi::xml_node element = node.append_child(pugi::node_element);
    const Utf8Buffer utf8(name);
    // The buffer ends in a zero byte and holds U+0000 as two nonzero bytes, so set_name() takes
    // the whole name.
    element.set_name(utf8.data());
    return XmlNode(element.internal_object());
}

XmlNode XmlNode::appendText(QStringView text)
{
    pugi::xml_node node = Node(m_node);
    // Stricter than appendElement(): pugixml would accept a text directly under the document,
    // where XML allows no character data.
    if (node.type() != pugi::node_element)
        return {};
    pugi::xml_node child = node.append_child(pugi::node_pcdata);
    const Utf8Buffer utf8(text);
    child.set_value(utf8.data(), utf8.size());
    return XmlNode(child.internal_object());
}

XmlNode XmlNode::appendCopy(const XmlNode& source)
{
    pugi::xml_node node = Node(m_node);
    if (!CanHoldChildren(node) || source.isNull() || source.isDocument())
        return {};
    return XmlNode(node.append_copy(Node(source.m_node)).internal_object());
}

bool XmlNode::appendChild(const XmlNode& child)
{
    pugi::xml_node node = Node(m_node);
    if (!CanHoldChildren(node) || child.isNull())
        return false;
    // A move only changes links, so handles on the child and its descendants stay valid.
    return static_cast<bool>(node.append_move(Node(child.m_node)));
}

bool XmlNode::insertAfter(const XmlNode& node, const XmlNode& after)
{
    // The node `after` must be a direct child of this one; a deeper descendant is refused.
    if (node.isNull() || after.isNull() || after.parentNode() != *this)
        return false;
    return static_cast<bool>(Node(m_node).insert_move_after(Node(node.m_node), Node(after.m_node)));
}

XmlNode XmlNode::insertCopyAfter(const XmlNode& source, const XmlNode& after)
{
    if (source.isNull() || source.isDocument() || after.isNull() || after.parentNode() != *this)
        return {};
    return XmlNode(Node(m_node).insert_copy_after(Node(source.m_node), Node(after.m_node)).internal_object());
}

XmlNode XmlNode::insertTextBefore(QStringView text, const XmlNode& before)
{
    // Null is tested first because it means the end; appendText() then makes its own element
    // check.
    if (before.isNull())
        return appendText(text);
    if (!isElement() || before.parentNode() != *this)
        return {};
    pugi::xml_node child = Node(m_node).insert_child_before(pugi::node_pcdata, Node(before.m_node));
    const Utf8Buffer utf8(text);
    child.set_value(utf8.data(), utf8.size());
    return XmlNode(child.internal_object());
}

bool XmlNode::setName(QStringView name)
{
    // Needed because pugixml would rename a processing instruction as well.
    if (!isElement())
        return false;
    const Utf8Buffer utf8(name);
    return Node(m_node).set_name(utf8.data());
}

bool XmlNode::removeChild(const XmlNode& child)
{
    // False when child is null or not a direct child. On success, handles on its descendants are
    // dead as well.
    return Node(m_node).remove_child(Node(child.m_node));
}

void XmlNode::removeChildren()
{
    Node(m_node).remove_children();
}

void XmlNode::setAttribute(QStringView name, QStringView value)
{
    pugi::xml_node node = Node(m_node);
    if (node.type() != pugi::node_element)
        return;
    const Utf8Buffer utf8Name(name);
    pugi::xml_attribute attribute = node.attribute(utf8Name.data());
    // A name already present keeps its place and only gets the new value; a new one goes last.
    if (!attribute)
        attribute = node.append_attribute(utf8Name.data());
    const Utf8Buffer utf8Value(value);
    attribute.set_value(utf8Value.data(), utf8Value.size());
}

QString XmlNode::attribute(QStringView name) const
{
    const Utf8Buffer utf8(name);
    // A missing attribute reads as an empty value, so the result cannot tell the two apart.
    return FromStored(Node(m_node).attribute(utf8.data()).value());
}

} // namespace zq::xml
