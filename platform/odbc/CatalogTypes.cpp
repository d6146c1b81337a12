// Catalogue types and SQLGetTypeInfo (see CatalogTypes.h).
#include "platform/odbc/CatalogTypes.h"

#include "platform/odbc/FbApi.h"
#include "platform/odbc/ResultValues.h"

#include <algorithm>

namespace zq::odbc {
namespace {

// RDB$FIELD_TYPE codes and the XSQLVAR type of each.
short describedType(int fieldType)
{
    // Codes without a case of their own are reported as SQL_BLOB instead of failing, so a newly
    // supported type needs its own case here to get a sensible description.
    switch (fieldType) {
    case 7:
        return SQL_SHORT;
    case 8:
        return SQL_LONG;
    case 10:
        return fbtype::kFloat;
    case 11:
        return SQL_D_FLOAT;
    case 12:
        return fbtype::kTypeDate;
    case 13:
        return fbtype::kTypeTime;
    case 14:
        return SQL_TEXT;
    case 16:
        return SQL_INT64;
    case 23:
        return SQL_BOOLEAN;
    case 27:
        return fbtype::kDouble;
    case 35:
        return fbtype::kTimestamp;
    case 37:
    case 40:
        return SQL_VARYING;
    default:
        return SQL_BLOB; // 261 and the rare array and quad types
    }
}

using Opt = std::optional<std::int64_t>;

// One row of the SQLGetTypeInfo result before it is fitted to the application's ODBC version. An
// empty Opt or a null pointer marks a column that does not apply to the type.
struct TypeRow {
    const char* name;
    // Kept in ODBC 3 numbering because both the filter and the conversion in typeInfoTable() start
    // from it.
    SQLSMALLINT type; // ODBC 3 number
    Opt size;
    const char* prefix;
    const char* suffix;
    const char* createParams;
    SQLSMALLINT caseSensitive;
    SQLSMALLINT searchable;
    Opt isUnsigned;
    Opt autoUnique;
    Opt minScale;
    Opt maxScale;
    Opt datetimeSub;
    // Tells how size is counted: 10 for decimal digits, 2 for bits. FLOAT therefore has size 24
    // and DOUBLE PRECISION 53, the same figures columnTypeInfo() gives for columns.
    Opt radix;
};

constexpr auto none = std::nullopt;

// Every type the driver maps, in DATA_TYPE order (ODBC 3 numbers).
const TypeRow kTypes[] = {
    {"BOOLEAN", SQL_BIT, 1, nullptr, nullptr, nullptr, SQL_FALSE, SQL_PRED_BASIC, none, none, none, none, none, none},
    {"BIGINT", SQL_BIGINT, 19, nullptr, nullptr, nullptr, SQL_FALSE, SQL_PRED_BASIC, SQL_FALSE, SQL_FALSE, 0, 0, none, 10},
    {"BLOB", SQL_LONGVARBINARY, 2147483647, nullptr, nullptr, nullptr, SQL_FALSE, SQL_PRED_NONE, none, none, none,
     none, none, none},
    {"BLOB SUB_TYPE TEXT", SQL_LONGVARCHAR, 2147483647, "'", "'", nullptr, SQL_TRUE, SQL_PRED_CHAR, none, none, none,
     none, none, none},
    {"CHAR", SQL_CHAR, 32767, "'", "'", "length", SQL_TRUE, SQL_SEARCHABLE, none, none, none, none, none, none},
    {"NUMERIC", SQL_NUMERIC, 18, nullptr, nullptr, "precision,scale", SQL_FALSE, SQL_PRED_BASIC, SQL_FALSE, SQL_FALSE,
     0, 18, none, 10},
    {"DECIMAL", SQL_DECIMAL, 18, nullptr, nullptr, "precision,scale", SQL_FALSE, SQL_PRED_BASIC, SQL_FALSE, SQL_FALSE,
     0, 18, none, 10},
    {"INTEGER", SQL_INTEGER, 10, nullptr, nullptr, nullptr, SQL_FALSE, SQL_PRED_BASIC, SQL_FALSE, SQL_FALSE, 0, 0, none,
     10},
    {"SMALLINT", SQL_SMALLINT, 5, nullptr, nullptr, nullptr, SQL_FALSE, SQL_PRED_BASIC, SQL_FALSE, SQL_FALSE, 0, 0,
     none, 10},
    {"FLOAT", SQL_REAL, 24, nullptr, nullptr, nullptr, SQL_FALSE, SQL_PRED_BASIC, SQL_FALSE, SQL_FALSE, none, none,
     none, 2},
    {"DOUBLE PRECISION", SQL_DOUBLE, 53, nullptr, nullptr, nullptr, SQL_FALSE, SQL_PRED_BASIC, SQL_FALSE, SQL_FALSE,
     none, none, none, 2},
    {"VARCHAR", SQL_VARCHAR, 32765, "'", "'", "max length", SQL_TRUE, SQL_SEARCHABLE, none, none, none, none, none,
     none},
    {"DATE", SQL_TYPE_DATE, 10, "'", "'", nullptr, SQL_FALSE, SQL_PRED_BASIC, none, none, none, none, SQL_CODE_DATE,
     none},
    {"TIME", SQL_TYPE_TIME, 13, "'", "'", nullptr, SQL_FALSE, SQL_PRED_BASIC, none, none, 4, 4, SQL_CODE_TIME, none},
    {"TIMESTAMP", SQL_TYPE_TIMESTAMP, 24, "'", "'", nullptr, SQL_FALSE, SQL_PRED_BASIC, none, none, 4, 4,
     SQL_CODE_TIMESTAMP, none},
};

// Only the three date and time types were renumbered between ODBC 2 and 3: 91, 92 and 93 become 9,
// 10 and 11. Other numbers pass through.
SQLSMALLINT odbc2Type(SQLSMALLINT type)
{
    switch (type) {
    case SQL_TYPE_DATE:
        return SQL_DATE;
    case SQL_TYPE_TIME:
        return SQL_TIME;
    case SQL_TYPE_TIMESTAMP:
        return SQL_TIMESTAMP;
    default:
        return type;
    }
}


} // namespace

// Builds the description a result column of this type would have, so that both are mapped by the
// same ColumnDesc code. Precision and character length are not passed on; columnTypeInfo() takes
// them from the field itself.
ColumnDesc StoredField::desc() const
{
    ColumnDesc d;
    d.fbType = describedType(fieldType);
    d.fbSubType = static_cast<short>(subType);
    d.fbScale = static_cast<short>(scale);
    d.fbLength = static_cast<short>(length);
    return d;
}

ColumnTypeInfo columnTypeInfo(const StoredField& field, bool odbc3)
{
    const ColumnDesc d = field.desc();
    ColumnTypeInfo t;
    t.dataType = d.sqlType(odbc3);
    t.typeName = d.typeName();
    // In ODBC 3 the verbose type goes with datetimeSub to identify a date or time type; for ODBC 2
    // the concise number is repeated.
    t.sqlDataType = odbc3 ? d.verboseType() : t.dataType;
    // A subcode of zero means the type is no date or time type, and datetimeSub then stays empty.
    if (const SQLSMALLINT sub = d.datetimeSubcode())
        t.datetimeSub = sub;
    // The switch does not use t.dataType, because its labels are ODBC 3 numbers and t.dataType
    // follows the application's version.
    switch (d.sqlType()) {
    case SQL_CHAR:
    case SQL_VARCHAR:
        // Size counts characters while the other two count bytes. A VARCHAR(10) with four bytes
        // per character has charLength 10 and length 40, giving size 10 and buffer and octet
        // length 40. With no character length known, the byte length stands in.
        t.columnSize = field.charLength > 0 ? field.charLength : field.length;
        t.bufferLength = field.length;
        t.charOctetLength = field.length;
        break;
    case SQL_LONGVARCHAR:
    case SQL_LONGVARBINARY:
        t.columnSize = static_cast<std::int64_t>(d.columnSize());
        t.bufferLength = t.columnSize;
        t.charOctetLength = t.columnSize;
        break;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        // The declared precision the system tables keep.
        t.columnSize = field.precision > 0 ? field.precision : static_cast<std::int64_t>(d.columnSize());
        // Two more than the digits, for the sign and the decimal point: a NUMERIC(9,2) has size 9
        // and needs 11 characters.
        t.bufferLength = *t.columnSize + 2;
        // Firebird stores the scale as a negative power of ten, so a scale of -2 is reported as 2
        // decimal digits.
        t.decimalDigits = -field.scale;
        t.radix = 10;
        break;
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        t.columnSize = static_cast<std::int64_t>(d.columnSize());
        t.bufferLength = d.octetLength();
        // Integers report 0 digits, not an empty value, since a scale does apply to them.
        t.decimalDigits = 0;
        t.radix = 10;
        break;
    case SQL_REAL:
    case SQL_DOUBLE:
        // Approximate types: the size in bits with radix 2.
        t.columnSize = d.sqlType() == SQL_REAL ? 24 : 53;
        t.bufferLength = d.octetLength();
        t.radix = 2;
        break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TYPE_TIME:
        t.columnSize = static_cast<std::int64_t>(d.columnSize());
        t.bufferLength = d.octetLength();
        t.decimalDigits = d.decimalDigits();
        break;
    default:
        t.columnSize = static_cast<std::int64_t>(d.columnSize());
        t.bufferLength = d.octetLength();
        break;
    }
    return t;
}

// Filters kTypes by the requested type and writes the matches under the numbers of the
// application's version. A type that is not in kTypes gives an empty table, not an error.
ResultTable typeInfoTable(SQLSMALLINT dataType, bool odbc3)
{
    ResultTable table({ResultTable::text("TYPE_NAME", 128, false), ResultTable::small("DATA_TYPE", false),
                       ResultTable::integer("COLUMN_SIZE"), ResultTable::text("LITERAL_PREFIX"),
                       ResultTable::text("LITERAL_SUFFIX"), ResultTable::text("CREATE_PARAMS"),
                       ResultTable::small("NULLABLE", false), ResultTable::small("CASE_SENSITIVE", false),
                       ResultTable::small("SEARCHABLE", false), ResultTable::small("UNSIGNED_ATTRIBUTE"),
                       ResultTable::small("FIXED_PREC_SCALE", false), ResultTable::small("AUTO_UNIQUE_VALUE"),
                       ResultTable::text("LOCAL_TYPE_NAME"), ResultTable::small("MINIMUM_SCALE"),
                       ResultTable::small("MAXIMUM_SCALE"), ResultTable::small("SQL_DATA_TYPE", false),
                       ResultTable::small("SQL_DATETIME_SUB"), ResultTable::integer("NUM_PREC_RADIX"),
                       ResultTable::small("INTERVAL_PRECISION")});
    // kTypes holds ODBC 3 numbers, so the requested type is normalised before it is compared; the
    // SQL_ALL_TYPES test looks at the argument as given.
    const SQLSMALLINT wanted = normaliseDateType(dataType);
    for (const TypeRow& r : kTypes) {
        if (dataType != SQL_ALL_TYPES && r.type != wanted)
            continue;
        const SQLSMALLINT type = odbc3 ? r.type : odbc2Type(r.type);
        // Values are positional: their order must follow the 19 columns declared above. For a date
        // or time type the row carries SQL_DATETIME plus the subcode, so TIMESTAMP in ODBC 3 shows
        // DATA_TYPE 93, SQL_DATA_TYPE 9 and subcode 3.
        table.add({text(r.name), num(type), num(r.size), text(r.prefix), text(r.suffix), text(r.createParams),
                   num(SQL_NULLABLE), num(r.caseSensitive), num(r.searchable), num(r.isUnsigned), num(SQL_FALSE),
                   num(r.autoUnique), text(r.name), num(r.minScale), num(r.maxScale),
                   num(r.datetimeSub ? SQL_DATETIME : type), num(r.datetimeSub), num(r.radix), ResultValue()});
    }
    // ODBC 2 numbers (9, 10, 11) sort the date types between DOUBLE and VARCHAR.
    std::stable_sort(table.rows().begin(), table.rows().end(), [](const ResultRow& a, const ResultRow& b) {
        // Index 1 is DATA_TYPE. The dereference relies on every row having been given a number
        // there. In ODBC 3 numbering the rows are already in order and the sort changes nothing.
        return std::get<std::int64_t>(*a[1]) < std::get<std::int64_t>(*b[1]);
    });
    return table;
}

} // namespace zq::odbc
