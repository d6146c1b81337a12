// Reading a part with QXmlStreamReader into a QDomDocument, and writing the
// tree back as UTF-8.
#include "platform/docx/XmlPart.h"

#include "platform/docx/DocxError.h"

#include <QDomNamedNodeMap>
#include <QXmlStreamReader>

#include <algorithm>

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

// Escapes text for element content or an attribute value. A CR (and in an
// attribute a tab or LF) is written as a reference, so that reading the part
// again keeps it rather than normalising it away.
void AppendEscaped(QString& out, const QString& text, bool attribute)
{
    qsizetype plain = 0;
    const auto flush = [&](qsizetype upTo) { out.append(QStringView(text).mid(plain, upTo - plain)); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char* reference = nullptr;
        switch (c) {
        case u'&': reference = "&amp;"; break;
        case u'<': reference = "&lt;"; break;
        case u'>': reference = "&gt;"; break;
        case u'\r': reference = "&#13;"; break;
        case u'"': reference = attribute ? "&quot;" : nullptr; break;
        case u'\n': reference = attribute ? "&#10;" : nullptr; break;
        case u'\t': reference = attribute ? "&#9;" : nullptr; break;
        default: break;
        }
        if (!reference)
            continue;
        flush(i);
        out.append(QLatin1String(reference));
        plain = i + 1;
    }
    flush(text.size());
}

void AppendStartTag(QString& out, const QDomElement& element, bool empty)
{
    out += u'<';
    out += element.tagName();
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomNode attribute = attributes.item(i);
        out += u' ';
        out += attribute.nodeName();
        out += QLatin1String("=\"");
        AppendEscaped(out, attribute.nodeValue(), true);
        out += u'"';
    }
    out += empty ? QLatin1String("/>") : QLatin1String(">");
}

void AppendLeaf(QString& out, const QDomNode& node)
{
    switch (node.nodeType()) {
    case QDomNode::TextNode:
        AppendEscaped(out, node.nodeValue(), false);
        break;
    case QDomNode::CDATASectionNode:
        out += QLatin1String("<![CDATA[") + node.nodeValue() + QLatin1String("]]>");
        break;
    case QDomNode::CommentNode:
        out += QLatin1String("<!--") + node.nodeValue() + QLatin1String("-->");
        break;
    case QDomNode::ProcessingInstructionNode: {
        const QDomProcessingInstruction instruction = node.toProcessingInstruction();
        out += QLatin1String("<?") + instruction.target() + u' ' + instruction.data() + QLatin1String("?>");
        break;
    }
    default:
        break;
    }
}

// Writes a node and everything under it, walking the tree without recursion.
void AppendNode(QString& out, const QDomNode& root)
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
            out += QLatin1String("</") + node.toElement().tagName() + u'>';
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
    QString out;
    out.reserve(std::max<qsizetype>(sizeHint + sizeHint / 8, 1 << 16));
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling())
        AppendNode(out, node);
    return out.toUtf8();
}

} // namespace zq::docx
