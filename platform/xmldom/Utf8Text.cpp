// UTF-16 to stored UTF-8 and back.
#include "platform/xmldom/Utf8Text.h"

#include <cstring>

namespace zq::xml::detail {

namespace {

constexpr char16_t Replacement = 0xFFFD;

// Writes text as UTF-8 to out, which has room for 3 bytes per unit and the
// terminating zero; answers the length written.
std::size_t Encode(QStringView text, char* out)
{
    char* p = out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (c >= 0xD800 && c <= 0xDFFF) {
            const bool pair = c <= 0xDBFF && i + 1 < n && text[i + 1].isLowSurrogate();
            if (pair) {
                c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
                ++i;
            } else {
                c = Replacement;
            }
        }
        if (c == 0) {
            *p++ = char(0xC0);
            *p++ = char(0x80);
        } else if (c < 0x80) {
            *p++ = char(c);
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else {
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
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
    if (!stored)
        stored = "";
    const char* p = stored;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0 || u >= 0x80) {
            const Utf8Buffer utf8(text);
            return std::strcmp(stored, utf8.data()) == 0;
        }
        if (*p != char(u))
            return false;
        ++p;
    }
    return *p == '\0';
}

} // namespace zq::xml::detail
