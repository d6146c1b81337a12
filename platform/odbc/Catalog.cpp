// Catalogue functions over Firebird's system tables (see Catalog.h).
#include "platform/odbc/Catalog.h"

#include "platform/odbc/AsciiText.h"
#include "platform/odbc/CatalogName.h"
#include "platform/odbc/CatalogTypes.h"
#include "platform/odbc/Connection.h"
#include "platform/odbc/Diagnostics.h"
#include "platform/odbc/ResultValues.h"
#include "platform/odbc/SystemQuery.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace zq::odbc {
namespace {

using Row = SystemRow;

// Numbers reach this code as text. NULL, empty, non-numeric and out-of-range values all give the
// fallback, so a NULL flag or position counts as 0 and one odd catalogue row can't abort a whole
// listing.
int asInt(const std::optional<std::string>& v, int fallback = 0)
{
    if (!v || v->empty())
        return fallback;
    try {
        return std::stoi(*v);
    } catch (...) {
        return fallback;
    }
}

// Makes NULL and empty text equal, which suits matching and sorting. Cells where the difference
// may matter are built from the optional itself, as in text(r[4]).
std::string asText(const std::optional<std::string>& v) { return v ? *v : std::string(); }

// The empty cell shared by the result rows below, for columns that Firebird has no value for.
const ResultValue null;

// The text after the DEFAULT keyword of a stored default clause.
ResultValue defaultValue(const std::optional<std::string>& own, const std::optional<std::string>& domain)
{
    // The column's or parameter's own default wins over the one of its domain; an empty own clause
    // counts as none.
    const std::optional<std::string>& source = own && !own->empty() ? own : domain;
    if (!source || source->empty())
        return null;
    std::string s = *source;
    size_t i = s.find_first_not_of(" \t\r\n");
    // "DEFAULT 0" moves i from 0 to 7, the next search skips the blank to 8, and "0" is left. The
    // keyword is matched in any case; a clause without it is kept from its first non-blank
    // character.
    if (i != std::string::npos && s.size() >= i + 7) {
        if (upperAscii(s.substr(i, 7)) == "DEFAULT")
            i += 7;
    }
    // If the text is all blanks, i is already npos here and the search gives npos again, so the
    // answer is null.
    i = s.find_first_not_of(" \t\r\n", i);
    return i == std::string::npos ? null : ResultValue(s.substr(i));
}

// A name argument that must name one object (ordinary argument).
std::string requiredName(const NameArg& arg, const CatalogOptions& o, const char* what)
{
    if (!arg)
        throw OdbcError("HY009", std::string("Invalid use of null pointer: the ") + what + " name is required");
    // The false asks for an ordinary argument, where the listing functions pass true for a
    // pattern. If the match yields no single exact name, the answer is an empty string, which the
    // caller then binds as the table name.
    return NameMatch::of(arg, false, o.metadataId).exact().value_or(std::string());
}

// Reads six consecutive columns beginning at `first`, in the order of kFieldColumns. Callers pass
// the index at which that list starts in their SELECT: 4 in catalogColumns, 5 in the special and
// procedure columns. A column added before the list shifts that index and the fixed ones after it.
StoredField storedField(const Row& r, size_t first)
{
    StoredField f;
    f.fieldType = asInt(r[first]);
    f.subType = asInt(r[first + 1]);
    f.length = asInt(r[first + 2]);
    f.scale = asInt(r[first + 3]);
    f.precision = asInt(r[first + 4]);
    f.charLength = asInt(r[first + 5]);
    return f;
}

// The stored field columns of RDB$FIELDS F, in the order storedField reads.
const char* const kFieldColumns =
    "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, F.RDB$FIELD_PRECISION, "
    "F.RDB$CHARACTER_LENGTH";

// Expects the row layout of the query in catalogTables, with the name in r[0]. The order of the
// tests matters: a relation with the system flag is a SYSTEM TABLE even if it is also a view.
std::string tableType(const Row& r)
{
    // RDB$SYSTEM_FLAG, RDB$RELATION_TYPE, view flag
    if (asInt(r[1]) != 0)
        return "SYSTEM TABLE";
    // Either sign is enough for a view: a stored view definition or relation type 1. A NULL type
    // reads as 0, so the definition still decides.
    if (asInt(r[3]) != 0 || asInt(r[2]) == 1)
        return "VIEW";
    const int type = asInt(r[2]);
    // Types 4 and 5 are the global temporary ones; the types not tested here are listed as TABLE.
    return type == 4 || type == 5 ? "GLOBAL TEMPORARY" : "TABLE";
}

// All three enumerations and the ordinary search answer with this same set of columns, so an
// application can bind them alike.
ResultTable tablesResult()
{
    return ResultTable({ResultTable::text("TABLE_CAT"), ResultTable::text("TABLE_SCHEM"),
                        ResultTable::text("TABLE_NAME"), ResultTable::text("TABLE_TYPE"),
                        ResultTable::text("REMARKS", 254)});
}

} // namespace

