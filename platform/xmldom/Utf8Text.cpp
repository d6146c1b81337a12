// UTF-16 to stored UTF-8 and back.
#include "platform/xmldom/Utf8Text.h"

#include <QAnyStringView>
#include <QStringEncoder>
#include <QUtf8StringView>

#include <cstring>

namespace zq::xml::detail {

namespace {

constexpr char16_t Replacement = 0xFFFD;

// Writes text as UTF-8 to out, which has room for 3 bytes per unit and the
// terminating zero; answers the length written. Qt's encoder writes a lone
// surrogate as U+FFFD and a U+0000 as a zero byte, so each U+0000 is written
// here, between the runs the encoder takes.
std::size_t Encode(QStringView text, char* out)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    char* p = out;
    while (!text.isEmpty()) {
        const qsizetype nul = text.indexOf(QChar(u'\0'));
        p = encoder.appendToBuffer(p, nul < 0 ? text : text.first(nul));
        if (nul < 0)
            break;
        *p++ = char(0xC0);
        *p++ = char(0x80);
        text = text.sliced(nul + 1);
    }
    *p = '\0';
    return std::size_t(p - out);
}

} // namespace

Utf8Buffer::Utf8Buffer(QStringView text)
{
    const std::size_t room = std::size_t(text.size()) * 3 + 1;
    char* out = m_inline.data();
    if (room > m_inline.size()) {
        m_heap.resize(room);
        out = m_heap.data();
    }
    m_size = Encode(text, out);
    m_data = out;
}

QString FromStored(const char* text)
{
    if (!text || !*text)
        return {};
    const std::size_t size = std::strlen(text);
    // UTF-8 never holds the byte C0: where it is, a U+0000 was stored.
    const char* nul = static_cast<const char*>(std::memchr(text, 0xC0, size));
    if (!nul)
        return QString::fromUtf8(text, qsizetype(size));
    QString out;
    const char* from = text;
    const char* end = text + size;
    while (nul) {
        out += QString::fromUtf8(from, nul - from);
        if (nul + 1 < end && static_cast<unsigned char>(nul[1]) == 0x80) {
            out += QChar(u'\0');
            from = nul + 2;
        } else {
            out += QChar(Replacement);
            from = nul + 1;
        }
        nul = static_cast<const char*>(std::memchr(from, 0xC0, std::size_t(end - from)));
    }
    out += QString::fromUtf8(from, end - from);
    return out;
}

bool StoredEquals(const char* stored, QStringView text)
{
    return QAnyStringView::equal(QUtf8StringView(stored ? stored : ""), text);
}

} // namespace zq::xml::detail
