// Wide text (SQL_C_WCHAR, UTF-16) and the bytes of the connection's
// character set. UTF8 and UNICODE_FSS connections carry every character as
// UTF-8; every other character set passes single bytes, so only the
// characters U+0000..U+00FF can travel and anything else is refused with
// 22018 instead of being replaced.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace zq::odbc {

enum class TextCodec { SingleByte, Utf8 };

// The codec of a connection character set name (any case).
TextCodec codecForCharset(const std::string& charset);

// Converts UTF-16 text given piece by piece (pieces may split a character
// or a surrogate pair) into the connection's bytes. Throws OdbcError 22018
// for a character the connection cannot carry or a broken surrogate pair.
class WideToBytes {
public:
    explicit WideToBytes(TextCodec codec) : m_codec(codec) {}
    // `bytes` are UTF-16 code units in the machine's byte order.
    void append(const char* bytes, std::size_t size, std::string& out);
    // Throws 22018 when a piece ended in the middle of a character.
    void finish() const;

private:
    void unit(char16_t u, std::string& out);

    TextCodec m_codec;
    char m_oddByte = 0;
    bool m_haveOddByte = false;
    char16_t m_highSurrogate = 0;
};

// Whole text at once (a null-terminated length is resolved by the caller).
std::string wideToBytes(const SQLWCHAR* text, std::size_t units, TextCodec codec);

// The connection's bytes as UTF-16. Invalid UTF-8 sequences read as their
// single bytes (U+0080..U+00FF) so that nothing is dropped.
std::u16string bytesToWide(std::string_view bytes, TextCodec codec);

} // namespace zq::odbc