// Answers one of the special enumerations or searches RDB$RELATIONS. An exact name is put into the
// SQL; a pattern fetches every relation and is tested here row by row.
ResultTable catalogTables(Connection& conn, const CatalogOptions& o, const NameArg& catalog, const NameArg& schema,
                          const NameArg& table, const NameArg& types)
{
    ResultTable result = tablesResult();
    // Null and empty differ: only an argument given as an empty string selects an enumeration.
    // With a null one the call goes on to the ordinary search.
    const auto isEmpty = [](const NameArg& a) { return a && a->empty(); };
    // The enumerations ODBC defines: catalogs, schemas, table types.
    if (catalog && *catalog == SQL_ALL_CATALOGS && isEmpty(schema) && isEmpty(table))
        return result;
    if (schema && *schema == SQL_ALL_SCHEMAS && isEmpty(catalog) && isEmpty(table))
        return result;
    // Listed in alphabetical order, the same order by type that the sort below gives. The names
    // must stay equal to those that tableType() answers, since applications pass them back as a
    // filter.
    if (types && *types == SQL_ALL_TABLE_TYPES && isEmpty(catalog) && isEmpty(schema) && isEmpty(table)) {
        for (const char* t : {"GLOBAL TEMPORARY", "SYSTEM TABLE", "TABLE", "VIEW"})
            result.add({null, null, null, text(std::string(t)), null});
        return result;
    }
    // Comes after the enumerations, whose "%" for catalog or schema would otherwise be tested here
    // as a real name.
    requireNoCatalog(catalog, "catalog");
    requireNoCatalog(schema, "schema");
    const NameMatch name = NameMatch::of(table, true, o.metadataId);
    const std::vector<std::string> wanted = tableTypes(types);
    std::string sql = "SELECT RDB$RELATION_NAME, RDB$SYSTEM_FLAG, RDB$RELATION_TYPE, "
                      "IIF(RDB$VIEW_BLR IS NULL, 0, 1), RDB$DESCRIPTION FROM RDB$RELATIONS";
    // One value for each ? in the SQL, in order; it stays empty when no condition is added.
    std::vector<std::string> args;
    if (const auto exact = name.exact()) {
        sql += " WHERE RDB$RELATION_NAME = ?";
        args.push_back(*exact);
    }
    for (const Row& r : systemQuery(conn, sql, args)) {
        const std::string relation = asText(r[0]);
        const std::string type = tableType(r);
        if (!name.matches(relation))
            continue;
        // An empty list means that types are not filtered. The type is worked out by tableType()
        // and not stored, so this test can't simply move into the SQL.
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), type) == wanted.end())
            continue;
        result.add({null, null, text(relation), text(type), text(r[4])});
    }
    // ODBC wants the order TABLE_TYPE, catalog, schema, TABLE_NAME; catalog and schema are null
    // throughout. Cells 3 and 2 are read as strings without a check, so both must be filled with
    // text above.
    std::sort(result.rows().begin(), result.rows().end(), [](const ResultRow& a, const ResultRow& b) {
        return std::tie(std::get<std::string>(*a[3]), std::get<std::string>(*a[2]))
               < std::tie(std::get<std::string>(*b[3]), std::get<std::string>(*b[2]));
    });
    return result;
}

