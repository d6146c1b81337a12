// How a Firebird column or parameter is reported through ODBC: SQL type,
// column size, decimal digits, display size and type name.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include "platform/odbc/FbApi.h"

#include <string>

namespace zq::odbc {

// A text BLOB is reported as SQL_LONGVARCHAR of this size: large enough for
// notes, small enough for rowset buffers of size + 4 bytes per row.
constexpr SQLULEN kTextBlobColumnSize = 65535;
constexpr SQLULEN kBinaryBlobColumnSize = 2147483647;

struct ColumnDesc {
    short fbType = 0;    // sqltype without the nullable bit
    short fbSubType = 0; // blob subtype, numeric/decimal flag or character set
    short fbScale = 0;
    short fbLength = 0;
    bool nullable = true;
    std::string name;    // alias (label)
    std::string baseName;
    std::string table;
    std::string owner;

    // SQL type; date and time types use the ODBC 3 codes unless odbc3 is false.
    SQLSMALLINT sqlType(bool odbc3 = true) const;
    // The verbose type of ODBC 3 descriptors (SQL_DATETIME for dates).
    SQLSMALLINT verboseType() const;
    SQLSMALLINT datetimeSubcode() const;
    SQLULEN columnSize() const;
    SQLSMALLINT decimalDigits() const;
    SQLLEN displaySize() const;
    SQLLEN octetLength() const;
    const char* typeName() const;
    bool isBlob() const { return fbType == SQL_BLOB; }
    bool isTextBlob() const { return fbType == SQL_BLOB && fbSubType == 1; }
    bool isCharacter() const { return fbType == SQL_TEXT || fbType == SQL_VARYING || isTextBlob(); }
    bool isUnsigned() const { return false; }
    bool isSearchable() const { return !isBlob(); }
};

ColumnDesc describeVar(const XSQLVAR& var);

// The two numbering schemes of date and time types, folded to ODBC 3.
SQLSMALLINT normaliseDateType(SQLSMALLINT type);

} // namespace zq::odbc
