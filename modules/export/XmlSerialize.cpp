// The element readers and writers of the export documents.
#include "modules/export/XmlSerialize.h"

#include "modules/export/CXMLException.h"

#include "core/ExtArrays.h"

#include <QDomDocument>

#include <algorithm>
#include <array>
#include <limits>

namespace {

[[noreturn]] void Mismatch(const QDomNode& found, const QString& expected)
{
    throw CXMLException(CXMLException::CodeStructure,
                        QStringLiteral("XML serialization error near: ") + found.nodeName() + QStringLiteral(" <> ") + expected);
}

[[noreturn]] void Missing(const QString& expected)
{
    throw CXMLException(CXMLException::CodeStructure, QStringLiteral("XML serialization error near: ") + expected);
}

void Expect(const QDomNode& node, const QString& name)
{
    if (node.isNull())
        Missing(name);
    if (node.nodeName() != name)
        Mismatch(node, name);
}

// The next sibling, or the parent when there is none.
void MoveOn(QDomNode& node)
{
    QDomNode next = node.nextSibling();
    node = next.isNull() ? node.parentNode() : next;
}

} // namespace

std::size_t zq::exportxml::ChildCount(const QDomNode& node)
{
    std::size_t count = 0;
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        ++count;
    return count;
}

void zq::exportxml::ItemNotPassed(const QDomNode& item)
{
    Missing(item.nodeName());
}

namespace {

// The text of a number to write. An answer writes the same few method
// identities in every row: their texts are made once and shared by the
// leaves instead of one new string per value. The texts kept also hold the
// heap an answer's document used in place after it is freed, so the next
// answer does not grow it again page by page.
QString NumberText(std::int64_t value)
{
    struct Entry {
        std::int64_t value = 0;
        QString text;
    };
    constexpr std::size_t Size = 64;
    thread_local std::array<Entry, Size> recent;
    Entry& entry = recent[static_cast<std::uint64_t>(value) % Size];
    if (entry.text.isEmpty() || entry.value != value) {
        entry.value = value;
        entry.text = QString::number(value);
    }
    return entry.text;
}

void WriteLeaf(QDomNode& node, const QString& name, const QString& text)
{
    if (node.isNull())
        Missing(name);
    QDomDocument document = node.ownerDocument();
    QDomElement leaf = document.createElement(name);
    leaf.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    if (!text.isEmpty())
        leaf.appendChild(document.createTextNode(text));
    node.appendChild(leaf);
}

// A leaf's text as QDomElement::text() reads it. A leaf normally holds one
// text node, whose string is shared as it stands; text() would copy it into
// a new string for every value of an answer.
QString LeafText(const QDomNode& leaf)
{
    if (leaf.isElement()) {
        const QDomNode child = leaf.firstChild();
        if (child.nodeType() == QDomNode::TextNode && child.nextSibling().isNull()) {
            QString text = child.nodeValue();
            if (!text.isEmpty())
                return text;
        }
    }
    return leaf.toElement().text();
}

QString ReadLeaf(QDomNode& node, const QString& name)
{
    Expect(node, name);
    QString text = LeafText(node);
    MoveOn(node);
    return text;
}

} // namespace

void XmlBeginElement(QDomNode& node, int mode, const QString& name)
{
    if (mode == XML_WRITE) {
        if (node.isNull())
            Missing(name);
        QDomElement element = node.ownerDocument().createElement(name);
        node.appendChild(element);
        node = element;
        return;
    }
    Expect(node, name);
    node = node.firstChild();
}

void XmlEndElement(QDomNode& node, int mode, const QString& name)
{
    Expect(node, name);
    if (mode == XML_WRITE)
        node = node.parentNode();
    else
        MoveOn(node);
}

void XmlIntElement(QDomNode& node, int mode, const QString& name, std::int32_t& value)
{
    if (mode == XML_WRITE) {
        WriteLeaf(node, name, NumberText(value));
        return;
    }
    const std::int64_t wide = TextToInt64(ReadLeaf(node, name));
    value = static_cast<std::int32_t>(std::clamp<std::int64_t>(wide, std::numeric_limits<std::int32_t>::min(),
                                                                std::numeric_limits<std::int32_t>::max()));
}

void XmlInt64Element(QDomNode& node, int mode, const QString& name, std::int64_t& value)
{
    if (mode == XML_WRITE)
        WriteLeaf(node, name, NumberText(value));
    else
        value = TextToInt64(ReadLeaf(node, name));
}

void XmlTextElement(QDomNode& node, int mode, const QString& name, QString& value)
{
    if (mode == XML_WRITE)
        WriteLeaf(node, name, value);
    else
        value = ReadLeaf(node, name);
}

namespace {

template <class T, class Leaf>
void LeafArray(QDomNode& node, int mode, const QString& name, const QString& itemName, std::vector<T>& items, Leaf leaf)
{
    if (mode == XML_WRITE) {
        XmlBeginElement(node, mode, name);
        for (T& item : items)
            leaf(node, mode, itemName, item);
        XmlEndElement(node, mode, name);
        return;
    }
    items.clear();
    items.reserve(zq::exportxml::ChildCount(node));
    zq::exportxml::ReadArray(node, name, [&](QDomNode& current) {
        T item {};
        leaf(current, XML_READ, itemName, item);
        items.push_back(std::move(item));
    });
}

} // namespace

void XmlTextArray(QDomNode& node, int mode, const QString& name, const QString& itemName, std::vector<QString>& items)
{
    LeafArray(node, mode, name, itemName, items, XmlTextElement);
}

void XmlInt64Array(QDomNode& node, int mode, const QString& name, const QString& itemName, std::vector<std::int64_t>& items)
{
    LeafArray(node, mode, name, itemName, items, XmlInt64Element);
}

void XmlWriteBody(const QDomElement& body, CXmlElement& object)
{
    QDomNode current = body;
    object.Serialize(current, XML_WRITE);
}

void XmlReadBody(const QDomElement& body, CXmlElement& object)
{
    if (body.isNull())
        Missing(QStringLiteral("SOAP-BODY"));
    QDomNode current = body.firstChild();
    if (current.isNull())
        throw CXMLException(CXMLException::CodeStructure, QStringLiteral("Empty SOAP body"));
    object.Serialize(current, XML_READ);
}
