// Reading a part with QXmlStreamReader into a QDomDocument, and writing the
// tree back as UTF-8.
#include "platform/docx/XmlPart.h"

#include "platform/docx/DocxError.h"

#include <QDomNamedNodeMap>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>

namespace zq::docx {

namespace {

QString Declaration(const QXmlStreamReader& reader)
{
    QString text = QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"");
    if (reader.isStandaloneDocument())
        text += QStringLiteral(" standalone=\"yes\"");
    return text;
}

DocxError Malformed(const QString& displayName, const QString& partName, const QXmlStreamReader& reader, const QString& why)
{
    return DocxError(QStringLiteral("%1 holds malformed XML in %2 (line %3, column %4: %5)")
                         .arg(displayName, partName)
                         .arg(reader.lineNumber())
                         .arg(reader.columnNumber())
                         .arg(why));
}

// The part's text written straight as UTF-8 into one growing buffer: no
// UTF-16 copy of the whole part and no second pass to encode it.
class PartWriter
{
public:
    explicit PartWriter(qsizetype sizeHint) { m_out.resize(std::max<qsizetype>(sizeHint + sizeHint / 8, 1 << 16)); }

    void literal(QLatin1StringView text)
    {
        char* p = room(text.size());
        std::memcpy(p, text.data(), size_t(text.size()));
        m_used += text.size();
    }

    void raw(QStringView text) { write(text, Escape::None); }
    // Escapes text for element content or an attribute value. A CR (and in
    // an attribute a tab or LF) is written as a reference, so that reading
    // the part again keeps it rather than normalising it away.
    void content(QStringView text) { write(text, Escape::Content); }
    void attributeValue(QStringView text) { write(text, Escape::Attribute); }

    QByteArray take()
    {
        m_out.truncate(m_used);
        return std::move(m_out);
    }

private:
    enum class Escape { None, Content, Attribute };

    // Room for n more bytes at the end of what is written.
    char* room(qsizetype n)
    {
        if (m_used + n > m_out.size())
            m_out.resize(std::max(m_out.size() * 2, m_used + n));
        return m_out.data() + m_used;
    }

    static char* put(char* p, const char* reference)
    {
        while (*reference)
            *p++ = *reference++;
        return p;
    }

    // A character that needs a reference, or null.
    static const char* referenceFor(char16_t c, Escape escape)
    {
        if (escape == Escape::None)
            return nullptr;
        switch (c) {
        case u'&': return "&amp;";
        case u'<': return "&lt;";
        case u'>': return "&gt;";
        case u'\r': return "&#13;";
        case u'"': return escape == Escape::Attribute ? "&quot;" : nullptr;
        case u'\n': return escape == Escape::Attribute ? "&#10;" : nullptr;
        case u'\t': return escape == Escape::Attribute ? "&#9;" : nullptr;
        default: return nullptr;
        }
    }

    void write(QStringView text, Escape escape)
    {
        // At most six bytes for one UTF-16 unit ("&quot;"; three for any
        // character of UTF-8).
        char* const begin = room(text.size() * 6);
        char* p = begin;
        const char16_t* s = text.utf16();
        const char16_t* const end = s + text.size();
        while (s < end) {
            const char16_t c = *s++;
            if (c < 0x80) {
                if (const char* reference = c <= u'>' ? referenceFor(c, escape) : nullptr)
                    p = put(p, reference);
                else
                    *p++ = char(c);
            } else if (c < 0x800) {
                *p++ = char(0xC0 | (c >> 6));
                *p++ = char(0x80 | (c & 0x3F));
            } else if (QChar::isHighSurrogate(c) && s < end && QChar::isLowSurrogate(*s)) {
                const char32_t u = QChar::surrogateToUcs4(c, *s++);
                *p++ = char(0xF0 | (u >> 18));
                *p++ = char(0x80 | ((u >> 12) & 0x3F));
                *p++ = char(0x80 | ((u >> 6) & 0x3F));
                *p++ = char(0x80 | (u & 0x3F));
            } else if (QChar::isSurrogate(c)) {
                // An unpaired surrogate cannot be written in UTF-8: a "?"
                // stands for it, as QString::toUtf8 writes.
                *p++ = '?';
            } else {
                *p++ = char(0xE0 | (c >> 12));
                *p++ = char(0x80 | ((c >> 6) & 0x3F));
                *p++ = char(0x80 | (c & 0x3F));
            }
        }
        m_used += p - begin;
    }

