// The Windows-1252 table and its reverse.
#include "core/AnsiCodePage.h"

#include <array>
#include <cstdint>

namespace {

// 0x80..0x9F; every other byte is the character of the same number.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Reverse lookup with one entry for each UTF-16 code unit, so a char16_t indexes it without a
// range check. The entries are 16 bits wide because they hold 0 to 255 and also -1 for "no byte".
struct Reverse {
    std::array<std::int16_t, 65536> byteOf {};
    Reverse()
    {
        // Byte 0x80 sets byteOf[0x20AC] to 0x80, while U+0080 itself stays -1 because no byte maps
        // to it.
        byteOf.fill(-1);
        for (int b = 0; b < 256; ++b)
            byteOf[AnsiByteToChar(static_cast<unsigned char>(b))] = static_cast<std::int16_t>(b);
    }
};

const Reverse& ReverseTable()
{
    static const Reverse table; // thread-safe first use
    return table;
}

} // namespace

char16_t AnsiByteToChar(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : char16_t(byte);
}

int AnsiCharToByte(char16_t c)
{
    return ReverseTable().byteOf[c];
}

QString AnsiToWide(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    // The cast to unsigned char matters where char is signed: byte 0x80 would otherwise arrive as
    // a negative number.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = AnsiByteToChar(static_cast<unsigned char>(bytes[i]));
    return text;
}

QByteArray WideToAnsi(QStringView text)
{
    const auto& table = ReverseTable().byteOf;
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = table[text[i].unicode()];
        bytes[i] = static_cast<char>(b < 0 ? '?' : b);
    }
    return bytes;
}

qsizetype FirstNonAnsi(QStringView text)
{
    const auto& table = ReverseTable().byteOf;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (table[text[i].unicode()] < 0)
            return i;
    return -1;
}

QString ReplaceNonAnsi(QStringView text, QChar replacement)
{
    const auto& table = ReverseTable().byteOf;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (table[c] >= 0) {
            out += QChar(c);
            continue;
        }
        out += replacement;
        // Skips the low half of a pair, so a pair yields one replacement; a lone surrogate gets
        // its own.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return out;
}
