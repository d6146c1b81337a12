// Reading a part with pugixml and writing the tree back as UTF-8.
#include "platform/docx/XmlPart.h"

#include "platform/docx/DocxError.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zq::docx {

namespace {

// The element beside the root that holds what was taken out of the tree.
constexpr const char* RemovedHolderName = "zq-removed";

constexpr unsigned ParseOptions = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration
                                  | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;

bool IsRemovedHolder(pugi::xml_node node)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), RemovedHolderName) == 0;
}

DocxError Malformed(const QString& displayName, const QString& partName, const QByteArray& bytes, std::ptrdiff_t offset,
                    const QString& why)
{
    const qsizetype at = std::clamp<qsizetype>(offset, 0, bytes.size());
    const qsizetype lineStart = bytes.lastIndexOf('\n', at - 1) + 1;
    const qsizetype line = std::count(bytes.constBegin(), bytes.constBegin() + at, '\n') + 1;
    return DocxError(QStringLiteral("%1 holds malformed XML in %2 (line %3, column %4: %5)")
                         .arg(displayName, partName)
                         .arg(line)
                         .arg(at - lineStart + 1)
                         .arg(why));
}

// The declaration written says what the writer writes: version 1.0 in UTF-8,
// standalone when the part was.
void NormaliseDeclaration(pugi::xml_document& document)
{
    pugi::xml_node declaration = document.first_child();
    if (declaration.type() != pugi::node_declaration)
        return;
    const bool standalone = std::strcmp(declaration.attribute("standalone").value(), "yes") == 0;
    while (declaration.first_attribute())
        declaration.remove_attribute(declaration.first_attribute());
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    if (standalone)
        declaration.append_attribute("standalone") = "yes";
}

// pugixml's output as one buffer. pugixml writes a carriage return in text
// as it is, which the next reader takes for a line feed (line ends are
// normalised on reading); it can only come from a reference in the part read
// (its own line ends were normalised then, and attribute values are
// escaped), so it is written back as that reference.
class BufferWriter : public pugi::xml_writer
{
public:
    explicit BufferWriter(qsizetype sizeHint) { startPiece(std::max<qsizetype>(sizeHint + sizeHint / 8, 1 << 16)); }

    void write(const void* data, size_t size) override
    {
        const char* p = static_cast<const char*>(data);
        const char* const end = p + size;
        while (const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)))) {
            put(p, cr - p);
            put("&#13;", 5);
            p = cr + 1;
        }
        put(p, end - p);
    }

    QByteArray take()
    {
        if (m_pieces.size() == 1)
            return std::move(m_pieces.front());
        QByteArray out;
        out.reserve(m_total);
        for (const QByteArray& piece : m_pieces)
            out.append(piece);
        return out;
    }

private:
    // A piece never grows: growing a large buffer (moving or remapping what
    // it holds) costs far more than filling a new one, so a full piece is
    // followed by one as large as all before it, and the pieces are joined
    // once at the end. A part that was edited little fits the first.
    void put(const char* p, qsizetype n)
    {
        while (n > 0) {
            QByteArray& piece = m_pieces.back();
            const qsizetype room = piece.capacity() - piece.size();
            if (room == 0) {
                startPiece(m_total);
                continue;
            }
            const qsizetype part = std::min(room, n);
            piece.append(p, part);
            m_total += part;
            p += part;
            n -= part;
        }
    }

    void startPiece(qsizetype capacity)
    {
        m_pieces.emplace_back();
        m_pieces.back().reserve(capacity);
    }

    std::vector<QByteArray> m_pieces;
    qsizetype m_total = 0;
};

// Whether the part is written in UTF-8 (no byte order mark or zero bytes of
// UTF-16 or UTF-32 at its start).
bool IsUtf8Part(const QByteArray& bytes)
{
    if (bytes.size() < 2)
        return true;
    const auto b0 = uchar(bytes[0]);
    const auto b1 = uchar(bytes[1]);
    return !(b0 == 0xFE || b0 == 0xFF || b0 == 0 || b1 == 0);
}

