// The catalogue functions through the driver manager against a database made
// from the schema: tables, columns, keys, indexes, row identifiers,
// procedures and type information, with the result columns and orderings of
// ODBC 3, and hostile name arguments.
#include "platform/odbc/tests/OdbcTestKit.h"

#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <set>

using namespace zq::odbctest;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Every row of the statement's result as text ("<NULL>" for NULL).
Rows allRows(Stmt& s)
{
    Rows rows;
    SQLSMALLINT cols = 0;
    // Catalogue results differ in width, so the count comes from the result itself.
    SQLNumResultCols(s.get(), &cols);
    SQLRETURN rc;
    // Only plain SQL_SUCCESS continues the loop. A fetch with a warning ends it too and then fails
    // the SQL_NO_DATA check below, so a shortened result does not pass as complete.
    while ((rc = SQLFetch(s.get())) == SQL_SUCCESS) {
        std::vector<std::string> row;
        for (SQLUSMALLINT c = 1; c <= cols; ++c)
            row.push_back(s.text(c));
        rows.push_back(row);
    }
    EXPECT_EQ(rc, SQL_NO_DATA) << s.diag().text;
    // Closing the cursor lets the caller use the statement again, but it also discards a catalogue
    // result. Column names must therefore be read before allRows is called.
    SQLFreeStmt(s.get(), SQL_CLOSE);
    return rows;
}

// Reads the names from the description of the result without moving the cursor, so allRows can
// still fetch from the first row afterwards.
std::vector<std::string> columnNames(Stmt& s)
{
    std::vector<std::string> names;
    SQLSMALLINT cols = 0;
    SQLNumResultCols(s.get(), &cols);
    for (SQLUSMALLINT c = 1; c <= cols; ++c) {
        char name[64];
        SQLSMALLINT len = 0;
        SQLDescribeCol(s.get(), c, reinterpret_cast<SQLCHAR*>(name), sizeof name, &len, nullptr, nullptr, nullptr,
                       nullptr);
        names.emplace_back(name);
    }
    return names;
}

// The ODBC catalogue functions take non-const SQLCHAR pointers even for pure input, hence the
// casts. A null pointer stays null, which tables() and columns() use for an argument left out.
SQLCHAR* arg(const char* s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s)); }

// Here i counts from 0 while ODBC numbers result columns from 1: index 2 in a SQLTables result is
// its third column, TABLE_NAME. The same shift applies to the r[n] picks in the tests.
std::vector<std::string> column(const Rows& rows, size_t i)
{
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r[i]);
    return out;
}

} // namespace

