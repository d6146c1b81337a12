// The readers and writers of the export documents: one call per element, in
// document order, moving a current node. Mode 0 writes an element appended to
// the current node, mode 1 reads it from the current node. Readers never
// search: a node with another name, or no node where one is expected, raises
// CXMLException -2.
#pragma once

#include "platform/xmldom/XmlNode.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

enum : int { XML_WRITE = 0, XML_READ = 1 };

// An element that is a record of its own.
class CXmlElement
{
public:
    virtual ~CXmlElement() = default;
    virtual void Serialize(zq::xml::XmlNode& node, int mode) = 0;
    virtual QString GetName() const = 0;
};

// Write: a new element becomes the current node. Read: checks the name; the
// first child (none for an empty container) becomes the current node.
void XmlBeginElement(zq::xml::XmlNode& node, int mode, const QString& name);
// Checks the name; write: the parent becomes current; read: the next sibling,
// or the parent when there is none.
void XmlEndElement(zq::xml::XmlNode& node, int mode, const QString& name);

// Leaves: written with xml:space="preserve" and one text; read as the
// system's wide-text conversions do (blanks skipped, a sign, digits up to the
// first other character, no digits give 0, out of range clamps).
void XmlIntElement(zq::xml::XmlNode& node, int mode, const QString& name, std::int32_t& value);
void XmlInt64Element(zq::xml::XmlNode& node, int mode, const QString& name, std::int64_t& value);
void XmlTextElement(zq::xml::XmlNode& node, int mode, const QString& name, QString& value);

// A container of text leaves (PARAMETERS / PARAMETER) or of 64-bit leaves
// (IDS / ID). Reading replaces the array.
void XmlTextArray(zq::xml::XmlNode& node, int mode, const QString& name, const QString& itemName, std::vector<QString>& items);
void XmlInt64Array(zq::xml::XmlNode& node, int mode, const QString& name, const QString& itemName, std::vector<std::int64_t>& items);

namespace zq::exportxml {

// Raised when an item read did not move past the item: an element of the
// item's name nested in the item closes it early, and the item would be read
// again and again.
[[noreturn]] void ItemNotPassed(const zq::xml::XmlNode& item);

// Reads the items of the container at node with readItem(node) until the
// current node is the container again or there is none, then closes it.
template <class ReadItem>
void ReadArray(zq::xml::XmlNode& node, const QString& name, ReadItem readItem)
{
    const zq::xml::XmlNode container = node;
    XmlBeginElement(node, XML_READ, name);
    while (!node.isNull() && node != container) {
        const zq::xml::XmlNode item = node;
        readItem(node);
        if (node != container && (node == item || node.parentNode() != container))
            ItemNotPassed(item);
    }
    node = container;
    XmlEndElement(node, XML_READ, name);
}

} // namespace zq::exportxml

// A container holding each object's own element (METHODS, ROWS, VALUES).
template <class T>
void XmlObjectArray(zq::xml::XmlNode& node, int mode, const QString& name, std::vector<T>& items)
{
    if (mode == XML_WRITE) {
        XmlBeginElement(node, mode, name);
        for (T& item : items)
            item.Serialize(node, mode);
        XmlEndElement(node, mode, name);
        return;
    }
    items.clear();
    items.reserve(node.childCount());
    zq::exportxml::ReadArray(node, name, [&items](zq::xml::XmlNode& current) {
        T item;
        item.Serialize(current, XML_READ);
        items.push_back(std::move(item));
    });
}

// The one child of a SOAP-BODY: writes the object into it, or reads the object
// from its first child ("Empty SOAP body" when there is none).
void XmlWriteBody(const zq::xml::XmlNode& body, CXmlElement& object);
void XmlReadBody(const zq::xml::XmlNode& body, CXmlElement& object);
