// Type reporting of Firebird columns.
#include "platform/odbc/TypeInfo.h"

namespace zq::odbc {

// Copies what Firebird says about a column into a ColumnDesc and derives the ODBC answers from it
// on demand. sqlType is the centre: size, digits, display size and octet length switch on its
// result and not on the Firebird type, so a change to its mapping moves them too. verboseType and
// datetimeSubcode belong together, as a date type is SQL_DATETIME plus a subcode.
ColumnDesc describeVar(const XSQLVAR& var)
{
    ColumnDesc d;
    d.fbType = static_cast<short>(var.sqltype & ~1);
    d.nullable = (var.sqltype & 1) != 0;
    d.fbSubType = var.sqlsubtype;
    d.fbScale = var.sqlscale;
    d.fbLength = var.sqllen;
    d.name.assign(var.aliasname, static_cast<size_t>(var.aliasname_length));
    d.baseName.assign(var.sqlname, static_cast<size_t>(var.sqlname_length));
    d.table.assign(var.relname, static_cast<size_t>(var.relname_length));
    d.owner.assign(var.ownname, static_cast<size_t>(var.ownname_length));
    if (d.name.empty())
        d.name = d.baseName;
    return d;
}

// Codes that are already ODBC 3, and types other than dates, pass through unchanged, so folding
// twice does no harm.
SQLSMALLINT normaliseDateType(SQLSMALLINT type)
{
    switch (type) {
    case SQL_DATE:
        return SQL_TYPE_DATE;
    case SQL_TIME:
        return SQL_TYPE_TIME;
    case SQL_TIMESTAMP:
        return SQL_TYPE_TIMESTAMP;
    default:
        return type;
    }
}

SQLSMALLINT ColumnDesc::sqlType(bool odbc3) const
{
    // An integer type holds a NUMERIC or DECIMAL when it has a scale or one of these subtypes.
    // SQL_LONG with scale -2 and subtype 0 becomes SQL_NUMERIC; with subtype 1 and scale 0 it does
    // too. Only exact uses this, because for text the subtype is a character set.
    const bool scaled = fbScale < 0 || fbSubType == 1 || fbSubType == 2;
    auto exact = [&](SQLSMALLINT plain) -> SQLSMALLINT {
        if (!scaled)
            return plain;
        return fbSubType == 2 ? SQL_DECIMAL : SQL_NUMERIC;
    };
    switch (fbType) {
    case SQL_TEXT:
        return SQL_CHAR;
    case SQL_VARYING:
        return SQL_VARCHAR;
    case SQL_SHORT:
        return exact(SQL_SMALLINT);
    case SQL_LONG:
        return exact(SQL_INTEGER);
    case SQL_INT64:
        return exact(SQL_BIGINT);
    case fbtype::kFloat:
        return SQL_REAL;
    case fbtype::kDouble:
    case SQL_D_FLOAT:
        return SQL_DOUBLE;
    case fbtype::kTimestamp:
        return odbc3 ? SQL_TYPE_TIMESTAMP : SQL_TIMESTAMP;
    case fbtype::kTypeDate:
        return odbc3 ? SQL_TYPE_DATE : SQL_DATE;
    case fbtype::kTypeTime:
        return odbc3 ? SQL_TYPE_TIME : SQL_TIME;
    case SQL_BLOB:
        return fbSubType == 1 ? SQL_LONGVARCHAR : SQL_LONGVARBINARY;
    case SQL_BOOLEAN:
        return SQL_BIT;
    // A type without a case is handed out as long binary, and columnSize then gives it the binary
    // BLOB size.
    default:
        return SQL_LONGVARBINARY;
    }
}

SQLSMALLINT ColumnDesc::verboseType() const
{
    switch (fbType) {
    case fbtype::kTimestamp:
    case fbtype::kTypeDate:
    case fbtype::kTypeTime:
        return SQL_DATETIME;
    default:
        return sqlType(true);
    }
}

SQLSMALLINT ColumnDesc::datetimeSubcode() const
{
    switch (fbType) {
    case fbtype::kTimestamp:
        return SQL_CODE_TIMESTAMP;
    case fbtype::kTypeDate:
        return SQL_CODE_DATE;
    case fbtype::kTypeTime:
        return SQL_CODE_TIME;
    default:
        return 0;
    }
}

SQLULEN ColumnDesc::columnSize() const
{
    // Called without an argument, sqlType answers with ODBC 3 codes, so the older date codes need
    // no case here.
    switch (sqlType()) {
    case SQL_CHAR:
    case SQL_VARCHAR:
        return static_cast<SQLULEN>(fbLength);
    case SQL_SMALLINT:
        return 5;
    case SQL_INTEGER:
        return 10;
    case SQL_BIGINT:
        return 19;
    // Digits that fit whatever their value: a short ends at 32767, so it holds each 4-digit number
    // but not each 5-digit one.
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        // Firebird keeps no declared precision: report what the storage holds.
        return fbType == SQL_SHORT ? 4 : fbType == SQL_LONG ? 9 : 18;
    case SQL_REAL:
        return 7;
    case SQL_DOUBLE:
        return 15;
    // The length of "yyyy-mm-dd hh:mm:ss.ffff": 10 + 1 + 8 + 1 + 4 = 24. The time alone is 8 + 1 +
    // 4 = 13.
    case SQL_TYPE_TIMESTAMP:
        return 24;
    case SQL_TYPE_DATE:
        return 10;
    case SQL_TYPE_TIME:
        return 13;
    case SQL_BIT:
        return 1;
    case SQL_LONGVARCHAR:
        return kTextBlobColumnSize;
    default:
        return kBinaryBlobColumnSize;
    }
}

SQLSMALLINT ColumnDesc::decimalDigits() const
{
    switch (sqlType()) {
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        // Firebird's scale is a power of ten: -2 means two decimal digits.
        return static_cast<SQLSMALLINT>(-fbScale);
    case SQL_TYPE_TIMESTAMP:
    case SQL_TYPE_TIME:
        // Firebird counts time in ten-thousandths of a second, hence four digits.
        return 4;
    default:
        return 0;
    }
}

SQLLEN ColumnDesc::displaySize() const
{
    switch (sqlType()) {
    // One more than the digits in columnSize, for the minus sign.
    case SQL_SMALLINT:
        return 6;
    case SQL_INTEGER:
        return 11;
    case SQL_BIGINT:
        return 20;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        // Room for a sign and a decimal point: 18 digits take 20 characters.
        return static_cast<SQLLEN>(columnSize()) + 2;
    case SQL_REAL:
        return 14;
    case SQL_DOUBLE:
        return 24;
    case SQL_LONGVARBINARY:
        return static_cast<SQLLEN>(kBinaryBlobColumnSize);
    default:
        return static_cast<SQLLEN>(columnSize());
    }
}

SQLLEN ColumnDesc::octetLength() const
{
    switch (sqlType()) {
    case SQL_SMALLINT:
        return 2;
    case SQL_INTEGER:
    case SQL_REAL:
        return 4;
    case SQL_BIGINT:
    case SQL_DOUBLE:
        return 8;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return static_cast<SQLLEN>(columnSize()) + 2;
    // Sizes of the ODBC C structures: six 2-byte fields and a 4-byte fraction make 16, three
    // 2-byte fields make 6.
    case SQL_TYPE_TIMESTAMP:
        return 16;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return 6;
    case SQL_BIT:
        return 1;
    default:
        return static_cast<SQLLEN>(columnSize());
    }
}

const char* ColumnDesc::typeName() const
{
    switch (fbType) {
    case SQL_TEXT:
        return "CHAR";
    case SQL_VARYING:
        return "VARCHAR";
    case SQL_SHORT:
        // sqlType decides whether the column is a plain integer, so name and code cannot disagree;
        // only then does the subtype choose between DECIMAL and NUMERIC.
        return sqlType() == SQL_SMALLINT ? "SMALLINT" : fbSubType == 2 ? "DECIMAL" : "NUMERIC";
    case SQL_LONG:
        return sqlType() == SQL_INTEGER ? "INTEGER" : fbSubType == 2 ? "DECIMAL" : "NUMERIC";
    case SQL_INT64:
        return sqlType() == SQL_BIGINT ? "BIGINT" : fbSubType == 2 ? "DECIMAL" : "NUMERIC";
    case fbtype::kFloat:
        return "FLOAT";
    case fbtype::kDouble:
    case SQL_D_FLOAT:
        return "DOUBLE PRECISION";
    case fbtype::kTimestamp:
        return "TIMESTAMP";
    case fbtype::kTypeDate:
        return "DATE";
    case fbtype::kTypeTime:
        return "TIME";
    case SQL_BLOB:
        return fbSubType == 1 ? "BLOB SUB_TYPE TEXT" : "BLOB";
    case SQL_BOOLEAN:
        return "BOOLEAN";
    default:
        return "UNKNOWN";
    }
}

} // namespace zq::odbc