class CatalogTest : public OdbcKindTest {
protected:
    // A null table or types is passed as a null pointer with length 0, which puts no restriction
    // on that argument. The check is an EXPECT because a fatal ASSERT can stand only in a function
    // that returns void.
    Rows tables(const char* table, const char* types = nullptr)
    {
        Stmt s(*conn);
        const SQLRETURN rc = SQLTables(s.get(), nullptr, 0, nullptr, 0, arg(table), table ? SQL_NTS : 0, arg(types),
                                       types ? SQL_NTS : 0);
        EXPECT_EQ(rc, SQL_SUCCESS) << s.diag().text;
        return allRows(s);
    }
    // The table pattern has to be given, since its length is always SQL_NTS; a null column means
    // all columns of the matching tables.
    Rows columns(const char* table, const char* column = nullptr)
    {
        Stmt s(*conn);
        EXPECT_EQ(SQLColumns(s.get(), nullptr, 0, nullptr, 0, arg(table), SQL_NTS, arg(column), column ? SQL_NTS : 0),
                  SQL_SUCCESS)
            << s.diag().text;
        return allRows(s);
    }
    // Makes the CAT_ tables on first use, so the tests that need them can run in any order.
    // CAT_ORDER stands for the whole set: where it exists nothing is created, so a table added
    // below will not appear in a database that already holds it.
    void ensureKeyTables(Stmt& s)
    {
        if (s.scalar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CAT_ORDER'") == "1")
            return;
        // The key is (REGION, ID) although ID is declared first, so the tests can tell key order
        // from column order. This table must come before CAT_ORDER, whose foreign key refers to
        // it.
        s.run("CREATE TABLE CAT_CUSTOMER (ID NUMERIC(18,0) NOT NULL, REGION INTEGER NOT NULL, NAME VARCHAR(80), "
              "CONSTRAINT PK_CAT_CUSTOMER PRIMARY KEY (REGION, ID))");
        // Column order, types, defaults and nullability are repeated in the expected rows of
        // ColumnsDescribeTypesAsTheResultColumnsDo; a change here must be made there as well.
        s.run("CREATE TABLE CAT_ORDER (ID NUMERIC(18,0) NOT NULL PRIMARY KEY, CUSTOMER NUMERIC(18,0), REGION INTEGER, "
              "AMOUNT NUMERIC(15,2) DEFAULT 0 NOT NULL, NOTE BLOB SUB_TYPE TEXT, PLACED TIMESTAMP DEFAULT "
              "CURRENT_TIMESTAMP, CODE CHAR(3), RATE DOUBLE PRECISION, "
              "CONSTRAINT FK_CAT_ORDER_CUSTOMER FOREIGN KEY (REGION, CUSTOMER) REFERENCES CAT_CUSTOMER (REGION, ID) "
              "ON DELETE CASCADE)");
        // One unique and one descending index, so that SQLStatistics has to tell NON_UNIQUE 0 from
        // 1 and direction A from D.
        s.run("CREATE UNIQUE INDEX CAT_ORDER_CODE ON CAT_ORDER (CODE)");
        s.run("CREATE DESCENDING INDEX CAT_ORDER_PLACED ON CAT_ORDER (PLACED)");
        // Without a primary key, but with a unique index on a NOT NULL column: the fallback case
        // for the best row identifier.
        s.run("CREATE TABLE CAT_NOKEY (A INTEGER NOT NULL, B VARCHAR(10))");
        s.run("CREATE UNIQUE INDEX CAT_NOKEY_A ON CAT_NOKEY (A)");
        // Quoted names keep their case in the catalogue, while unquoted ones are stored in upper
        // case.
        s.run("CREATE TABLE \"cat_Mixed\" (\"lower\" INTEGER)");
    }
};

TEST_P(CatalogTest, TablesListsTablesViewsAndSystemTablesByPatternAndType)
{
    Stmt s(*conn);
    ensureKeyTables(s);
    Stmt meta(*conn);
    ASSERT_EQ(SQLTables(meta.get(), nullptr, 0, nullptr, 0, arg("AUSER"), SQL_NTS, nullptr, 0), SQL_SUCCESS);
    EXPECT_EQ(columnNames(meta),
              (std::vector<std::string>{"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE", "REMARKS"}));
    // TABLE_CAT, TABLE_SCHEM and REMARKS come back as NULL, not as empty strings.
    EXPECT_EQ(allRows(meta), (Rows{{"<NULL>", "<NULL>", "AUSER", "TABLE", "<NULL>"}}));

    // The percent sign also matches nothing at all, so AUSER itself is in the list.
    EXPECT_EQ(column(tables("AUSER%"), 2), (std::vector<std::string>{"AUSER", "AUSER_GROUP", "AUSER_OBJECT"}));
    // The driver receives auser\_group. The backslash makes the underscore an ordinary character,
    // whereas the bare one at the end of the next pattern stands for any single character, here P.
    EXPECT_EQ(column(tables("auser\\_group"), 2), (std::vector<std::string>{"AUSER_GROUP"})); // folded, escaped
    EXPECT_EQ(column(tables("AUSER_GROU_"), 2), (std::vector<std::string>{"AUSER_GROUP"}));
    EXPECT_TRUE(tables("\"auser\"").empty());                      // quoted names are exact
    EXPECT_EQ(column(tables("\"cat_Mixed\""), 2), (std::vector<std::string>{"cat_Mixed"}));
    // The type list may be quoted, as here, or bare, as in TABLE,VIEW below.
    EXPECT_EQ(column(tables("JTABLE", "'VIEW'"), 3), (std::vector<std::string>{"VIEW"}));
    EXPECT_EQ(column(tables("CONNTMP"), 3), (std::vector<std::string>{"GLOBAL TEMPORARY"}));
    EXPECT_EQ(column(tables("RDB$RELATIONS"), 3), (std::vector<std::string>{"SYSTEM TABLE"}));
    // The name matches, but the type is SYSTEM TABLE, which the list does not include.
    EXPECT_TRUE(tables("RDB$RELATIONS", "TABLE,VIEW").empty());

    // Everything, ordered by type and then by name.
    const Rows all = tables(nullptr);
    // Pairs compare by type first and by name second, so one is_sorted call checks both levels of
    // the ordering.
    std::vector<std::pair<std::string, std::string>> keys;
    for (const auto& r : all)
        keys.emplace_back(r[3], r[2]);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    const std::vector<std::string> typeColumn = column(all, 3);
    const std::set<std::string> types(typeColumn.begin(), typeColumn.end());
    // The sets must be equal: another type name fails the test, and so does a type without a
    // single table in the database.
    EXPECT_EQ(types, (std::set<std::string>{"GLOBAL TEMPORARY", "SYSTEM TABLE", "TABLE", "VIEW"}));

    // The table type enumeration of ODBC.
    Stmt e(*conn);
    // Empty strings and null pointers differ here. Empty catalogue, schema and table names with
    // the type "%" ask for the list of table types; null names would put no restriction on the
    // tables instead.
    ASSERT_EQ(SQLTables(e.get(), arg(""), 0, arg(""), 0, arg(""), 0, arg("%"), SQL_NTS), SQL_SUCCESS);
    EXPECT_EQ(column(allRows(e), 3), (std::vector<std::string>{"GLOBAL TEMPORARY", "SYSTEM TABLE", "TABLE", "VIEW"}));
}

TEST_P(CatalogTest, ColumnsDescribeTypesAsTheResultColumnsDo)
{
    Stmt s(*conn);
    ensureKeyTables(s);
    Stmt meta(*conn);
    ASSERT_EQ(SQLColumns(meta.get(), nullptr, 0, nullptr, 0, arg("CAT_ORDER"), SQL_NTS, nullptr, 0), SQL_SUCCESS);
    EXPECT_EQ(columnNames(meta),
              (std::vector<std::string>{"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME", "DATA_TYPE",
                                        "TYPE_NAME", "COLUMN_SIZE", "BUFFER_LENGTH", "DECIMAL_DIGITS",
                                        "NUM_PREC_RADIX", "NULLABLE", "REMARKS", "COLUMN_DEF", "SQL_DATA_TYPE",
                                        "SQL_DATETIME_SUB", "CHAR_OCTET_LENGTH", "ORDINAL_POSITION",
                                        "IS_NULLABLE"}));
    // Numbers are compared as text. DATA_TYPE 93 is SQL_TYPE_TIMESTAMP and -1 is SQL_LONGVARCHAR.
    // The timestamp size of 24 is 19 characters up to the seconds, a point and four digits; the 53
    // of DOUBLE PRECISION counts bits, not decimal digits.
    const Rows rows = allRows(meta);
    // name, DATA_TYPE, TYPE_NAME, COLUMN_SIZE, DECIMAL_DIGITS, NULLABLE, COLUMN_DEF, ORDINAL, IS_NULLABLE
    const Rows expected = {
        {"ID", "2", "NUMERIC", "18", "0", "0", "<NULL>", "1", "NO"},
        {"CUSTOMER", "2", "NUMERIC", "18", "0", "1", "<NULL>", "2", "YES"},
        {"REGION", "4", "INTEGER", "10", "0", "1", "<NULL>", "3", "YES"},
        {"AMOUNT", "2", "NUMERIC", "15", "2", "0", "0", "4", "NO"},
        {"NOTE", "-1", "BLOB SUB_TYPE TEXT", "65535", "<NULL>", "1", "<NULL>", "5", "YES"},
        {"PLACED", "93", "TIMESTAMP", "24", "4", "1", "CURRENT_TIMESTAMP", "6", "YES"},
        {"CODE", "1", "CHAR", "3", "<NULL>", "1", "<NULL>", "7", "YES"},
        {"RATE", "8", "DOUBLE PRECISION", "53", "<NULL>", "1", "<NULL>", "8", "YES"},
    };
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE(r[3]);
        // Nine of the 18 result columns are picked, in the order of the expected rows; r[16] is
        // ORDINAL_POSITION, for example.
        EXPECT_EQ((std::vector<std::string>{r[3], r[4], r[5], r[6], r[8], r[10], r[12], r[16], r[17]}), expected[i]);
        EXPECT_EQ(r[2], "CAT_ORDER");
    }
    // The types agree with what a query over the table reports.
    ASSERT_EQ(s.prepare("SELECT * FROM CAT_ORDER"), SQL_SUCCESS);
    // SELECT * yields the columns in their table order, so result column c belongs to rows[c - 1].
    // A prepared statement can be described without being executed.
    for (SQLUSMALLINT c = 1; c <= rows.size(); ++c) {
        SQLSMALLINT type = 0;
        SQLDescribeCol(s.get(), c, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr);
        EXPECT_EQ(std::to_string(type), rows[c - 1][4]) << rows[c - 1][3];
    }
    SQLFreeStmt(s.get(), SQL_CLOSE);
    // A column pattern keeps each column's place in its table.
    const Rows some = columns("CAT\\_ORDER", "%E");
    // Three names end in E. They come in table order; by name CODE would be first. Their positions
    // stay 5, 7 and 8 and are not renumbered from 1.
    EXPECT_EQ(column(some, 3), (std::vector<std::string>{"NOTE", "CODE", "RATE"}));
    EXPECT_EQ(column(some, 16), (std::vector<std::string>{"5", "7", "8"}));
    EXPECT_EQ(column(columns("\"cat_Mixed\""), 3), (std::vector<std::string>{"lower"}));
}

