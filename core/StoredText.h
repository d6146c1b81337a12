// The stored text encoding of the text columns sized 250, 2050 and 20050: every
// UTF-16 code unit as two non-zero bytes (E0 hi when the low byte is 0, E1 lo
// when the high byte is 0, else hi lo). Also the narrow and wide buffers that
// carry texts across the narrow database interface.
#pragma once

#include "core/CODBCFieldInfo.h"

#include <QString>

#include <cstdint>

// The byte pair of c as a 16-bit value, first byte in the low half.
std::uint16_t EncodeDBChar(char16_t c);
// Encodes up to the zero of text into buffer (size bytes), always zero-terminated
// within size; null (nothing written) when size <= 0.
char* EncodeDBText(const char16_t* text, char* buffer, int size);
// Decodes the bytes up to the first zero (an odd last byte is ignored).
QString& DecodeDBText(const char* bytes, QString& text);
// Decodes exactly length bytes (an odd last byte is ignored).
QString DecodeDBBytes(const char* bytes, qsizetype length);
// The same into text, reusing its storage.
void DecodeDBBytes(const char* bytes, qsizetype length, QString& text);

// Code units that do not read back unchanged (U+E001..U+E0FF, U+E101..U+E1FF).
bool IsDBTextLossy(char16_t c);
bool HasDBTextLoss(QStringView text);

bool IsDBTextColumn(const CODBCFieldInfo& info);

inline constexpr short SQL_CHAR_TYPE = 1;
inline constexpr short SQL_VARCHAR_TYPE = 12;
inline constexpr short SQL_LONGVARCHAR_TYPE = -1;

class CNarrowBuffer
{
public:
    CNarrowBuffer() = default;
    explicit CNarrowBuffer(const QString& text);
    CNarrowBuffer(const char16_t* text, int count);
    CNarrowBuffer(const CNarrowBuffer& other);
    CNarrowBuffer& operator=(const CNarrowBuffer& other);
    ~CNarrowBuffer();

    void Reserve(int bytes);
    // The text in the ANSI code page.
    CNarrowBuffer& FromWide(const char16_t* text, int count = -1);
    CNarrowBuffer& FromWide(const QString& text);
    // The text in the stored text encoding.
    bool EncodeText(const char16_t* text, int count = -1);
    bool EncodeText(const QString& text);

    char* data = nullptr;
    int length = 0;

private:
    void Free();
    int m_capacity = 0;
};

class CWideBuffer
{
public:
    CWideBuffer() = default;
    CWideBuffer(const char* text, int count = -1);
    CWideBuffer(const CWideBuffer&) = delete;
    CWideBuffer& operator=(const CWideBuffer&) = delete;
    ~CWideBuffer();

    void Reserve(int bytes);
    CWideBuffer& FromNarrow(const char* text, int count = -1);
    QString ToString() const { return data ? QString::fromUtf16(data, length) : QString(); }

    char16_t* data = nullptr;
    int length = 0;

private:
    int m_capacityBytes = 0;
};

QString WideToCString(const char16_t* text, int unusedLength = -1);
