// Input parameter conversion (see ParamConvert.h).
#include "platform/odbc/ParamConvert.h"

#include "platform/odbc/Convert.h"
#include "platform/odbc/Diagnostics.h"

#include <cstdint>
#include <cstring>

namespace zq::odbc {
namespace {

[[noreturn]] void outOfRange() { throw OdbcError("22003", "Numeric value out of range"); }

// Copies the value out bytewise, because an application buffer need not be aligned for T, for
// example inside a packed row of parameters.
template <class T>
T load(const void* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Puts the raw bytes of a fixed-size value into storage, padded with zeros to 16, and returns only
// its description. The lowest bit of a Firebird type code marks it as nullable, so SQL_INT64, 580,
// becomes 581.
ParamValue fixed(std::string& storage, short type, short len, const void* value, short scale = 0)
{
    storage.assign(16, '\0');
    std::memcpy(storage.data(), value, static_cast<size_t>(len));
    ParamValue v;
    v.sqltype = static_cast<short>(type | 1);
    v.sqllen = len;
    v.sqlscale = scale;
    return v;
}

// Integers of every width are sent as 64-bit, except to a parameter described as boolean, where
// any non-zero value becomes 1: 5 is stored as the single byte 1.
ParamValue integer(std::string& storage, int64_t x, short describedType)
{
    if (describedType == SQL_BOOLEAN) {
        const char b = x != 0;
        return fixed(storage, SQL_BOOLEAN, 1, &b);
    }
    return fixed(storage, SQL_INT64, 8, &x);
}

ParamValue real(std::string& storage, double d) { return fixed(storage, fbtype::kDouble, 8, &d); }

// val holds the magnitude with its lowest byte first, and sign is 1 for positive. For 12.34 the
// bytes D2 04 give 1234; scale 2 becomes the Firebird scale -2, a power of ten.
ParamValue numeric(std::string& storage, const SQL_NUMERIC_STRUCT& num)
{
    uint64_t mag = 0;
    for (int k = 7; k >= 0; --k)
        mag = (mag << 8) | num.val[k];
    // Only eight bytes fit the 64-bit result, so anything set above them is out of range.
    for (int k = 8; k < SQL_MAX_NUMERIC_LEN; ++k)
        if (num.val[k])
            outOfRange();
    // The limit applies to the magnitude before the sign, so the lowest 64-bit value, whose
    // magnitude is one higher, is refused as well.
    if (mag > static_cast<uint64_t>(INT64_MAX))
        outOfRange();
    const int64_t x = num.sign ? static_cast<int64_t>(mag) : -static_cast<int64_t>(mag);
    return fixed(storage, SQL_INT64, 8, &x, static_cast<short>(-num.scale));
}

} // namespace

LengthKind classifyParamLength(SQLLEN length)
{
    if (length >= 0)
        return LengthKind::Length;
    if (length == SQL_NULL_DATA)
        return LengthKind::NullData;
    if (length == SQL_NTS)
        return LengthKind::NullTerminated;
    // A length announced in advance is encoded as -100 minus the length, so 500 bytes arrive as
    // -600. Values between the special codes and -100, such as -50, match nothing and throw.
    if (length == SQL_DATA_AT_EXEC || length <= SQL_LEN_DATA_AT_EXEC_OFFSET)
        return LengthKind::DataAtExec;
    throw OdbcError("HY090", "Invalid string or buffer length: " + std::to_string(length));
}

// For text and binary the result is a view in v.bytes; for other types the value is in storage.
// Char and binary views point into the application's buffer and wide text into storage, so both
// must outlive the result.
ParamValue convertParameter(SQLSMALLINT cType, const void* p, SQLLEN length, short describedType, TextCodec codec,
                            std::string& storage)
{
    const bool variable = cType == SQL_C_CHAR || cType == SQL_C_BINARY || cType == SQL_C_WCHAR;
    if (variable) {
        const LengthKind kind = classifyParamLength(length);
        // Nulls and data supplied during execution must be dealt with before this call. SQL_NTS is
        // refused for binary, where a zero byte is ordinary data.
        if (kind != LengthKind::Length && !(kind == LengthKind::NullTerminated && cType != SQL_C_BINARY))
            throw OdbcError("HY090", "Invalid string or buffer length: " + std::to_string(length));
        ParamValue v;
        v.isBytes = true;
        const char* bytes = static_cast<const char*>(p);
        switch (cType) {
        case SQL_C_CHAR:
            v.bytes = std::string_view(bytes, length == SQL_NTS ? std::strlen(bytes) : static_cast<size_t>(length));
            break;
        case SQL_C_BINARY:
            v.bytes = std::string_view(bytes, static_cast<size_t>(length));
            break;
        default: {
            const auto* w = static_cast<const SQLWCHAR*>(p);
            size_t units = 0;
            // Lengths are in bytes even for wide text: with a two-byte SQLWCHAR, 6 means three
            // units and 5 is an error.
            if (length == SQL_NTS)
                while (w[units])
                    ++units;
            else if (length % static_cast<SQLLEN>(sizeof(SQLWCHAR)) != 0)
                throw OdbcError("22018", "Invalid character value for cast: wide text of an odd number of bytes");
            else
                units = static_cast<size_t>(length) / sizeof(SQLWCHAR);
            storage = wideToBytes(w, units, codec);
            v.bytes = storage;
            break;
        }
        }
        return v;
    }
    switch (cType) {
    case SQL_C_SHORT:
    case SQL_C_SSHORT:
        return integer(storage, load<int16_t>(p), describedType);
    case SQL_C_USHORT:
        return integer(storage, load<uint16_t>(p), describedType);
    case SQL_C_LONG:
    case SQL_C_SLONG:
        return integer(storage, load<int32_t>(p), describedType);
    case SQL_C_ULONG:
        return integer(storage, load<uint32_t>(p), describedType);
    case SQL_C_SBIGINT:
        return integer(storage, load<int64_t>(p), describedType);
    case SQL_C_UBIGINT: {
        const auto u = load<uint64_t>(p);
        // Firebird's 64-bit integer is signed, so the upper half of the unsigned range has to be
        // refused or it would turn negative.
        if (u > static_cast<uint64_t>(INT64_MAX))
            outOfRange();
        return integer(storage, static_cast<int64_t>(u), describedType);
    }
    case SQL_C_TINYINT:
    case SQL_C_STINYINT:
        return integer(storage, load<int8_t>(p), describedType);
    case SQL_C_UTINYINT:
    case SQL_C_BIT:
        return integer(storage, load<uint8_t>(p), describedType);
    case SQL_C_FLOAT:
        return real(storage, load<float>(p));
    case SQL_C_DOUBLE:
        return real(storage, load<double>(p));
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_TIMESTAMP: {
        const ISC_TIMESTAMP t = encodeTimestamp(load<SQL_TIMESTAMP_STRUCT>(p));
        return fixed(storage, fbtype::kTimestamp, 8, &t);
    }
    case SQL_C_DATE:
    case SQL_C_TYPE_DATE: {
        const ISC_DATE d = encodeDateStruct(load<SQL_DATE_STRUCT>(p));
        return fixed(storage, fbtype::kTypeDate, 4, &d);
    }
    case SQL_C_TIME:
    case SQL_C_TYPE_TIME: {
        const ISC_TIME t = encodeTimeStruct(load<SQL_TIME_STRUCT>(p));
        return fixed(storage, fbtype::kTypeTime, 4, &t);
    }
    case SQL_C_NUMERIC:
        return numeric(storage, load<SQL_NUMERIC_STRUCT>(p));
    default:
        throw OdbcError("HY003", "Program type out of range");
    }
}

} // namespace zq::odbc