    QByteArray m_out;
    qsizetype m_used = 0;
};

void AppendStartTag(PartWriter& out, const QDomElement& element, bool empty)
{
    out.literal(QLatin1StringView("<"));
    out.raw(element.tagName());
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomNode attribute = attributes.item(i);
        out.literal(QLatin1StringView(" "));
        out.raw(attribute.nodeName());
        out.literal(QLatin1StringView("=\""));
        out.attributeValue(attribute.nodeValue());
        out.literal(QLatin1StringView("\""));
    }
    out.literal(empty ? QLatin1StringView("/>") : QLatin1StringView(">"));
}

void AppendLeaf(PartWriter& out, const QDomNode& node)
{
    switch (node.nodeType()) {
    case QDomNode::TextNode:
        out.content(node.nodeValue());
        break;
    case QDomNode::CDATASectionNode:
        out.literal(QLatin1StringView("<![CDATA["));
        out.raw(node.nodeValue());
        out.literal(QLatin1StringView("]]>"));
        break;
    case QDomNode::CommentNode:
        out.literal(QLatin1StringView("<!--"));
        out.raw(node.nodeValue());
        out.literal(QLatin1StringView("-->"));
        break;
    case QDomNode::ProcessingInstructionNode: {
        const QDomProcessingInstruction instruction = node.toProcessingInstruction();
        out.literal(QLatin1StringView("<?"));
        out.raw(instruction.target());
        out.literal(QLatin1StringView(" "));
        out.raw(instruction.data());
        out.literal(QLatin1StringView("?>"));
        break;
    }
    default:
        break;
    }
}

// Writes a node and everything under it, walking the tree without recursion.
void AppendNode(PartWriter& out, const QDomNode& root)
{
    QDomNode node = root;
    for (;;) {
        if (node.isElement()) {
            const QDomElement element = node.toElement();
            const QDomNode child = node.firstChild();
            AppendStartTag(out, element, child.isNull());
            if (!child.isNull()) {
                node = child;
                continue;
            }
        } else {
            AppendLeaf(out, node);
        }
        // Close the elements this node ends, then go on with the next one.
        while (node != root && node.nextSibling().isNull()) {
            node = node.parentNode();
            out.literal(QLatin1StringView("</"));
            out.raw(node.toElement().tagName());
            out.literal(QLatin1StringView(">"));
        }
        if (node == root)
            return;
        node = node.nextSibling();
    }
}

// The few names a part uses, kept once: a part repeats the same element and
// attribute names (and short attribute values: sizes, colours, styles)
// hundreds of thousands of times, and a new string for each would cost an
// allocation each.
class NameCache
{
public:
    const QString& get(QStringView name)
    {
        QString& slot = m_slots[qHash(name) % Slots];
        if (slot != name)
            slot = name.toString();
        return slot;
    }

private:
    static constexpr size_t Slots = 512;
    QString m_slots[Slots];
};

} // namespace

QDomDocument ParseXmlPart(const QByteArray& bytes, const QString& displayName, const QString& partName, const ElementSeen& seen)
{
    QDomDocument document;
    NameCache names;
    NameCache values;
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    // Null while at the document's own level: a new QDomDocument has no
    // node to point at until something has been created in it.
    QDomNode current;
    const auto here = [&]() { return current.isNull() ? QDomNode(document) : current; };

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            if (!reader.documentVersion().isEmpty())
                document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"), Declaration(reader)));
            break;
        case QXmlStreamReader::DTD:
            throw Malformed(displayName, partName, reader, QStringLiteral("a document type declaration is not allowed"));
        case QXmlStreamReader::StartElement: {
            QDomElement element = document.createElement(names.get(reader.qualifiedName()));
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute& attribute : attributes)
                element.setAttribute(names.get(attribute.qualifiedName()), attribute.value().size() <= 16
                                                                                ? values.get(attribute.value())
                                                                                : attribute.value().toString());
            current = here().appendChild(element);
            if (seen)
                seen(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            current = current.parentNode();
            if (current.isDocument())
                current = QDomNode();
            break;
        case QXmlStreamReader::Characters:
            // Outside the root element only layout blanks can appear.
            if (current.isElement()) {
                if (reader.isCDATA())
                    current.appendChild(document.createCDATASection(reader.text().toString()));
                else
                    current.appendChild(document.createTextNode(reader.text().toString()));
            }
            break;
        case QXmlStreamReader::Comment:
            here().appendChild(document.createComment(reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            here().appendChild(document.createProcessingInstruction(reader.processingInstructionTarget().toString(),
                                                                     reader.processingInstructionData().toString()));
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        throw Malformed(displayName, partName, reader, reader.errorString());
    if (document.documentElement().isNull())
        throw DocxError(QStringLiteral("%1 holds an empty %2").arg(displayName, partName));
    return document;
}

QByteArray SerializeXmlPart(const QDomDocument& document, qsizetype sizeHint)
{
    PartWriter out(sizeHint);
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling())
        AppendNode(out, node);
    return out.take();
}

} // namespace zq::docx