TEST_P(CatalogTest, KeysIndexesAndRowIdentifiers)
{
    Stmt s(*conn);
    ensureKeyTables(s);
    Stmt k(*conn);
    ASSERT_EQ(SQLPrimaryKeys(k.get(), nullptr, 0, nullptr, 0, arg("CAT_CUSTOMER"), SQL_NTS), SQL_SUCCESS);
    EXPECT_EQ(columnNames(k),
              (std::vector<std::string>{"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME", "KEY_SEQ", "PK_NAME"}));
    // KEY_SEQ follows the constraint, so REGION is 1 and ID is 2 in spite of the declaration
    // order.
    EXPECT_EQ(allRows(k), (Rows{{"<NULL>", "<NULL>", "CAT_CUSTOMER", "REGION", "1", "PK_CAT_CUSTOMER"},
                                {"<NULL>", "<NULL>", "CAT_CUSTOMER", "ID", "2", "PK_CAT_CUSTOMER"}}));

    // The foreign key from both ends.
    const Rows expectFk = {
        {"CAT_CUSTOMER", "REGION", "CAT_ORDER", "REGION", "1", "0", "FK_CAT_ORDER_CUSTOMER", "PK_CAT_CUSTOMER"},
        {"CAT_CUSTOMER", "ID", "CAT_ORDER", "CUSTOMER", "2", "0", "FK_CAT_ORDER_CUSTOMER", "PK_CAT_CUSTOMER"},
    };
    // Both questions lead to the same single constraint, so the same two rows are expected, one
    // for each column pair.
    for (bool fromPk : {true, false}) {
        SCOPED_TRACE(fromPk ? "by primary key table" : "by foreign key table");
        Stmt f(*conn);
        // The first three names describe the table with the primary key, the last three the table
        // with the foreign key. The lower-case cat_order must be folded to match.
        ASSERT_EQ(fromPk ? SQLForeignKeys(f.get(), nullptr, 0, nullptr, 0, arg("CAT_CUSTOMER"), SQL_NTS, nullptr, 0,
                                          nullptr, 0, nullptr, 0)
                         : SQLForeignKeys(f.get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                          arg("cat_order"), SQL_NTS),
                  SQL_SUCCESS)
            << f.diag().text;
        // Kept are the primary key table and column, the foreign key table and column, KEY_SEQ,
        // DELETE_RULE and the two constraint names. UPDATE_RULE, r[9], is left out.
        Rows got;
        for (const auto& r : allRows(f))
            got.push_back({r[2], r[3], r[6], r[7], r[8], r[10], r[11], r[12]}); // DELETE_RULE 0 = cascade
        EXPECT_EQ(got, expectFk);
    }

    // Indexes: the table's statistics row first, unique ones before others.
    Stmt st(*conn);
    ASSERT_EQ(SQLStatistics(st.get(), nullptr, 0, nullptr, 0, arg("CAT_ORDER"), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK),
              SQL_SUCCESS);
    // Reduced to NON_UNIQUE, INDEX_NAME, TYPE, ORDINAL_POSITION, COLUMN_NAME and ASC_OR_DESC,
    // which become idx[i][0] to idx[i][5].
    Rows idx;
    for (const auto& r : allRows(st))
        idx.push_back({r[3], r[5], r[6], r[7], r[8], r[9]});
    // Also guards idx[0] and idx.begin() + 1 below, which need rows to be there.
    ASSERT_GE(idx.size(), 5u);
    // TYPE 0 is SQL_TABLE_STAT: this row describes the table, so its index fields are NULL.
    EXPECT_EQ(idx[0], (std::vector<std::string>{"<NULL>", "<NULL>", "0", "<NULL>", "<NULL>", "<NULL>"}));
    std::map<std::string, std::vector<std::string>> byName;
    // An index over several columns has a row for each of them, so the key joins both names, as in
    // "FK_CAT_ORDER_CUSTOMER/CUSTOMER". The loop starts at 1 to pass over the statistics row.
    for (size_t i = 1; i < idx.size(); ++i)
        byName[idx[i][1] + "/" + idx[i][4]] = {idx[i][0], idx[i][3], idx[i][5]};
    // Looking up a missing key yields an empty vector, which then fails the comparison.
    EXPECT_EQ(byName["CAT_ORDER_CODE/CODE"], (std::vector<std::string>{"0", "1", "A"}));
    EXPECT_EQ(byName["CAT_ORDER_PLACED/PLACED"], (std::vector<std::string>{"1", "1", "D"}));
    // The index behind the foreign key: not unique, with CUSTOMER as its second column after
    // REGION.
    EXPECT_EQ(byName["FK_CAT_ORDER_CUSTOMER/CUSTOMER"], (std::vector<std::string>{"1", "2", "A"}));
    // The statistics row has to be left out. Its "<NULL>" sorts after "0" and "1" as text and
    // would break the check from the front.
    std::vector<std::string> nonUnique = column(Rows(idx.begin() + 1, idx.end()), 0);
    EXPECT_TRUE(std::is_sorted(nonUnique.begin(), nonUnique.end()));
    Stmt uq(*conn);
    ASSERT_EQ(SQLStatistics(uq.get(), nullptr, 0, nullptr, 0, arg("CAT_ORDER"), SQL_NTS, SQL_INDEX_UNIQUE, SQL_QUICK),
              SQL_SUCCESS);
    // The statistics row may still be present; its NON_UNIQUE is NULL, which passes.
    for (const auto& r : allRows(uq))
        EXPECT_NE(r[3], "1") << r[5];

    // Best row identifier: the primary key, else a unique index of NOT NULL columns.
    const auto bestRowId = [&](const char* table) {
        // A new statement for each table asked about. Index 1 of the result is COLUMN_NAME, after
        // SCOPE.
        Stmt b(*conn);
        EXPECT_EQ(SQLSpecialColumns(b.get(), SQL_BEST_ROWID, nullptr, 0, nullptr, 0, arg(table), SQL_NTS,
                                    SQL_SCOPE_CURROW, SQL_NO_NULLS),
                  SQL_SUCCESS)
            << b.diag().text;
        return column(allRows(b), 1);
    };
    EXPECT_EQ(bestRowId("CAT_CUSTOMER"), (std::vector<std::string>{"REGION", "ID"}));
    EXPECT_EQ(bestRowId("CAT_NOKEY"), (std::vector<std::string>{"A"}));
    Stmt rv(*conn);
    // SQL_ROWVER asks for columns that change by themselves with any update of the row. The
    // expected answer is an empty result, not an error.
    ASSERT_EQ(SQLSpecialColumns(rv.get(), SQL_ROWVER, nullptr, 0, nullptr, 0, arg("CAT_ORDER"), SQL_NTS,
                                SQL_SCOPE_CURROW, SQL_NULLABLE),
              SQL_SUCCESS);
    EXPECT_TRUE(allRows(rv).empty());
}