// Joins each column to its domain in RDB$FIELDS, where Firebird keeps the data type. Row layout: 0
// table, 1 column, 2 position, 3 null flags, 4 to 9 the stored field, 10 own default, 11 domain
// default, 12 description.
ResultTable catalogColumns(Connection& conn, const CatalogOptions& o, const NameArg& catalog, const NameArg& schema,
                           const NameArg& table, const NameArg& column)
{
    requireNoCatalog(catalog, "catalog");
    requireNoCatalog(schema, "schema");
    ResultTable result({ResultTable::text("TABLE_CAT"), ResultTable::text("TABLE_SCHEM"),
                        ResultTable::text("TABLE_NAME", 128, false), ResultTable::text("COLUMN_NAME", 128, false),
                        ResultTable::small("DATA_TYPE", false), ResultTable::text("TYPE_NAME", 128, false),
                        ResultTable::integer("COLUMN_SIZE"), ResultTable::integer("BUFFER_LENGTH"),
                        ResultTable::small("DECIMAL_DIGITS"), ResultTable::small("NUM_PREC_RADIX"),
                        ResultTable::small("NULLABLE", false), ResultTable::text("REMARKS", 254),
                        ResultTable::text("COLUMN_DEF", 254), ResultTable::small("SQL_DATA_TYPE", false),
                        ResultTable::small("SQL_DATETIME_SUB"), ResultTable::integer("CHAR_OCTET_LENGTH"),
                        ResultTable::integer("ORDINAL_POSITION", false), ResultTable::text("IS_NULLABLE", 3)});
    const NameMatch tableName = NameMatch::of(table, true, o.metadataId);
    const NameMatch columnName = NameMatch::of(column, true, o.metadataId);
    // NOT NULL may be set on the column or on its domain. The flags are added, so the sum is 0
    // only if neither is set; 1 and 2 both mean not null.
    std::string sql = std::string("SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, RF.RDB$FIELD_POSITION, "
                                  "COALESCE(RF.RDB$NULL_FLAG, 0) + COALESCE(F.RDB$NULL_FLAG, 0), ")
                      + kFieldColumns
                      + ", RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE, RF.RDB$DESCRIPTION "
                        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE";
    std::vector<std::string> args;
    if (const auto exact = tableName.exact()) {
        sql += " WHERE RF.RDB$RELATION_NAME = ?";
        args.push_back(*exact);
    }
    std::vector<Row> rows = systemQuery(conn, sql, args);
    // Only the table name is tested here. Dropping columns by their pattern at this point would
    // spoil the ordinals counted below.
    std::erase_if(rows, [&](const Row& r) { return !tableName.matches(asText(r[0])); });
    // Ordered by table and position; the ordinal counts every column of its
    // table, whichever columns the pattern keeps.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // The column name comes last, to give columns with equal positions a fixed order.
        return std::make_tuple(asText(a[0]), asInt(a[2]), asText(a[1]))
               < std::make_tuple(asText(b[0]), asInt(b[2]), asText(b[1]));
    });
    std::string current;
    int ordinal = 0;
    for (const Row& r : rows) {
        const std::string relation = asText(r[0]);
        // Relies on the sort: the rows of one table are adjacent, so a new name means a new table
        // and the count starts over.
        if (relation != current) {
            current = relation;
            ordinal = 0;
        }
        // Counted before the column pattern is tested: in a table with A, B and C, asking for C
        // alone still answers 3. Gaps in the stored positions disappear as well, since rows are
        // counted and RDB$FIELD_POSITION is not used as the number.
        ++ordinal;
        const std::string name = asText(r[1]);
        if (!columnName.matches(name))
            continue;
        const ColumnTypeInfo t = columnTypeInfo(storedField(r, 4), o.odbc3);
        const bool notNull = asInt(r[3]) != 0;
        // The cells must follow the column list declared above, 18 in all. NULLABLE and
        // IS_NULLABLE both come from notNull, so they can't disagree.
        result.add({null, null, text(relation), text(name), num(t.dataType), text(t.typeName), num(t.columnSize),
                    num(t.bufferLength), num(t.decimalDigits), num(t.radix), num(notNull ? SQL_NO_NULLS : SQL_NULLABLE),
                    text(r[12]), defaultValue(r[10], r[11]), num(t.sqlDataType), num(t.datetimeSub),
                    num(t.charOctetLength), num(ordinal), text(std::string(notNull ? "NO" : "YES"))});
    }
    return result;
}

