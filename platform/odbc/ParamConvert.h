// Conversion of one input parameter from the application's C type to the
// form Firebird receives: bytes (text and binary, inline or into a BLOB) or
// a fixed value of the nearest Firebird type, which the server converts to
// the parameter's own type. Pure functions of their arguments: nothing here
// touches a connection.
#pragma once

#include "platform/odbc/FbApi.h"
#include "platform/odbc/TextCodec.h"

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>

namespace zq::odbc {

// How a parameter's length/indicator value reads.
enum class LengthKind { Length, NullData, NullTerminated, DataAtExec };

// Classifies a length/indicator before anything is read: 0 or more is a
// length, SQL_NULL_DATA, SQL_NTS, SQL_DATA_AT_EXEC and SQL_LEN_DATA_AT_EXEC(n)
// are what ODBC defines; every other negative value (SQL_NO_TOTAL,
// SQL_DEFAULT_PARAM, SQL_COLUMN_IGNORE, ...) throws HY090.
LengthKind classifyParamLength(SQLLEN length);

struct ParamValue {
    // Text or binary: the bytes (in the application's buffer or in the
    // caller's storage); they go inline or into a BLOB.
    bool isBytes = false;
    std::string_view bytes;
    // Otherwise a fixed value held in the caller's storage.
    short sqltype = 0; // Firebird type, nullable bit set
    short sqllen = 0;
    short sqlscale = 0;
};

// Converts one non-NULL value. `length` is the byte length of character and
// binary data (SQL_NTS for zero-terminated SQL_C_CHAR/SQL_C_WCHAR) and is
// ignored for fixed-size types, whose `data` must hold the whole C value.
// `describedType` is the parameter's Firebird type without the nullable bit
// (a BOOLEAN parameter takes integers as booleans). `storage` keeps
// converted bytes and fixed values alive. Throws OdbcError: HY003 unknown C
// type, HY090 bad length, 22003 out of range, 22007/22008 impossible dates,
// 22018 characters the connection cannot carry.
ParamValue convertParameter(SQLSMALLINT cType, const void* data, SQLLEN length, short describedType,
                            TextCodec codec, std::string& storage);

} // namespace zq::odbc