TEST_P(CatalogTest, ProceduresAndTheirColumns)
{
    Stmt p(*conn);
    ASSERT_EQ(SQLProcedures(p.get(), nullptr, 0, nullptr, 0, arg("NEXTV%"), SQL_NTS), SQL_SUCCESS);
    const Rows procs = allRows(p);
    ASSERT_EQ(procs.size(), 1u);
    EXPECT_EQ(procs[0][2], "NEXTVAL");
    // Index 7 is PROCEDURE_TYPE, the eighth column of the result.
    EXPECT_EQ(procs[0][7], std::to_string(SQL_PT_PROCEDURE));
    Stmt c(*conn);
    ASSERT_EQ(SQLProcedureColumns(c.get(), nullptr, 0, nullptr, 0, arg("NEXTVAL"), SQL_NTS, nullptr, 0), SQL_SUCCESS);
    // Takes COLUMN_NAME, COLUMN_TYPE, DATA_TYPE and ORDINAL_POSITION. Inputs and outputs are
    // numbered separately, so both rows expect position 1.
    Rows cols;
    for (const auto& r : allRows(c))
        cols.push_back({r[3], r[4], r[5], r[17]});
    // A selectable procedure: its outputs are result columns.
    EXPECT_EQ(cols, (Rows{{"SEQ_NAME", std::to_string(SQL_PARAM_INPUT), std::to_string(SQL_VARCHAR), "1"},
                          {"AVAL", std::to_string(SQL_RESULT_COL), std::to_string(SQL_NUMERIC), "1"}}));
}