// Finds the key through its constraint, whose index has one segment per key column. A table
// without a primary key gives an empty result, not an error.
ResultTable catalogPrimaryKeys(Connection& conn, const CatalogOptions& o, const NameArg& catalog,
                               const NameArg& schema, const NameArg& table)
{
    requireNoCatalog(catalog, "catalog");
    requireNoCatalog(schema, "schema");
    const std::string name = requiredName(table, o, "table");
    ResultTable result({ResultTable::text("TABLE_CAT"), ResultTable::text("TABLE_SCHEM"),
                        ResultTable::text("TABLE_NAME", 128, false), ResultTable::text("COLUMN_NAME", 128, false),
                        ResultTable::small("KEY_SEQ", false), ResultTable::text("PK_NAME")});
    std::vector<Row> rows =
        systemQuery(conn,
                    "SELECT RC.RDB$RELATION_NAME, S.RDB$FIELD_NAME, S.RDB$FIELD_POSITION, RC.RDB$CONSTRAINT_NAME "
                    "FROM RDB$RELATION_CONSTRAINTS RC JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
                    "WHERE RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND RC.RDB$RELATION_NAME = ?",
                    {name});
    // Key order, which may differ from the order of the columns in the table.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return asInt(a[2]) < asInt(b[2]); });
    // Firebird counts segments from 0 and KEY_SEQ starts at 1, hence the + 1.
    for (const Row& r : rows)
        result.add({null, null, text(r[0]), text(r[1]), num(asInt(r[2]) + 1), text(r[3])});
    return result;
}

// Lists the keys a table refers with, the keys that refer to a table, or those between two given
// tables. All foreign keys are read and then filtered here by both names.
ResultTable catalogForeignKeys(Connection& conn, const CatalogOptions& o, const NameArg& pkCatalog,
                               const NameArg& pkSchema, const NameArg& pkTable, const NameArg& fkCatalog,
                               const NameArg& fkSchema, const NameArg& fkTable)
{
    for (const NameArg* a : {&pkCatalog, &fkCatalog})
        requireNoCatalog(*a, "catalog");
    for (const NameArg* a : {&pkSchema, &fkSchema})
        requireNoCatalog(*a, "schema");
    // Either table may be left out, but not both.
    if (!pkTable && !fkTable)
        throw OdbcError("HY009", "Invalid use of null pointer: a primary key or a foreign key table is required");
    const NameMatch pk = NameMatch::of(pkTable, false, o.metadataId);
    const NameMatch fk = NameMatch::of(fkTable, false, o.metadataId);
    ResultTable result({ResultTable::text("PKTABLE_CAT"), ResultTable::text("PKTABLE_SCHEM"),
                        ResultTable::text("PKTABLE_NAME", 128, false), ResultTable::text("PKCOLUMN_NAME", 128, false),
                        ResultTable::text("FKTABLE_CAT"), ResultTable::text("FKTABLE_SCHEM"),
                        ResultTable::text("FKTABLE_NAME", 128, false), ResultTable::text("FKCOLUMN_NAME", 128, false),
                        ResultTable::small("KEY_SEQ", false), ResultTable::small("UPDATE_RULE"),
                        ResultTable::small("DELETE_RULE"), ResultTable::text("FK_NAME"), ResultTable::text("PK_NAME"),
                        ResultTable::small("DEFERRABILITY")});
    // Turns the rule text stored by Firebird into the ODBC constant. Any other text, and NULL too,
    // takes the last line, where the constant depends on the ODBC version the application asked
    // for.
    const auto rule = [&](const std::optional<std::string>& r) -> std::int64_t {
        const std::string s = asText(r);
        if (s == "CASCADE")
            return SQL_CASCADE;
        if (s == "SET NULL")
            return SQL_SET_NULL;
        if (s == "SET DEFAULT")
            return SQL_SET_DEFAULT;
        return o.odbc3 ? SQL_NO_ACTION : SQL_RESTRICT; // RESTRICT and NO ACTION are the same in Firebird
    };
    // The segments of both indexes are joined on equal positions, which pairs each referring
    // column with its partner: a two-column key gives two rows, not four. Row layout: 0 and 1 the
    // referred table and column, 2 and 3 the referring ones, 4 position, 5 and 6 rules, 7 and 8
    // constraint names.
    std::vector<Row> rows = systemQuery(
        conn,
        "SELECT PK.RDB$RELATION_NAME, PKS.RDB$FIELD_NAME, FK.RDB$RELATION_NAME, FKS.RDB$FIELD_NAME, "
        "FKS.RDB$FIELD_POSITION, REF.RDB$UPDATE_RULE, REF.RDB$DELETE_RULE, FK.RDB$CONSTRAINT_NAME, "
        "PK.RDB$CONSTRAINT_NAME "
        "FROM RDB$RELATION_CONSTRAINTS FK "
        "JOIN RDB$REF_CONSTRAINTS REF ON REF.RDB$CONSTRAINT_NAME = FK.RDB$CONSTRAINT_NAME "
        "JOIN RDB$RELATION_CONSTRAINTS PK ON PK.RDB$CONSTRAINT_NAME = REF.RDB$CONST_NAME_UQ "
        "JOIN RDB$INDEX_SEGMENTS FKS ON FKS.RDB$INDEX_NAME = FK.RDB$INDEX_NAME "
        "JOIN RDB$INDEX_SEGMENTS PKS ON PKS.RDB$INDEX_NAME = PK.RDB$INDEX_NAME "
        "AND PKS.RDB$FIELD_POSITION = FKS.RDB$FIELD_POSITION "
        "WHERE FK.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'");
    std::erase_if(rows, [&](const Row& r) { return !pk.matches(asText(r[0])) || !fk.matches(asText(r[2])); });
    // Keys of a given foreign key table are ordered by the tables they refer
    // to; keys referring to a given primary key table by the referring tables.
    const size_t byTable = fkTable ? 0 : 2;
    // The constraint name stands between table and position, so that two keys between the same
    // tables don't mix their columns.
    std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        return std::make_tuple(asText(a[byTable]), asText(a[7]), asInt(a[4]))
               < std::make_tuple(asText(b[byTable]), asText(b[7]), asInt(b[4]));
    });
    for (const Row& r : rows)
        result.add({null, null, text(r[0]), text(r[1]), null, null, text(r[2]), text(r[3]), num(asInt(r[4]) + 1),
                    num(rule(r[5])), num(rule(r[6])), text(r[7]), text(r[8]), num(SQL_NOT_DEFERRABLE)});
    return result;
}

