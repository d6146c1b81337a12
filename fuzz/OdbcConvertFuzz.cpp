// The driver's conversions of fetched values: any value of any Firebird type
// (numbers, dates, times, text, BLOB contents) converts to every C type or
// fails with an ODBC error; nothing overflows or reads past the value.
#include "FuzzCheck.h"

#include "platform/odbc/Convert.h"
#include "platform/odbc/Diagnostics.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using namespace zq::odbc;

constexpr short kTypes[] = {SQL_SHORT, SQL_LONG, SQL_INT64, fbtype::kFloat, fbtype::kDouble, SQL_D_FLOAT,
                            fbtype::kTimestamp, fbtype::kTypeDate, fbtype::kTypeTime, SQL_TEXT, SQL_VARYING,
                            SQL_BLOB, SQL_BOOLEAN};

constexpr SQLSMALLINT kCTypes[] = {SQL_C_SHORT, SQL_C_SSHORT, SQL_C_USHORT, SQL_C_LONG, SQL_C_SLONG, SQL_C_ULONG,
                                   SQL_C_SBIGINT, SQL_C_UBIGINT, SQL_C_TINYINT, SQL_C_STINYINT, SQL_C_UTINYINT,
                                   SQL_C_BIT, SQL_C_FLOAT, SQL_C_DOUBLE, SQL_C_TYPE_DATE, SQL_C_TYPE_TIME,
                                   SQL_C_TYPE_TIMESTAMP, SQL_C_DATE, SQL_C_TIME, SQL_C_TIMESTAMP, SQL_C_NUMERIC,
                                   SQL_C_GUID, SQL_C_CHAR, SQL_C_BINARY};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // Byte 0 picks the type, byte 1 the scale (Firebird's: 0 to -18), then
    // eight bytes of the value as the row buffer holds it; the rest is the
    // text or BLOB content.
    Cell cell;
    const short type = kTypes[data[0] % std::size(kTypes)];
    const bool binary = (data[0] / std::size(kTypes)) % 2 != 0;
    alignas(8) char value[8] = {};
    std::memcpy(value, data + 2, std::min<std::size_t>(size - 2, sizeof value));
    const std::string_view rest = size > 10 ? std::string_view(reinterpret_cast<const char*>(data) + 10, size - 10)
                                            : std::string_view();
    if (type == SQL_BLOB) {
        cell = bytesCell(rest, binary);
    } else {
        cell.type = type;
        cell.data = value;
        cell.bytes = rest;
    }
    if (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64)
        cell.scale = static_cast<short>(-(data[1] % 19));

    try {
        std::string text;
        appendText(cell, text);
    } catch (const OdbcError&) {
    }
    const std::string_view bytes = binaryOf(cell);
    ZQ_FUZZ_CHECK(bytes.size() <= std::max<std::size_t>(sizeof value, rest.size()));
    for (const SQLSMALLINT cType : kCTypes) {
        alignas(16) unsigned char dest[64];
        std::memset(dest, 0xA5, sizeof dest);
        try {
            const SQLLEN written = putFixed(cType, cell, dest);
            ZQ_FUZZ_CHECK(written >= 0 && written <= static_cast<SQLLEN>(sizeof dest));
            if (fixedCTypeSize(cType) > 0)
                ZQ_FUZZ_CHECK(written == fixedCTypeSize(cType));
        } catch (const OdbcError&) {
        }
    }

    // Day numbers as Firebird keeps them, whatever they are.
    ISC_DATE date;
    std::memcpy(&date, value, sizeof date);
    int year = 0, month = 0, day = 0;
    decodeDate(date, year, month, day);
    if (month >= 1 && month <= 12 && day >= 1 && day <= 31 && year > -5000000 && year < 5000000)
        ZQ_FUZZ_CHECK(encodeDate(year, month, day) == date);
    return 0;
}
