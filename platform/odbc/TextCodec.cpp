// Wide text to the connection's bytes and back.
#include "platform/odbc/TextCodec.h"

#include "platform/odbc/AsciiText.h"
#include "platform/odbc/Diagnostics.h"

#include <cstring>

namespace zq::odbc {
namespace {

// Converts text between UTF-16 and the connection's bytes, one character at a time. Wide text goes
// through WideToBytes: append cuts the byte stream into code units, unit joins surrogate pairs and
// writes UTF-8 or a single byte, and a half unit or a high surrogate at the end of a piece waits
// in the object for the next piece. finish has to follow the last piece, because only then is a
// waiting half known to be an error. The way back, bytesToWide, keeps no state and refuses
// nothing.
[[noreturn]] void lossy(const char* why)
{
    throw OdbcError("22018", std::string("Invalid character value for cast: ") + why);
}

void appendUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUtf16(char32_t c, std::u16string& out)
{
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // Example: U+1F600 less 0x10000 is 0xF600; its upper ten bits give 0xD83D and its lower
        // ten bits 0xDE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Length of the well-formed UTF-8 sequence at p (0 when it is not one) and
// its code point.
std::size_t utf8Sequence(const unsigned char* p, std::size_t avail, char32_t& c)
{
    // Reads p[0] before looking at avail, so the caller must have at least one byte left. c may be
    // overwritten even when 0 is returned.
    const unsigned char b = p[0];
    std::size_t n;
    char32_t min;
    if (b < 0x80) {
        c = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        n = 2, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4, c = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (avail < n)
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[k] & 0x3F);
    }
    // min refuses overlong forms: C0 80 would decode to 0, which is below 0x80. Surrogate code
    // points and values past U+10FFFF are refused as well.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

TextCodec codecForCharset(const std::string& charset)
{
    const std::string up = upperAscii(charset);
    return up == "UTF8" || up == "UTF-8" || up == "UNICODE_FSS" ? TextCodec::Utf8 : TextCodec::SingleByte;
}

void WideToBytes::unit(char16_t u, std::string& out)
{
    if (m_highSurrogate) {
        if (!isLow(u))
            lossy("broken UTF-16 surrogate pair");
        // Example: 0xD83D then 0xDE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        const char32_t c = 0x10000 + ((static_cast<char32_t>(m_highSurrogate) - 0xD800) << 10) + (u - 0xDC00);
        m_highSurrogate = 0;
        if (m_codec != TextCodec::Utf8)
            lossy("the character does not exist in the connection's character set");
        appendUtf8(c, out);
        return;
    }
    if (isHigh(u)) {
        m_highSurrogate = u;
        return;
    }
    if (isLow(u))
        lossy("broken UTF-16 surrogate pair");
    if (m_codec == TextCodec::Utf8) {
        appendUtf8(u, out);
        return;
    }
    if (u > 0xFF)
        lossy("the character does not exist in the connection's character set");
    // The code unit's value is the byte itself: U+00E9 becomes the byte E9.
    out += static_cast<char>(u);
}

void WideToBytes::append(const char* bytes, std::size_t size, std::string& out)
{
    std::size_t i = 0;
    // The byte kept from the last piece comes first in memory, so it leads the pair. An empty
    // piece leaves it waiting.
    if (m_haveOddByte && size > 0) {
        char pair[2] = {m_oddByte, bytes[0]};
        char16_t u;
        std::memcpy(&u, pair, 2);
        m_haveOddByte = false;
        unit(u, out);
        i = 1;
    }
    for (; i + 1 < size; i += 2) {
        char16_t u;
        std::memcpy(&u, bytes + i, 2);
        unit(u, out);
    }
    if (i < size) {
        m_oddByte = bytes[i];
        m_haveOddByte = true;
    }
}

void WideToBytes::finish() const
{
    if (m_haveOddByte)
        lossy("wide text of an odd number of bytes");
    if (m_highSurrogate)
        lossy("broken UTF-16 surrogate pair");
}

std::string wideToBytes(const SQLWCHAR* text, std::size_t units, TextCodec codec)
{
    std::string out;
    out.reserve(units);
    WideToBytes conv(codec);
    conv.append(reinterpret_cast<const char*>(text), units * sizeof(SQLWCHAR), out);
    conv.finish();
    return out;
}

std::u16string bytesToWide(std::string_view bytes, TextCodec codec)
{
    std::u16string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = p[i];
        std::size_t n = 1;
        if (codec == TextCodec::Utf8 && c >= 0x80) {
            n = utf8Sequence(p + i, bytes.size() - i, c);
            if (n == 0) {
                // The failed decode may have changed c, so the byte is loaded again. Moving on by
                // one byte gives the next byte its own chance to start a valid sequence.
                c = p[i];
                n = 1;
            }
        }
        appendUtf16(c, out);
        i += n;
    }
    return out;
}

} // namespace zq::odbc