// Answers a row for the table itself, then one row for each index column. The arguments are
// checked before any query runs.
ResultTable catalogStatistics(Connection& conn, const CatalogOptions& o, const NameArg& catalog,
                              const NameArg& schema, const NameArg& table, SQLUSMALLINT unique)
{
    requireNoCatalog(catalog, "catalog");
    requireNoCatalog(schema, "schema");
    if (unique != SQL_INDEX_UNIQUE && unique != SQL_INDEX_ALL)
        throw OdbcError("HY100", "Uniqueness option type out of range");
    const std::string name = requiredName(table, o, "table");
    ResultTable result({ResultTable::text("TABLE_CAT"), ResultTable::text("TABLE_SCHEM"),
                        ResultTable::text("TABLE_NAME", 128, false), ResultTable::small("NON_UNIQUE"),
                        ResultTable::text("INDEX_QUALIFIER"), ResultTable::text("INDEX_NAME"),
                        ResultTable::small("TYPE", false), ResultTable::small("ORDINAL_POSITION"),
                        ResultTable::text("COLUMN_NAME", 254), ResultTable::text("ASC_OR_DESC", 1),
                        ResultTable::integer("CARDINALITY"), ResultTable::integer("PAGES"),
                        ResultTable::text("FILTER_CONDITION")});
    // Without this test an unknown table would still get its SQL_TABLE_STAT row and look like one
    // without indexes.
    if (systemQuery(conn, "SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", {name}).empty())
        return result;
    // The statistics row of the table itself comes first.
    result.add({null, null, text(name), null, null, null, num(SQL_TABLE_STAT), null, null, null, null, null, null});
    // The outer join keeps expression indexes, which have no segments, as a single row with a NULL
    // column name and position. Row layout: 0 index, 1 unique flag, 2 index type, 3 column, 4
    // position, 5 expression.
    std::vector<Row> rows = systemQuery(
        conn,
        "SELECT I.RDB$INDEX_NAME, COALESCE(I.RDB$UNIQUE_FLAG, 0), COALESCE(I.RDB$INDEX_TYPE, 0), S.RDB$FIELD_NAME, "
        "S.RDB$FIELD_POSITION, I.RDB$EXPRESSION_SOURCE "
        "FROM RDB$INDICES I LEFT JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        "WHERE I.RDB$RELATION_NAME = ?",
        {name});
    std::erase_if(rows, [&](const Row& r) { return unique == SQL_INDEX_UNIQUE && asInt(r[1]) == 0; });
    // NON_UNIQUE, TYPE, INDEX_QUALIFIER, INDEX_NAME, ORDINAL_POSITION.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // The first item is NON_UNIQUE itself; false sorts before true, so unique indexes come
        // first.
        return std::make_tuple(asInt(a[1]) == 0, asText(a[0]), asInt(a[4]))
               < std::make_tuple(asInt(b[1]) == 0, asText(b[0]), asInt(b[4]));
    });
    for (const Row& r : rows) {
        // An expression index has no segments: its expression stands in
        // for the column.
        const bool expression = !r[3];
        // The unique flag is turned round for NON_UNIQUE: a flag of 1 gives SQL_FALSE. The missing
        // position of an expression index reads as 0, so its ordinal is 1. Index type 1 is
        // descending.
        result.add({null, null, text(name), num(asInt(r[1]) ? SQL_FALSE : SQL_TRUE), null, text(r[0]),
                    num(SQL_INDEX_OTHER), num(asInt(r[4]) + 1), expression ? text(r[5]) : text(r[3]),
                    text(std::string(asInt(r[2]) == 1 ? "D" : "A")), null, null, null});
    }
    return result;
}

