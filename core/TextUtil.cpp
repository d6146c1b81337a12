// Text and number helpers.
#include "core/TextUtil.h"

#include "core/AppMessageBox.h"
#include "platform/crunch/CZqCrunch.h"

#include <QtEndian>

#include <cmath>
#include <vector>

// Turns numbers, variants and bytes into text and back, and splits and escapes text. The functions
// are free functions that share no changing state, so they can be called in any order. Two pairs
// must change together: EscapeString with UnescapeString, which rely on the same shift, and
// Bin2Hex with Hex2Bin, which rely on the same digits. FingerprintMD5 is the one that can show a
// message.
QString Int64ToString(std::int64_t value) { return QString::number(value); }
QString IntToString(int value) { return QString::number(value); }

// A count of zero or less gives a null string.
QString RepeatChar(QChar c, int n)
{
    return n > 0 ? QString(n, c) : QString();
}

int* SetBit(int* value, int n, bool set)
{
    // The modulo keeps the shift within the 32 bits of the mask, as a shift by 32 or more is
    // undefined. Bit 33 therefore means bit 1, and -1 means bit 31.
    const unsigned mask = 1u << (static_cast<unsigned>(n) % 32);
    auto bits = static_cast<unsigned>(*value);
    bits = set ? bits | mask : bits & ~mask;
    *value = static_cast<int>(bits);
    return value;
}

int TestBit(int value, int n)
{
    // The result is the masked bit itself, not 1: bit 3 of 12 gives 8. Bit 31 gives a negative
    // number, so compare with 0 and not with "> 0".
    return static_cast<int>(static_cast<unsigned>(value) & (1u << (static_cast<unsigned>(n) % 32)));
}

void Variant2String(QVariant& value, bool keepEmpty)
{
    if (!value.isValid()) {
        if (!keepEmpty)
            value = QString();
        return;
    }
    // Only the listed types are converted; a LongLong, for example, falls to the default and keeps
    // its type.
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
        value = QString::number(value.toInt());
        break;
    case QMetaType::Float:
    case QMetaType::Double: {
        // Cutting goes toward zero on both sides: 2.7 gives "2" and -2.7 gives "-2".
        const double v = std::trunc(value.toDouble());
        value = QString::number(static_cast<long long>(v));
        break;
    }
    default:
        break;
    }
}

// With ab "c d" the first call gives ab and leaves the cursor at 2, the second gives c d and
// leaves it at 8, behind the closing quote. A quote counts only at the start of a token, so a"b is
// one plain token.
int GetNextToken(const QString& text, qsizetype& cursor, QString& token)
{
    while (cursor < text.size() && (text[cursor] == QLatin1Char(' ') || text[cursor] == QLatin1Char('\t')))
        ++cursor;
    if (cursor >= text.size())
        return 0;
    if (text[cursor] == QLatin1Char('"')) {
        const auto close = text.indexOf(QLatin1Char('"'), cursor + 1);
        // Cursor and token stay as they are, the cursor on the opening quote, so a repeated call
        // fails again.
        if (close < 0)
            return -1;
        token = text.mid(cursor + 1, close - cursor - 1);
        cursor = close + 1;
        return 1;
    }
    qsizetype end = cursor;
    while (end < text.size() && text[end] != QLatin1Char(' ') && text[end] != QLatin1Char('\t'))
        ++end;
    token = text.mid(cursor, end - cursor);
    cursor = end;
    return 1;
}

namespace {
constexpr char16_t kEscaped[] = {u'\r', u'\n', u'"', u':', u',', u';'};
constexpr char16_t kRaise = 55;
}

QString EscapeString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'#') {
            out += QStringLiteral("#Z"); // '#' + 55 would be 'Z'
            continue;
        }
        bool special = false;
        for (const char16_t e : kEscaped)
            special = special || u == e;
        // For example ';' is 59 and becomes '#' and 114, which is 'r': "a;b" turns into "a#rb".
        // None of the raised characters is itself in the escaped set.
        if (special) {
            out += QLatin1Char('#');
            out += QChar(char16_t(u + kRaise));
        } else {
            out += c;
        }
    }
    return out;
}

QString UnescapeString(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('#')) {
            if (++i >= text.size())
                break; // a lone '#' at the end stands for nothing
            out += QChar(char16_t(text[i].unicode() - kRaise));
        } else {
            out += text[i];
        }
    }
    return out;
}

void EnsureTrailing(QString& text, const QString& suffix)
{
    if (!text.endsWith(suffix))
        text += suffix;
}

// Returns the number of digits written, always whole pairs. The zero is added only when there is
// room behind the last digit, so callers should go by the count.
int Bin2Hex(const unsigned char* bytes, int length, char* buffer, int bufferSize)
{
    static const char hex[] = "0123456789ABCDEF";
    for (int i = 0; i < length; ++i) {
        if (2 * i >= bufferSize - 1)
            return 2 * i;
        buffer[2 * i] = hex[bytes[i] >> 4];
        buffer[2 * i + 1] = hex[bytes[i] & 0x0F];
    }
    if (2 * length < bufferSize)
        buffer[2 * length] = '\0';
    return 2 * length;
}

int Hex2Bin(const char* hex, int textLength, unsigned char* buffer, int bufferSize)
{
    auto value = [](char c) {
        // 'A' is 65 and gives 10, 'F' gives 15. A lower-case 'a' gives 42, which is out of range
        // and ends the conversion.
        return c >= '0' && c <= '9' ? c - '0' : static_cast<unsigned char>(c) - 55;
    };
    int count = 0;
    // An odd last digit has no partner and is ignored.
    for (int i = 0; i + 1 < textLength; i += 2) {
        if (count >= bufferSize)
            return count;
        const int hi = value(hex[i]);
        const int lo = value(hex[i + 1]);
        if (hi < 0 || hi > 15 || lo < 0 || lo > 15)
            return count;
        buffer[count++] = static_cast<unsigned char>(hi * 16 + lo);
    }
    if (count < bufferSize)
        buffer[count] = 0;
    return count;
}

QString FingerprintMD5(const QString& text)
{
    if (text.isEmpty())
        return {};
    // The bytes are laid out by hand, so the fingerprint does not depend on the byte order of the
    // machine: "AB" is hashed as 41 00 42 00.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(text.size()) * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        bytes[2 * i] = static_cast<unsigned char>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(u >> 8);
    }
    CZqCrunch crunch;
    char out[33];
    if (crunch.Fingerprint_MD5(bytes.data(), bytes.size(), out, sizeof out) != 0) {
        AppMessageBox(QStringLiteral("FingerprintMD5: ") + QString::fromLatin1(crunch.GetErrorText()), MB_OK);
        return {};
    }
    return QString::fromLatin1(out, 32);
}
