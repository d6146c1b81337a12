// XmlNode: a handle on one node of an XmlDocument (an element, a text, or the
// document itself). Copies are cheap and refer to the same node; a default
// handle is null. The names follow Qt's DOM so that code reads the same;
// what differs is that a node is always made in place, appended to its parent.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>

namespace pugi {
struct xml_node_struct;
}

namespace zq::xml {

class XmlNode
{
public:
    XmlNode() = default;
    explicit XmlNode(pugi::xml_node_struct* node) : m_node(node) {}

    bool isNull() const { return m_node == nullptr; }
    bool isElement() const;
    bool isDocument() const;

    // An element's name; "#text" for a text and "#document" for the document,
    // as Qt's DOM names them.
    QString nodeName() const;
    // Whether this is an element of that name, without making a string.
    bool hasName(QStringView name) const;
    // A text's text; empty for other nodes.
    QString nodeValue() const;
    // The texts below this node joined in document order.
    QString text() const;

    XmlNode parentNode() const;
    XmlNode firstChild() const;
    XmlNode nextSibling() const;
    // The first child element (of that name, when one is given), or the next
    // sibling element; null when there is none.
    XmlNode firstChildElement(QStringView name = {}) const;
    XmlNode nextSiblingElement(QStringView name = {}) const;
    std::size_t childCount() const;

    // New nodes appended as the last child; null when this node cannot hold
    // children (a text, or a null handle).
    XmlNode appendElement(QStringView name);
    XmlNode appendText(QStringView text);
    // A deep copy of node, which may belong to another document.
    XmlNode appendCopy(const XmlNode& node);
    // Moves node, a node of the same document, to the end of this node's
    // children; false when that cannot be done (other document, an ancestor).
    bool appendChild(const XmlNode& node);
    // Moves node after the child `after`, or copies source there; a text put
    // before the child `before` (at the end when that is null).
    bool insertAfter(const XmlNode& node, const XmlNode& after);
    XmlNode insertCopyAfter(const XmlNode& source, const XmlNode& after);
    XmlNode insertTextBefore(QStringView text, const XmlNode& before);
    // Renames an element.
    bool setName(QStringView name);
    // Removes child and everything below it; the handle is dead afterwards.
    bool removeChild(const XmlNode& child);
    void removeChildren();

    void setAttribute(QStringView name, QStringView value);
    QString attribute(QStringView name) const;

    pugi::xml_node_struct* internal() const { return m_node; }

    friend bool operator==(const XmlNode& a, const XmlNode& b) { return a.m_node == b.m_node; }
    friend bool operator!=(const XmlNode& a, const XmlNode& b) { return a.m_node != b.m_node; }

private:
    pugi::xml_node_struct* m_node = nullptr;
};

} // namespace zq::xml