// Finds the columns that best identify a row: it reads all unique indexes of the table, chooses
// one and answers its columns in key order. The scope is checked but doesn't affect the choice;
// the rows always say SQL_SCOPE_SESSION.
ResultTable catalogSpecialColumns(Connection& conn, const CatalogOptions& o, SQLUSMALLINT identifierType,
                                  const NameArg& catalog, const NameArg& schema, const NameArg& table,
                                  SQLUSMALLINT scope, SQLUSMALLINT nullable)
{
    if (identifierType != SQL_BEST_ROWID && identifierType != SQL_ROWVER)
        throw OdbcError("HY097", "Column type out of range");
    if (scope != SQL_SCOPE_CURROW && scope != SQL_SCOPE_TRANSACTION && scope != SQL_SCOPE_SESSION)
        throw OdbcError("HY098", "Scope type out of range");
    if (nullable != SQL_NO_NULLS && nullable != SQL_NULLABLE)
        throw OdbcError("HY099", "Nullable type out of range");
    requireNoCatalog(catalog, "catalog");
    requireNoCatalog(schema, "schema");
    const std::string name = requiredName(table, o, "table");
    ResultTable result({ResultTable::small("SCOPE"), ResultTable::text("COLUMN_NAME", 128, false),
                        ResultTable::small("DATA_TYPE", false), ResultTable::text("TYPE_NAME", 128, false),
                        ResultTable::integer("COLUMN_SIZE"), ResultTable::integer("BUFFER_LENGTH"),
                        ResultTable::small("DECIMAL_DIGITS"), ResultTable::small("PSEUDO_COLUMN")});
    // Firebird keeps no row version column.
    if (identifierType == SQL_ROWVER)
        return result;
    // The inner join to the segments leaves out expression indexes, which have no columns to
    // offer. The outer join to the constraints keeps unique indexes that belong to no constraint.
    // Row layout: 0 index, 1 constraint type, 2 column, 3 position, 4 null flags, 5 to 10 the
    // stored field.
    std::vector<Row> rows = systemQuery(
        conn,
        std::string("SELECT I.RDB$INDEX_NAME, RC.RDB$CONSTRAINT_TYPE, S.RDB$FIELD_NAME, S.RDB$FIELD_POSITION, "
                    "COALESCE(RF.RDB$NULL_FLAG, 0) + COALESCE(F.RDB$NULL_FLAG, 0), ")
            + kFieldColumns
            + " FROM RDB$INDICES I "
              "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
              "JOIN RDB$RELATION_FIELDS RF ON RF.RDB$RELATION_NAME = I.RDB$RELATION_NAME "
              "AND RF.RDB$FIELD_NAME = S.RDB$FIELD_NAME "
              "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
              "LEFT JOIN RDB$RELATION_CONSTRAINTS RC ON RC.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
              "WHERE I.RDB$RELATION_NAME = ? AND I.RDB$UNIQUE_FLAG = 1",
        {name});
    // The best row identifier: the primary key, else the first unique index
    // whose columns fit the nullable option.
    std::map<std::string, std::vector<const Row*>> byIndex;
    // The map holds pointers into `rows`, so that vector must not be sorted, filtered or extended
    // from here on. Its order by index name also settles which unique index is "first" below.
    for (const Row& r : rows)
        byIndex[asText(r[0])].push_back(&r);
    const std::vector<const Row*>* best = nullptr;
    // The constraint type is the same in all rows of an index, so the first one is enough. front()
    // is valid because an entry is created only together with its first row.
    for (const auto& [index, columns] : byIndex)
        if (asText((*columns.front())[1]) == "PRIMARY KEY")
            best = &columns;
    if (!best) {
        // Say index A has a nullable column and B has none: SQL_NO_NULLS skips A and takes B,
        // while SQL_NULLABLE takes A, the first by name. A primary key needs no such test, as its
        // columns can't be null.
        for (const auto& [index, columns] : byIndex) {
            const bool allNotNull = std::all_of(columns.begin(), columns.end(),
                                                [](const Row* r) { return asInt((*r)[4]) != 0; });
            if (allNotNull || nullable == SQL_NULLABLE) {
                best = &columns;
                break;
            }
        }
    }
    // No suitable index is not an error: the application gets an empty result.
    if (!best)
        return result;
    // The query has no ORDER BY, so key order is set here, on a copy, since the map is read
    // through const references.
    std::vector<const Row*> ordered = *best;
    std::sort(ordered.begin(), ordered.end(), [](const Row* a, const Row* b) { return asInt((*a)[3]) < asInt((*b)[3]); });
    for (const Row* r : ordered) {
        const ColumnTypeInfo t = columnTypeInfo(storedField(*r, 5), o.odbc3);
        result.add({num(SQL_SCOPE_SESSION), text((*r)[2]), num(t.dataType), text(t.typeName), num(t.columnSize),
                    num(t.bufferLength), num(t.decimalDigits), num(SQL_PC_NOT_PSEUDO)});
    }
    return result;
}