TEST_P(CatalogTest, TypeInformationCoversEveryMappedType)
{
    Stmt t(*conn);
    ASSERT_EQ(SQLGetTypeInfo(t.get(), SQL_ALL_TYPES), SQL_SUCCESS);
    EXPECT_EQ(columnNames(t).size(), 19u);
    const Rows all = allRows(t);
    // Compared as integers because text order differs: "12" would come before "2". Several rows
    // may share a type; is_sorted allows equal neighbours and the set below merges them.
    std::vector<int> types;
    for (const auto& r : all)
        types.push_back(std::stoi(r[1]));
    EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));
    EXPECT_EQ(std::set<int>(types.begin(), types.end()),
              (std::set<int>{SQL_BIT, SQL_BIGINT, SQL_LONGVARBINARY, SQL_LONGVARCHAR, SQL_CHAR, SQL_NUMERIC,
                             SQL_DECIMAL, SQL_INTEGER, SQL_SMALLINT, SQL_REAL, SQL_DOUBLE, SQL_VARCHAR, SQL_TYPE_DATE,
                             SQL_TYPE_TIME, SQL_TYPE_TIMESTAMP}));
    // The timestamp keeps four fractional digits: "yyyy-mm-dd hh:mm:ss.ffff".
    for (SQLSMALLINT asked : {SQL_TYPE_TIMESTAMP, SQL_TIMESTAMP}) {
        // Both numbers, 93 and the ODBC 2 number 11, must find the same row. The last four fields
        // picked are the minimum and maximum scale, then SQL_DATA_TYPE 9 (SQL_DATETIME) and
        // subcode 3, the verbose form of 93.
        Stmt ts(*conn);
        ASSERT_EQ(SQLGetTypeInfo(ts.get(), asked), SQL_SUCCESS);
        const Rows r = allRows(ts);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ((std::vector<std::string>{r[0][0], r[0][1], r[0][2], r[0][13], r[0][14], r[0][15], r[0][16]}),
                  (std::vector<std::string>{"TIMESTAMP", "93", "24", "4", "4", "9", "3"}));
    }
    Stmt none(*conn);
    // A valid ODBC type that the driver does not list gives success with no rows, not an error.
    ASSERT_EQ(SQLGetTypeInfo(none.get(), SQL_WVARCHAR), SQL_SUCCESS);
    EXPECT_TRUE(allRows(none).empty());
    // An ODBC 2 application sees the old date type numbers.
    Env env2(SQL_OV_ODBC2);
    // The ODBC version belongs to the environment, so this check needs a connection and a
    // statement of its own under env2.
    Conn c2(env2);
    ASSERT_TRUE(SQL_SUCCEEDED(c2.connect(cs())));
    Stmt old(c2);
    ASSERT_EQ(SQLGetTypeInfo(old.get(), SQL_TIMESTAMP), SQL_SUCCESS);
    // The same question on the fixture's connection gave 93. at() throws if the result is empty,
    // where plain indexing would be undefined.
    EXPECT_EQ(allRows(old).at(0).at(1), "11");
}

