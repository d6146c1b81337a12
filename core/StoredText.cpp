// The stored text encoding and the narrow and wide buffers.
#include "core/StoredText.h"

#include "core/AnsiCodePage.h"
#include "core/CAppLog.h"
#include "core/CException.h"

#include "platform/fbcreate/StoredTextPair.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

// Word-wise forms of the byte pairs (the first byte in the low half), written as
// selects on 16-bit lanes so that the compiler vectorises them.
inline std::uint16_t EncodeWord(std::uint16_t c)
{
    return zq::fb::storedTextPair(c);
}

inline std::uint16_t DecodeWord(std::uint16_t w)
{
    const std::uint16_t b0 = w & 0xFF;
    const std::uint16_t b1 = w >> 8;
    const std::uint16_t swapped = static_cast<std::uint16_t>((w >> 8) | (w << 8));
    return b0 == 0xE0 ? static_cast<std::uint16_t>(b1 << 8) : (b0 == 0xE1 ? b1 : swapped);
}

// The byte pairs are read and written with memcpy: the buffers come from
// anywhere (a column buffer, an offset into a larger block) and may sit on odd
// addresses, where a 16-bit access through a pointer is undefined. memcpy of
// two bytes is one unaligned load or store, and the loops still vectorise.
// The first byte is the low half: the platform is little-endian.
static_assert(std::endian::native == std::endian::little);

// Encodes count code units; TRUE when one of them will not read back unchanged.
bool EncodeRun(const char16_t* __restrict text, qsizetype count, unsigned char* __restrict out)
{
    unsigned lossy = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const std::uint16_t c = text[i];
        const std::uint16_t w = EncodeWord(c);
        std::memcpy(out + 2 * i, &w, 2);
        lossy |= static_cast<unsigned>(((c >> 9) == 0x70) & ((c & 0xFF) != 0));
    }
    return lossy != 0;
}

void WarnLoss(const char* source)
{
    zq::RootLog().LogSource(QString::fromLatin1(source), LogLevel::Warning,
                            u"Text holds characters U+E001-U+E1FF that the stored text cannot keep");
}

void DecodeRun(const unsigned char* __restrict in, qsizetype count, char16_t* __restrict out)
{
    for (qsizetype i = 0; i < count; ++i) {
        std::uint16_t w;
        std::memcpy(&w, in + 2 * i, 2);
        out[i] = DecodeWord(w);
    }
}

std::size_t Length16(const char16_t* text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

} // namespace

std::uint16_t EncodeDBChar(char16_t c)
{
    return EncodeWord(c);
}

char* EncodeDBText(const char16_t* text, char* buffer, int size)
{
    if (size <= 0 || !buffer)
        return nullptr;
    const qsizetype n = text ? static_cast<qsizetype>(Length16(text)) : 0;
    // Pairs that fit in front of the terminating zero.
    const qsizetype fit = size >= 2 ? (size - 1) / 2 : 0;
    const qsizetype count = n < fit ? n : fit;
    if (EncodeRun(text, count, reinterpret_cast<unsigned char*>(buffer)))
        WarnLoss("EncodeDBText");
    if (count < n)
        zq::RootLog().LogSource(QStringLiteral("EncodeDBText"), LogLevel::Warning, u"Text of %i characters cut to %i", static_cast<int>(n), static_cast<int>(count));
    buffer[2 * count] = '\0';
    return buffer;
}

void DecodeDBBytes(const char* bytes, qsizetype length, QString& text)
{
    // resize keeps the text's own storage when it is large enough.
    text.resize(length / 2);
    DecodeRun(reinterpret_cast<const unsigned char*>(bytes), length / 2, reinterpret_cast<char16_t*>(text.data()));
}

QString DecodeDBBytes(const char* bytes, qsizetype length)
{
    QString text;
    DecodeDBBytes(bytes, length, text);
    return text;
}

QString& DecodeDBText(const char* bytes, QString& text)
{
    if (!bytes) {
        text.clear();
        return text;
    }
    DecodeDBBytes(bytes, static_cast<qsizetype>(std::strlen(bytes)), text);
    return text;
}

bool IsDBTextLossy(char16_t c)
{
    const unsigned hi = c >> 8;
    return (hi == 0xE0 || hi == 0xE1) && (c & 0xFF) != 0;
}

