// The stored text encoding and the narrow and wide buffers.
#include "core/StoredText.h"

#include "core/AnsiCodePage.h"
#include "core/CAppLog.h"
#include "core/CException.h"

#include "platform/fbcreate/StoredTextPair.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <immintrin.h>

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

// Runs of at least this many code units (256 KB encoded, more than the
// caches keep for one reader) write their result around the caches: a plain
// store first reads every line of the block it overwrites, so a long text
// would cross the memory bus three times instead of twice.
constexpr qsizetype StreamFrom = qsizetype(1) << 17;

// The code units before `out` + 2 * n is aligned to `bytes` (for streaming
// stores); -1 when it never is (an odd address).
qsizetype UnitsToAlignment(const void* out, unsigned bytes)
{
    const auto address = reinterpret_cast<std::uintptr_t>(out);
    if (address & 1)
        return -1;
    return static_cast<qsizetype>(((bytes - (address & (bytes - 1))) & (bytes - 1)) / 2);
}

// EncodeWord and DecodeWord on a vector of units at once (eight in SSE2,
// sixteen in AVX2): written once with the compiler's vector types, inlined
// into the loop of each width and compiled for it there.
using Units8 = std::uint16_t __attribute__((vector_size(16)));
using Units16 = std::uint16_t __attribute__((vector_size(32)));

// The results go through references: no vector passes by value, so the
// helpers have no calling convention that depends on the width.
template <class V>
__attribute__((always_inline)) inline void EncodeUnitsAtOnce(const V& c, V& lossy, V& pairs)
{
    const V lowZero = V((c & 0xFF) == 0);
    const V highZero = V((c >> 8) == 0);
    const V swapped = (c >> 8) | (c << 8);
    const V highOnly = (c & 0xFF00) | 0xE0;
    const V lowOnly = (c << 8) | 0xE1;
    lossy |= ~lowZero & V((c >> 9) == 0x70);
    pairs = (lowZero & highOnly) | (~lowZero & ((highZero & lowOnly) | (~highZero & swapped)));
}

template <class V>
__attribute__((always_inline)) inline void DecodeUnitsAtOnce(const V& w, V& units)
{
    const V first = w & 0xFF;
    const V second = w >> 8;
    const V swapped = second | (w << 8);
    const V isE0 = V(first == 0xE0);
    const V isE1 = V(first == 0xE1);
    units = (isE0 & (w & 0xFF00)) | (~isE0 & ((isE1 & second) | (~isE1 & swapped)));
}

// A streaming store of a vector (a 16-byte aligned address for eight units,
// 32 for sixteen). The compiler's builtins, not the intrinsics: these are
// checked against the width of the loop they are inlined into.
template <class V>
__attribute__((always_inline)) inline void StreamStore(void* at, const V& v)
{
#if defined(__clang__)
    // Clang has no such builtins but a generic streaming store.
    __builtin_nontemporal_store(v, static_cast<V*>(at));
#else
    if constexpr (sizeof(V) == 32) {
        using Quads = long long __attribute__((vector_size(32)));
        __builtin_ia32_movntdq256(static_cast<Quads*>(at), Quads(v));
    } else {
        using Quads = long long __attribute__((vector_size(16)));
        __builtin_ia32_movntdq(static_cast<Quads*>(at), Quads(v));
    }
#endif
}

// The aligned middle of a long run, [from, to) code units, written with
// streaming stores; TRUE when one of them is lossy.
template <class V>
__attribute__((always_inline)) inline bool EncodeStreamed(const char16_t* text, qsizetype from, qsizetype to,
                                                          unsigned char* out)
{
    constexpr qsizetype units = sizeof(V) / 2;
    V lossy = {};
    for (qsizetype i = from; i < to; i += units) {
        V c, pairs;
        std::memcpy(&c, text + i, sizeof c);
        EncodeUnitsAtOnce(c, lossy, pairs);
        StreamStore(out + 2 * i, pairs);
    }
    _mm_sfence();
    for (qsizetype k = 0; k < units; ++k)
        if (lossy[k] != 0)
            return true;
    return false;
}

template <class V>
__attribute__((always_inline)) inline void DecodeStreamed(const unsigned char* in, qsizetype from, qsizetype to,
                                                          char16_t* out)
{
    for (qsizetype i = from; i < to; i += qsizetype(sizeof(V) / 2)) {
        V w, units;
        std::memcpy(&w, in + 2 * i, sizeof w);
        DecodeUnitsAtOnce(w, units);
        StreamStore(out + i, units);
    }
    _mm_sfence();
}

bool EncodeStreamedSse2(const char16_t* text, qsizetype from, qsizetype to, unsigned char* out)
{
    return EncodeStreamed<Units8>(text, from, to, out);
}

__attribute__((target("avx2"))) bool EncodeStreamedAvx2(const char16_t* text, qsizetype from, qsizetype to,
                                                         unsigned char* out)
{
    return EncodeStreamed<Units16>(text, from, to, out);
}

void DecodeStreamedSse2(const unsigned char* in, qsizetype from, qsizetype to, char16_t* out)
{
    DecodeStreamed<Units8>(in, from, to, out);
}

__attribute__((target("avx2"))) void DecodeStreamedAvx2(const unsigned char* in, qsizetype from, qsizetype to,
                                                         char16_t* out)
{
    DecodeStreamed<Units16>(in, from, to, out);
}

// Whether the processor has AVX2 (asked once).
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Encodes count code units; TRUE when one of them will not read back unchanged.
bool EncodeUnits(const char16_t* __restrict text, qsizetype count, unsigned char* __restrict out)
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

bool EncodeRun(const char16_t* __restrict text, qsizetype count, unsigned char* __restrict out)
{
    const bool wide = HasAvx2();
    const unsigned bytes = wide ? 32 : 16;
    const qsizetype head = UnitsToAlignment(out, bytes);
    if (count < StreamFrom || head < 0)
        return EncodeUnits(text, count, out);
    const qsizetype units = bytes / 2;
    const qsizetype end = head + (count - head) / units * units;
    bool lossy = EncodeUnits(text, head, out);
    lossy = (wide ? EncodeStreamedAvx2(text, head, end, out) : EncodeStreamedSse2(text, head, end, out)) || lossy;
    return EncodeUnits(text + end, count - end, out + 2 * end) || lossy;
}

void WarnLoss(const char* source)
{
    zq::RootLog().LogSource(QString::fromLatin1(source), LogLevel::Warning,
                            u"Text holds characters U+E001-U+E1FF that the stored text cannot keep");
}

void DecodeUnits(const unsigned char* __restrict in, qsizetype count, char16_t* __restrict out)
{
    for (qsizetype i = 0; i < count; ++i) {
        std::uint16_t w;
        std::memcpy(&w, in + 2 * i, 2);
        out[i] = DecodeWord(w);
    }
}

void DecodeRun(const unsigned char* __restrict in, qsizetype count, char16_t* __restrict out)
{
    const bool wide = HasAvx2();
    const unsigned bytes = wide ? 32 : 16;
    const qsizetype head = UnitsToAlignment(out, bytes);
    if (count < StreamFrom || head < 0) {
        DecodeUnits(in, count, out);
        return;
    }
    const qsizetype units = bytes / 2;
    const qsizetype end = head + (count - head) / units * units;
    DecodeUnits(in, head, out);
    if (wide)
        DecodeStreamedAvx2(in, head, end, out);
    else
        DecodeStreamedSse2(in, head, end, out);
    DecodeUnits(in + 2 * end, count - end, out + end);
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
