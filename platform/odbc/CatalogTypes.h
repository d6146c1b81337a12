// Types in the catalogue: how a column stored in Firebird's system tables is
// reported (the same mapping as a described result column, with the declared
// precision and character length the system tables keep), and the result of
// SQLGetTypeInfo.
#pragma once

#include "platform/odbc/ResultTable.h"
#include "platform/odbc/TypeInfo.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <optional>
#include <string>

namespace zq::odbc {

// A column or parameter as RDB$FIELDS describes it.
struct StoredField {
    int fieldType = 0; // RDB$FIELD_TYPE
    int subType = 0;   // RDB$FIELD_SUB_TYPE
    int length = 0;    // RDB$FIELD_LENGTH, bytes
    int scale = 0;     // RDB$FIELD_SCALE
    int precision = 0; // RDB$FIELD_PRECISION, 0 when unknown
    int charLength = 0; // RDB$CHARACTER_LENGTH, 0 when unknown

    ColumnDesc desc() const;
};

// The type columns shared by SQLColumns, SQLSpecialColumns and
// SQLProcedureColumns.
struct ColumnTypeInfo {
    SQLSMALLINT dataType = 0;
    std::string typeName;
    std::optional<std::int64_t> columnSize;
    std::optional<std::int64_t> bufferLength;
    std::optional<std::int64_t> decimalDigits;
    std::optional<std::int64_t> radix;
    SQLSMALLINT sqlDataType = 0;
    std::optional<std::int64_t> datetimeSub;
    std::optional<std::int64_t> charOctetLength;
};

ColumnTypeInfo columnTypeInfo(const StoredField& field, bool odbc3);

// The rows of SQLGetTypeInfo for one SQL type (SQL_ALL_TYPES for every
// type the driver maps), ordered by DATA_TYPE; date and time types carry the
// numbers of the application's ODBC version.
ResultTable typeInfoTable(SQLSMALLINT dataType, bool odbc3);

} // namespace zq::odbc