TEST_P(CatalogTest, HostileNamesAndMissingArgumentsGiveErrorsNotCrashes)
{
    Stmt s(*conn);
    ensureKeyTables(s);
    // Names are matched, never pasted into SQL.
    for (const char* name : {"X' OR '1'='1", "%' UNION SELECT RDB$RELATION_NAME FROM RDB$RELATIONS --",
                             "\"", "\"\"\"", "\\", "%\\", "_", "'", "\";DROP TABLE CAT_ORDER;--"}) {
        SCOPED_TRACE(name);
        Stmt t(*conn);
        // Odd names, such as a lone quote or a trailing escape, must give success with an empty
        // result. The lone underscore is a proper pattern for one-character names, and no table is
        // expected to have one.
        ASSERT_EQ(SQLTables(t.get(), nullptr, 0, nullptr, 0, arg(name), SQL_NTS, nullptr, 0), SQL_SUCCESS);
        EXPECT_TRUE(allRows(t).empty());
        Stmt c(*conn);
        // The names now serve as the column pattern within CAT_ORDER. None of its columns has a
        // one-character name, so the underscore finds nothing here either.
        ASSERT_EQ(SQLColumns(c.get(), nullptr, 0, nullptr, 0, arg("CAT_ORDER"), SQL_NTS, arg(name), SQL_NTS),
                  SQL_SUCCESS);
        EXPECT_TRUE(allRows(c).empty());
        Stmt k(*conn);
        // This function takes a plain table name, not a pattern, so wildcards have no special
        // meaning.
        ASSERT_EQ(SQLPrimaryKeys(k.get(), nullptr, 0, nullptr, 0, arg(name), SQL_NTS), SQL_SUCCESS);
        EXPECT_TRUE(allRows(k).empty());
    }
    // CAT_ORDER is still there after a name that contained a DROP TABLE for it.
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CAT_ORDER'"), "1");

    // Runs one call that must fail and returns its SQLSTATE. A new statement for each call keeps
    // diagnostics of an earlier one out of the answer.
    const auto state = [&](auto call) {
        Stmt e(*conn);
        EXPECT_EQ(call(e.get()), SQL_ERROR);
        return e.diag().state;
    };
    // The primary key question needs a table. The foreign key question below needs at least one of
    // its two tables, and gets neither.
    EXPECT_EQ(state([](SQLHSTMT h) { return SQLPrimaryKeys(h, nullptr, 0, nullptr, 0, nullptr, 0); }), "HY009");
    EXPECT_EQ(state([](SQLHSTMT h) {
                  return SQLForeignKeys(h, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
              }),
              "HY009");
    // A catalogue name is refused as a feature that is not supported, rather than answered with an
    // empty result.
    EXPECT_EQ(state([](SQLHSTMT h) { return SQLTables(h, arg("MAIN"), SQL_NTS, nullptr, 0, nullptr, 0, nullptr, 0); }),
              "HYC00");
    EXPECT_EQ(state([](SQLHSTMT h) {
                  // 7 is neither SQL_INDEX_UNIQUE (0) nor SQL_INDEX_ALL (1).
                  return SQLStatistics(h, nullptr, 0, nullptr, 0, arg("CAT_ORDER"), SQL_NTS, 7, SQL_QUICK);
              }),
              "HY100");
    EXPECT_EQ(state([](SQLHSTMT h) {
                  // 9 is neither SQL_BEST_ROWID (1) nor SQL_ROWVER (2).
                  return SQLSpecialColumns(h, 9, nullptr, 0, nullptr, 0, arg("CAT_ORDER"), SQL_NTS, SQL_SCOPE_CURROW,
                                           SQL_NULLABLE);
              }),
              "HY097");
    // A negative name length is valid only as SQL_NTS, which is -3.
    EXPECT_EQ(state([](SQLHSTMT h) { return SQLTables(h, nullptr, 0, nullptr, 0, arg("A"), -7, nullptr, 0); }),
              "HY090");

    // A buffer too short for a name: truncated with 01004, the length told.
    Stmt t(*conn);
    ASSERT_EQ(SQLTables(t.get(), nullptr, 0, nullptr, 0, arg("AUSER_OBJECT"), SQL_NTS, nullptr, 0), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(t.get()), SQL_SUCCESS);
    // Five bytes hold four characters and the terminating zero, hence "AUSE". The indicator still
    // tells the full length of AUSER_OBJECT, 12, so a caller knows how much room it needs.
    char small[5];
    SQLLEN ind = 0;
    EXPECT_EQ(SQLGetData(t.get(), 3, SQL_C_CHAR, small, sizeof small, &ind), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(t.diag().state, "01004");
    EXPECT_STREQ(small, "AUSE");
    EXPECT_EQ(ind, 12);
}

ZQ_ODBC_KINDS(CatalogTest);

TEST(DriverFunctions, GetFunctionsReportsExactlyTheExportedEntryPoints)
{
    // The driver asked directly (the driver manager answers from its own
    // probing): every function it reports is exported, and the other way round.
    const std::string lib = std::string(std::getenv("ZQ_BINARY_DIR") ? std::getenv("ZQ_BINARY_DIR") : ".")
                            + "/bin/libzqfbodbc.so";
    // RTLD_LOCAL keeps the driver's SQL functions out of the global symbols, since the driver
    // manager exports the same names. RTLD_NOW makes an unresolved function fail here and not at a
    // later call.
    void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    using Alloc = SQLRETURN (*)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
    using Free = SQLRETURN (*)(SQLSMALLINT, SQLHANDLE);
    using Functions = SQLRETURN (*)(SQLHDBC, SQLUSMALLINT, SQLUSMALLINT*);
    // Called through pointers taken from the library itself; a direct call by name would go to the
    // driver manager.
    auto alloc = reinterpret_cast<Alloc>(dlsym(h, "SQLAllocHandle"));
    auto release = reinterpret_cast<Free>(dlsym(h, "SQLFreeHandle"));
    auto functions = reinterpret_cast<Functions>(dlsym(h, "SQLGetFunctions"));
    ASSERT_TRUE(alloc && release && functions);
    SQLHANDLE env = nullptr, dbc = nullptr;
    ASSERT_EQ(alloc(SQL_HANDLE_ENV, nullptr, &env), SQL_SUCCESS);
    // The connection handle is only allocated, not connected, so SQLGetFunctions has to answer
    // without a database.
    ASSERT_EQ(alloc(SQL_HANDLE_DBC, env, &dbc), SQL_SUCCESS);
    SQLUSMALLINT bits[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE] = {};
    ASSERT_EQ(functions(dbc, SQL_API_ODBC3_ALL_FUNCTIONS, bits), SQL_SUCCESS);
    // Entries need not be exported: for a function left out on purpose the two sides agree on
    // "no". A function missing from this list is not checked at all.
    const struct {
        SQLUSMALLINT id;
        const char* name;
    } all[] = {
        {SQL_API_SQLALLOCHANDLE, "SQLAllocHandle"}, {SQL_API_SQLBINDCOL, "SQLBindCol"},
        {SQL_API_SQLBINDPARAMETER, "SQLBindParameter"}, {SQL_API_SQLBROWSECONNECT, "SQLBrowseConnect"},
        {SQL_API_SQLBULKOPERATIONS, "SQLBulkOperations"}, {SQL_API_SQLCANCEL, "SQLCancel"},
        {SQL_API_SQLCANCELHANDLE, "SQLCancelHandle"},
        {SQL_API_SQLCLOSECURSOR, "SQLCloseCursor"}, {SQL_API_SQLCOLATTRIBUTE, "SQLColAttribute"},
        {SQL_API_SQLCOLUMNPRIVILEGES, "SQLColumnPrivileges"}, {SQL_API_SQLCOLUMNS, "SQLColumns"},
        {SQL_API_SQLCONNECT, "SQLConnect"}, {SQL_API_SQLCOPYDESC, "SQLCopyDesc"},
        {SQL_API_SQLDESCRIBECOL, "SQLDescribeCol"}, {SQL_API_SQLDESCRIBEPARAM, "SQLDescribeParam"},
        {SQL_API_SQLDISCONNECT, "SQLDisconnect"}, {SQL_API_SQLDRIVERCONNECT, "SQLDriverConnect"},
        {SQL_API_SQLENDTRAN, "SQLEndTran"}, {SQL_API_SQLEXECDIRECT, "SQLExecDirect"},
        {SQL_API_SQLEXECUTE, "SQLExecute"}, {SQL_API_SQLEXTENDEDFETCH, "SQLExtendedFetch"},
        {SQL_API_SQLFETCH, "SQLFetch"}, {SQL_API_SQLFETCHSCROLL, "SQLFetchScroll"},
        {SQL_API_SQLFOREIGNKEYS, "SQLForeignKeys"}, {SQL_API_SQLFREEHANDLE, "SQLFreeHandle"},
        {SQL_API_SQLFREESTMT, "SQLFreeStmt"}, {SQL_API_SQLGETCONNECTATTR, "SQLGetConnectAttr"},
        {SQL_API_SQLGETCURSORNAME, "SQLGetCursorName"}, {SQL_API_SQLGETDATA, "SQLGetData"},
        {SQL_API_SQLGETDESCFIELD, "SQLGetDescField"}, {SQL_API_SQLGETDESCREC, "SQLGetDescRec"},
        {SQL_API_SQLGETDIAGFIELD, "SQLGetDiagField"}, {SQL_API_SQLGETDIAGREC, "SQLGetDiagRec"},
        {SQL_API_SQLGETENVATTR, "SQLGetEnvAttr"}, {SQL_API_SQLGETFUNCTIONS, "SQLGetFunctions"},
        {SQL_API_SQLGETINFO, "SQLGetInfo"}, {SQL_API_SQLGETSTMTATTR, "SQLGetStmtAttr"},
        {SQL_API_SQLGETTYPEINFO, "SQLGetTypeInfo"}, {SQL_API_SQLMORERESULTS, "SQLMoreResults"},
        {SQL_API_SQLNATIVESQL, "SQLNativeSql"}, {SQL_API_SQLNUMPARAMS, "SQLNumParams"},
        {SQL_API_SQLNUMRESULTCOLS, "SQLNumResultCols"}, {SQL_API_SQLPARAMDATA, "SQLParamData"},
        {SQL_API_SQLPREPARE, "SQLPrepare"}, {SQL_API_SQLPRIMARYKEYS, "SQLPrimaryKeys"},
        {SQL_API_SQLPROCEDURECOLUMNS, "SQLProcedureColumns"}, {SQL_API_SQLPROCEDURES, "SQLProcedures"},
        {SQL_API_SQLPUTDATA, "SQLPutData"}, {SQL_API_SQLROWCOUNT, "SQLRowCount"},
        {SQL_API_SQLSETCONNECTATTR, "SQLSetConnectAttr"}, {SQL_API_SQLSETCURSORNAME, "SQLSetCursorName"},
        {SQL_API_SQLSETDESCFIELD, "SQLSetDescField"}, {SQL_API_SQLSETDESCREC, "SQLSetDescRec"},
        {SQL_API_SQLSETENVATTR, "SQLSetEnvAttr"}, {SQL_API_SQLSETPOS, "SQLSetPos"},
        {SQL_API_SQLSETSTMTATTR, "SQLSetStmtAttr"}, {SQL_API_SQLSPECIALCOLUMNS, "SQLSpecialColumns"},
        {SQL_API_SQLSTATISTICS, "SQLStatistics"}, {SQL_API_SQLTABLEPRIVILEGES, "SQLTablePrivileges"},
        {SQL_API_SQLTABLES, "SQLTables"},
    };
    for (const auto& f : all) {
        SCOPED_TRACE(f.name);
        // The bitmap holds 16 functions to a word. SQLAllocHandle has the number 1001, so its flag
        // is in word 62 (1001 / 16) at bit 9 (1001 - 992).
        const bool reported = (bits[f.id >> 4] & (1u << (f.id & 0xF))) != 0;
        EXPECT_EQ(reported, dlsym(h, f.name) != nullptr);
        // Asked for one function, the driver fills a single flag, which must agree with the
        // bitmap. The start value 9 is not SQL_TRUE, so a call that leaves it untouched cannot
        // count as a yes.
        SQLUSMALLINT one = 9;
        ASSERT_EQ(functions(dbc, f.id, &one), SQL_SUCCESS);
        EXPECT_EQ(one == SQL_TRUE, reported);
    }
    // The connection goes before its environment, and the library is closed last because release
    // points into it.
    release(SQL_HANDLE_DBC, dbc);
    release(SQL_HANDLE_ENV, env);
    dlclose(h);
}