// Lists the procedures that stand outside packages; the name pattern is tested here and not in the
// SQL. The number of result sets is left null.
ResultTable catalogProcedures(Connection& conn, const CatalogOptions& o, const NameArg& catalog,
                              const NameArg& schema, const NameArg& procedure)
{
    requireNoCatalog(catalog, "catalog");
    requireNoCatalog(schema, "schema");
    const NameMatch name = NameMatch::of(procedure, true, o.metadataId);
    ResultTable result({ResultTable::text("PROCEDURE_CAT"), ResultTable::text("PROCEDURE_SCHEM"),
                        ResultTable::text("PROCEDURE_NAME", 128, false), ResultTable::integer("NUM_INPUT_PARAMS"),
                        ResultTable::integer("NUM_OUTPUT_PARAMS"), ResultTable::integer("NUM_RESULT_SETS"),
                        ResultTable::text("REMARKS", 254), ResultTable::small("PROCEDURE_TYPE")});
    std::vector<Row> rows = systemQuery(conn,
                                        "SELECT RDB$PROCEDURE_NAME, COALESCE(RDB$PROCEDURE_INPUTS, 0), "
                                        "COALESCE(RDB$PROCEDURE_OUTPUTS, 0), RDB$DESCRIPTION FROM RDB$PROCEDURES "
                                        "WHERE RDB$PACKAGE_NAME IS NULL");
    std::erase_if(rows, [&](const Row& r) { return !name.matches(asText(r[0])); });
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return asText(a[0]) < asText(b[0]); });
    for (const Row& r : rows)
        result.add({null, null, text(r[0]), num(asInt(r[1])), num(asInt(r[2])), null, text(r[3]),
                    num(SQL_PT_PROCEDURE)});
    return result;
}