// The offset of the first control character XML does not allow (all below a
// blank but tab, line feed and carriage return), or -1.
qsizetype FirstControlCharacter(const QByteArray& bytes)
{
    const auto* const begin = reinterpret_cast<const uchar*>(bytes.constData());
    const auto* const end = begin + bytes.size();
    // In blocks: most of a part is plain text, and a block is cleared with
    // one pass the compiler can vectorise.
    constexpr qsizetype Block = 4096;
    for (const uchar* block = begin; block < end; block += Block) {
        const uchar* const blockEnd = std::min(block + Block, end);
        bool found = false;
        for (const uchar* p = block; p < blockEnd; ++p)
            found |= *p < 0x20 && *p != '\t' && *p != '\n' && *p != '\r';
        if (!found)
            continue;
        for (const uchar* p = block; p < blockEnd; ++p) {
            if (*p < 0x20 && *p != '\t' && *p != '\n' && *p != '\r')
                return p - begin;
        }
    }
    return -1;
}

// The offset of the first byte that starts no valid UTF-8 sequence.
qsizetype FirstInvalidUtf8(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        const auto c = uchar(bytes[i]);
        const qsizetype length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + length > bytes.size() || !QByteArrayView(bytes.constData() + i, length).isValidUtf8())
            return i;
        i += length;
    }
    return bytes.size();
}

// pugixml takes the bytes of a part as they come: a control character XML
// does not allow, or bytes that are no UTF-8, would be read and written back
// into a document no word processor opens. They are refused as malformed
// XML, as a broken tag is.
void CheckCharacters(const QByteArray& bytes, const QString& displayName, const QString& partName)
{
    if (!IsUtf8Part(bytes))
        return;
    const qsizetype control = FirstControlCharacter(bytes);
    if (control >= 0)
        throw Malformed(displayName, partName, bytes, control, QStringLiteral("a character XML does not allow"));
    if (!bytes.isValidUtf8())
        throw Malformed(displayName, partName, bytes, FirstInvalidUtf8(bytes), QStringLiteral("bytes that are not UTF-8"));
}

} // namespace

std::unique_ptr<pugi::xml_document> ParseXmlPart(const QByteArray& bytes, const QString& displayName, const QString& partName)
{
    CheckCharacters(bytes, displayName, partName);
    auto document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result = document->load_buffer(bytes.constData(), size_t(bytes.size()), ParseOptions);
    if (!result) {
        if (result.status == pugi::status_no_document_element && bytes.trimmed().isEmpty())
            throw DocxError(QStringLiteral("%1 holds an empty %2").arg(displayName, partName));
        throw Malformed(displayName, partName, bytes, result.offset, QString::fromUtf8(result.description()));
    }
    for (pugi::xml_node node = document->first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_doctype)
            throw Malformed(displayName, partName, bytes, node.offset_debug(),
                            QStringLiteral("a document type declaration is not allowed"));
    }
    if (!document->document_element())
        throw DocxError(QStringLiteral("%1 holds an empty %2").arg(displayName, partName));
    NormaliseDeclaration(*document);
    return document;
}

QByteArray SerializeXmlPart(const pugi::xml_document& document, qsizetype sizeHint)
{
    BufferWriter out(sizeHint);
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (!IsRemovedHolder(node))
            node.print(out, "", pugi::format_raw, pugi::encoding_utf8);
    }
    return out.take();
}

std::unique_ptr<pugi::xml_document> CopyXmlPart(const pugi::xml_document& document)
{
    auto copy = std::make_unique<pugi::xml_document>();
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (!IsRemovedHolder(node))
            copy->append_copy(node);
    }
    return copy;
}

void Discard(pugi::xml_node node)
{
    if (!node || !node.parent())
        return;
    if (node.type() != pugi::node_element) {
        // No handle names anything but an element.
        node.parent().remove_child(node);
        return;
    }
    pugi::xml_node root = node.root();
    pugi::xml_node holder = root.last_child();
    if (!IsRemovedHolder(holder))
        holder = root.append_child(RemovedHolderName);
    holder.append_move(node);
}

bool IsInTree(pugi::xml_node node, const pugi::xml_document& document)
{
    if (!node)
        return false;
    pugi::xml_node top = node;
    while (top.parent() && top.parent().type() != pugi::node_document)
        top = top.parent();
    return top == document.document_element() && top.parent() == document;
}

QString TextIn(pugi::xml_node node)
{
    pugi::xml_node first = node.first_child();
    // The usual case: one text node.
    if (first && !first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
        return QString::fromUtf8(first.value());
    QByteArray text;
    for (pugi::xml_node n = first; n && n != node; ) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            text += n.value();
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != node && !n.next_sibling())
            n = n.parent();
        if (n == node)
            break;
        n = n.next_sibling();
    }
    return QString::fromUtf8(text);
}

} // namespace zq::docx
