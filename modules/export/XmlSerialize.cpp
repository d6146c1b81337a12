// The element readers and writers of the export documents.
#include "modules/export/XmlSerialize.h"

#include "modules/export/CXMLException.h"

#include "core/ExtArrays.h"

#include <algorithm>
#include <array>
#include <limits>

using zq::xml::XmlNode;

namespace {

// Moves a current node through the document tree, writing or reading one element per call. Begin
// steps into an element and End steps out; the leaf functions in between handle one value each.
// When reading, every step first checks the node's name through Expect and then moves on, so calls
// must come in document order. Structural errors are thrown as CXMLException and nothing is
// skipped or searched for.
[[noreturn]] void Mismatch(const XmlNode& found, const QString& expected)
{
    throw CXMLException(CXMLException::CodeStructure,
                        QStringLiteral("XML serialization error near: ") + found.nodeName() + QStringLiteral(" <> ") + expected);
}

[[noreturn]] void Missing(const QString& expected)
{
    throw CXMLException(CXMLException::CodeStructure, QStringLiteral("XML serialization error near: ") + expected);
}

void Expect(const XmlNode& node, const QString& name)
{
    if (node.isNull())
        Missing(name);
    if (!node.hasName(name))
        Mismatch(node, name);
}

// The next sibling, or the parent when there is none.
void MoveOn(XmlNode& node)
{
    XmlNode next = node.nextSibling();
    // Going up after the last child puts the current node on the container, which is where
    // XmlEndElement expects it when reading.
    node = next.isNull() ? node.parentNode() : next;
}

} // namespace

void zq::exportxml::ItemNotPassed(const XmlNode& item)
{
    Missing(item.nodeName());
}

namespace {

// The text of a number to write. An answer writes the same few method
// identities in every row: their texts are made once instead of one new
// string per value.
QString NumberText(std::int64_t value)
{
    // One slot of the cache. An empty text marks an unused slot; without that test a first 0 would
    // match the default value and return an empty text.
    struct Entry {
        std::int64_t value = 0;
        QString text;
    };
    constexpr std::size_t Size = 64;
    thread_local std::array<Entry, Size> recent;
    // The slot is the value modulo 64, so 5 and 69 share one and replace each other. The unsigned
    // cast keeps the index in range for negative values: -1 goes to slot 63.
    Entry& entry = recent[static_cast<std::uint64_t>(value) % Size];
    if (entry.text.isEmpty() || entry.value != value) {
        entry.value = value;
        entry.text = QString::number(value);
    }
    return entry.text;
}

// The current node stays on the parent, so the next leaf becomes a sibling of this one.
void WriteLeaf(XmlNode& node, const QString& name, const QString& text)
{
    XmlNode leaf = node.appendElement(name);
    if (leaf.isNull())
        Missing(name);
    leaf.setAttribute(u"xml:space", u"preserve");
    if (!text.isEmpty())
        leaf.appendText(text);
}

QString ReadLeaf(XmlNode& node, const QString& name)
{
    Expect(node, name);
    // The text has to be taken before MoveOn changes the node.
    QString text = node.text();
    MoveOn(node);
    return text;
}

} // namespace

void XmlBeginElement(XmlNode& node, int mode, const QString& name)
{
    if (mode == XML_WRITE) {
        XmlNode element = node.appendElement(name);
        if (element.isNull())
            Missing(name);
        node = element;
        return;
    }
    Expect(node, name);
    // An empty container leaves a null node here, which XmlEndElement would reject. ReadArray
    // therefore puts the container back before closing it.
    node = node.firstChild();
}

void XmlEndElement(XmlNode& node, int mode, const QString& name)
{
    Expect(node, name);
    if (mode == XML_WRITE)
        node = node.parentNode();
    else
        MoveOn(node);
}

void XmlIntElement(XmlNode& node, int mode, const QString& name, std::int32_t& value)
{
    if (mode == XML_WRITE) {
        WriteLeaf(node, name, NumberText(value));
        return;
    }
    // Read as 64 bits first, then clamped, so 5000000000 becomes 2147483647 instead of wrapping
    // around.
    const std::int64_t wide = TextToInt64(ReadLeaf(node, name));
    value = static_cast<std::int32_t>(std::clamp<std::int64_t>(wide, std::numeric_limits<std::int32_t>::min(),
                                                                std::numeric_limits<std::int32_t>::max()));
}

void XmlInt64Element(XmlNode& node, int mode, const QString& name, std::int64_t& value)
{
    if (mode == XML_WRITE)
        WriteLeaf(node, name, NumberText(value));
    else
        value = TextToInt64(ReadLeaf(node, name));
}

void XmlTextElement(XmlNode& node, int mode, const QString& name, QString& value)
{
    if (mode == XML_WRITE)
        WriteLeaf(node, name, value);
    else
        value = ReadLeaf(node, name);
}

namespace {

// Shared by the text and the 64-bit arrays; leaf is the function that writes or reads one item and
// moves the node.
template <class T, class Leaf>
void LeafArray(XmlNode& node, int mode, const QString& name, const QString& itemName, std::vector<T>& items, Leaf leaf)
{
    if (mode == XML_WRITE) {
        XmlBeginElement(node, mode, name);
        for (T& item : items)
            leaf(node, mode, itemName, item);
        XmlEndElement(node, mode, name);
        return;
    }
    // The old items go before any name is checked, so a read that throws leaves the array empty or
    // partly filled.
    items.clear();
    items.reserve(node.childCount());
    zq::exportxml::ReadArray(node, name, [&](XmlNode& current) {
        T item {};
        leaf(current, XML_READ, itemName, item);
        items.push_back(std::move(item));
    });
}

} // namespace

void XmlTextArray(XmlNode& node, int mode, const QString& name, const QString& itemName, std::vector<QString>& items)
{
    LeafArray(node, mode, name, itemName, items, XmlTextElement);
}

void XmlInt64Array(XmlNode& node, int mode, const QString& name, const QString& itemName, std::vector<std::int64_t>& items)
{
    LeafArray(node, mode, name, itemName, items, XmlInt64Element);
}

void XmlWriteBody(const XmlNode& body, CXmlElement& object)
{
    // Serialize moves the node it is given; the copy keeps the caller's body in place.
    XmlNode current = body;
    object.Serialize(current, XML_WRITE);
}

void XmlReadBody(const XmlNode& body, CXmlElement& object)
{
    if (body.isNull())
        Missing(QStringLiteral("SOAP-BODY"));
    // Only the first child is handed to the object; this function does not look at further
    // children.
    XmlNode current = body.firstChild();
    if (current.isNull())
        throw CXMLException(CXMLException::CodeStructure, QStringLiteral("Empty SOAP body"));
    object.Serialize(current, XML_READ);
}