// Lists the parameters of procedures outside packages, built like catalogColumns with the type
// taken from the domain. Row layout: 0 procedure, 1 parameter, 2 direction, 3 number, 4 null
// flags, 5 to 10 the stored field, 11 own default, 12 domain default, 13 description, 14 procedure
// type.
ResultTable catalogProcedureColumns(Connection& conn, const CatalogOptions& o, const NameArg& catalog,
                                    const NameArg& schema, const NameArg& procedure, const NameArg& column)
{
    requireNoCatalog(catalog, "catalog");
    requireNoCatalog(schema, "schema");
    const NameMatch procName = NameMatch::of(procedure, true, o.metadataId);
    const NameMatch columnName = NameMatch::of(column, true, o.metadataId);
    ResultTable result({ResultTable::text("PROCEDURE_CAT"), ResultTable::text("PROCEDURE_SCHEM"),
                        ResultTable::text("PROCEDURE_NAME", 128, false), ResultTable::text("COLUMN_NAME", 128, false),
                        ResultTable::small("COLUMN_TYPE", false), ResultTable::small("DATA_TYPE", false),
                        ResultTable::text("TYPE_NAME", 128, false), ResultTable::integer("COLUMN_SIZE"),
                        ResultTable::integer("BUFFER_LENGTH"), ResultTable::small("DECIMAL_DIGITS"),
                        ResultTable::small("NUM_PREC_RADIX"), ResultTable::small("NULLABLE", false),
                        ResultTable::text("REMARKS", 254), ResultTable::text("COLUMN_DEF", 254),
                        ResultTable::small("SQL_DATA_TYPE", false), ResultTable::small("SQL_DATETIME_SUB"),
                        ResultTable::integer("CHAR_OCTET_LENGTH"), ResultTable::integer("ORDINAL_POSITION", false),
                        ResultTable::text("IS_NULLABLE", 3)});
    // The package test stands on both tables: a packaged procedure may share its name with a
    // standalone one, and joining by name alone would mix the two.
    std::vector<Row> rows = systemQuery(
        conn,
        std::string("SELECT PP.RDB$PROCEDURE_NAME, PP.RDB$PARAMETER_NAME, PP.RDB$PARAMETER_TYPE, "
                    "PP.RDB$PARAMETER_NUMBER, COALESCE(PP.RDB$NULL_FLAG, 0) + COALESCE(F.RDB$NULL_FLAG, 0), ")
            + kFieldColumns
            + ", PP.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE, PP.RDB$DESCRIPTION, P.RDB$PROCEDURE_TYPE "
              "FROM RDB$PROCEDURE_PARAMETERS PP "
              "JOIN RDB$PROCEDURES P ON P.RDB$PROCEDURE_NAME = PP.RDB$PROCEDURE_NAME AND P.RDB$PACKAGE_NAME IS NULL "
              "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = PP.RDB$FIELD_SOURCE "
              "WHERE PP.RDB$PACKAGE_NAME IS NULL");
    // Inputs are parameters; outputs are result columns of a selectable
    // procedure (type 1) and output parameters of an executable one.
    const auto columnType = [](const Row& r) -> int {
        if (asInt(r[2]) == 0)
            return SQL_PARAM_INPUT;
        return asInt(r[14]) == 1 ? SQL_RESULT_COL : SQL_PARAM_OUTPUT;
    };
    // Unlike in catalogColumns, the column pattern can be applied at once, because the ordinal
    // comes from the stored number and not from counting rows.
    std::erase_if(rows, [&](const Row& r) { return !procName.matches(asText(r[0])) || !columnName.matches(asText(r[1])); });
    std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        // Sorting by the ODBC constant puts inputs before outputs, as SQL_PARAM_INPUT is lower
        // than SQL_RESULT_COL and SQL_PARAM_OUTPUT. The parameter number alone wouldn't do, since
        // inputs and outputs are each numbered from 0.
        return std::make_tuple(asText(a[0]), columnType(a), asInt(a[3]))
               < std::make_tuple(asText(b[0]), columnType(b), asInt(b[3]));
    });
    for (const Row& r : rows) {
        const ColumnTypeInfo t = columnTypeInfo(storedField(r, 5), o.odbc3);
        const bool notNull = asInt(r[4]) != 0;
        // With two inputs and one output the ordinals are 1, 2 and again 1; COLUMN_TYPE tells the
        // two number ranges apart.
        result.add({null, null, text(r[0]), text(r[1]), num(columnType(r)), num(t.dataType), text(t.typeName),
                    num(t.columnSize), num(t.bufferLength), num(t.decimalDigits), num(t.radix),
                    num(notNull ? SQL_NO_NULLS : SQL_NULLABLE), text(r[13]), defaultValue(r[11], r[12]),
                    num(t.sqlDataType), num(t.datetimeSub), num(t.charOctetLength), num(asInt(r[3]) + 1),
                    text(std::string(notNull ? "NO" : "YES"))});
    }
    return result;
}

} // namespace zq::odbc