bool HasDBTextLoss(QStringView text)
{
    for (const QChar c : text)
        if (IsDBTextLossy(c.unicode()))
            return true;
    return false;
}

bool IsDBTextColumn(const CODBCFieldInfo& info)
{
    const bool textType = info.m_nSQLType == SQL_CHAR_TYPE || info.m_nSQLType == SQL_VARCHAR_TYPE
        || info.m_nSQLType == SQL_LONGVARCHAR_TYPE;
    return textType && (info.m_nPrecision == 250 || info.m_nPrecision == 2050 || info.m_nPrecision == 20050);
}

CNarrowBuffer::CNarrowBuffer(const QString& text) { FromWide(text); }
CNarrowBuffer::CNarrowBuffer(const char16_t* text, int count) { FromWide(text, count); }

CNarrowBuffer::CNarrowBuffer(const CNarrowBuffer& other)
{
    *this = other;
}

CNarrowBuffer& CNarrowBuffer::operator=(const CNarrowBuffer& other)
{
    if (this == &other)
        return *this;
    if (!other.data) {
        Free();
        return *this;
    }
    Reserve(other.length + 1);
    std::memcpy(data, other.data, static_cast<std::size_t>(other.length));
    length = other.length;
    data[length] = '\0';
    return *this;
}

CNarrowBuffer::~CNarrowBuffer() { Free(); }

void CNarrowBuffer::Free()
{
    std::free(data);
    data = nullptr;
    length = 0;
    m_capacity = 0;
}

void CNarrowBuffer::Reserve(int bytes)
{
    if (bytes <= m_capacity)
        return;
    const int size = bytes < 16 ? 16 : bytes;
    void* grown = std::realloc(data, static_cast<std::size_t>(size));
    if (!grown)
        throw CMemoryException();
    data = static_cast<char*>(grown);
    m_capacity = size;
}

CNarrowBuffer& CNarrowBuffer::FromWide(const char16_t* text, int count)
{
    const qsizetype n = !text ? 0 : count < 0 ? static_cast<qsizetype>(Length16(text)) : count;
    const QByteArray bytes = WideToAnsi(QStringView(text, n));
    Reserve(static_cast<int>(bytes.size()) + 1);
    std::memcpy(data, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    length = static_cast<int>(bytes.size());
    data[length] = '\0';
    return *this;
}

CNarrowBuffer& CNarrowBuffer::FromWide(const QString& text)
{
    return FromWide(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int>(text.size()));
}

bool CNarrowBuffer::EncodeText(const char16_t* text, int count)
{
    const qsizetype n = !text ? 0 : count < 0 ? static_cast<qsizetype>(Length16(text)) : count;
    Reserve(static_cast<int>(2 * n + 1));
    if (EncodeRun(text, n, reinterpret_cast<unsigned char*>(data)))
        WarnLoss("CNarrowBuffer::EncodeText");
    length = static_cast<int>(2 * n);
    data[length] = '\0';
    return true;
}

bool CNarrowBuffer::EncodeText(const QString& text)
{
    return EncodeText(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int>(text.size()));
}

CWideBuffer::CWideBuffer(const char* text, int count) { FromNarrow(text, count); }

CWideBuffer::~CWideBuffer()
{
    std::free(data);
    data = nullptr;
    length = 0;
}

void CWideBuffer::Reserve(int bytes)
{
    if (bytes <= m_capacityBytes)
        return;
    const int size = bytes <= 16 ? 32 : bytes;
    void* grown = std::realloc(data, static_cast<std::size_t>(size));
    if (!grown)
        throw CMemoryException();
    data = static_cast<char16_t*>(grown);
    m_capacityBytes = size;
}

CWideBuffer& CWideBuffer::FromNarrow(const char* text, int count)
{
    const qsizetype n = !text ? 0 : count < 0 ? static_cast<qsizetype>(std::strlen(text)) : count;
    const QString wide = AnsiToWide(QByteArrayView(text, n));
    Reserve(static_cast<int>(2 * wide.size() + 2));
    std::memcpy(data, wide.utf16(), static_cast<std::size_t>(wide.size()) * 2);
    length = static_cast<int>(wide.size());
    data[length] = u'\0';
    return *this;
}

QString WideToCString(const char16_t* text, int)
{
    return text ? QString::fromUtf16(text) : QString();
}
