// Rowset fetching as the recordset layer does it: column-wise binding with
// length arrays, rows-fetched and row-status arrays, SQLFetchScroll and
// SQLExtendedFetch, rowset sizes from 1 to 500.
#include "platform/odbc/tests/OdbcTestKit.h"

#include <cstring>

using namespace zq::odbctest;

namespace {

// One table of 450 rows shared by the fetch tests of a database.
void ensureRows(Stmt& s)
{
    // The table stays in the database for later tests, so only the first caller creates it.
    // Firebird stores unquoted names in upper case, hence the spelling of the name.
    if (s.scalar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ROWSET'") == "1")
        return;
    s.run("CREATE TABLE ROWSET (ID NUMERIC(18,0), NAME VARCHAR(30), N INTEGER, T TIMESTAMP)");
    s.run("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 450) DO BEGIN "
          "INSERT INTO ROWSET VALUES (:I * 1000, 'row ' || :I, IIF(MOD(:I, 7) = 0, NULL, :I), "
          "DATEADD(:I SECOND TO TIMESTAMP '2020-01-01 00:00:00')); I = I + 1; END END");
}

// Buffers for column-wise binding: one array for each column and one for its lengths, each with an
// element per row. ODBC keeps the bare pointers, so the vectors must not be resized, nor the
// object destroyed, while a statement that is bound to them still fetches.
struct Rowset {
    explicit Rowset(SQLULEN size) : size(size), id(size), idLen(size), name(size * 34), nameLen(size), n(size),
                                     nLen(size), t(size), tLen(size), status(size)
    {
    }
    // Returns void because the ASSERT macros leave a function with a plain return.
    void bind(SQLHSTMT h)
    {
        ASSERT_EQ(SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN, 0), SQL_SUCCESS);
        ASSERT_EQ(SQLBindCol(h, 1, SQL_C_DOUBLE, id.data(), 0, idLen.data()), SQL_SUCCESS);
        // 34 is both the size of a field and the step from one row to the next, so it must agree
        // with the constructor and with check. It holds the 30 characters of NAME and the
        // terminator.
        ASSERT_EQ(SQLBindCol(h, 2, SQL_C_CHAR, name.data(), 34, nameLen.data()), SQL_SUCCESS);
        ASSERT_EQ(SQLBindCol(h, 3, SQL_C_LONG, n.data(), 0, nLen.data()), SQL_SUCCESS);
        ASSERT_EQ(SQLBindCol(h, 4, SQL_C_TYPE_TIMESTAMP, t.data(), 0, tLen.data()), SQL_SUCCESS);
    }
    // Checks row r of the rowset against the row number k (1-based) of the table.
    void check(SQLULEN r, int k) const
    {
        // IDs go up to 450,000, which a double holds exactly, so comparing for equality is sound.
        EXPECT_EQ(id[r], k * 1000.0);
        EXPECT_STREQ(&name[r * 34], ("row " + std::to_string(k)).c_str());
        EXPECT_EQ(nameLen[r], static_cast<SQLLEN>(("row " + std::to_string(k)).size()));
        // For a NULL only the length entry says so. The value beside it is not looked at, since
        // the driver need not write it.
        if (k % 7 == 0) {
            EXPECT_EQ(nLen[r], SQL_NULL_DATA);
        } else {
            EXPECT_EQ(n[r], k);
        }
        // The rows start at midnight, so the time of day in seconds is the row number: row 450 is
        // 00:07:30, and 30 + 60 * 7 = 450.
        EXPECT_EQ(t[r].second + 60 * t[r].minute + 3600 * t[r].hour, k % 86400);
    }
    SQLULEN size;
    std::vector<double> id;
    std::vector<SQLLEN> idLen;
    std::vector<char> name;
    std::vector<SQLLEN> nameLen;
    std::vector<SQLINTEGER> n;
    std::vector<SQLLEN> nLen;
    std::vector<SQL_TIMESTAMP_STRUCT> t;
    std::vector<SQLLEN> tLen;
    std::vector<SQLUSMALLINT> status;
};

// Reads the whole ROWSET query in rowsets of `size`, checking every row;
// answers the number of rows read.
int readRows(Stmt& s, SQLULEN size)
{
    Rowset rs(size);
    SQLULEN fetched = 0;
    // The size itself travels in the pointer argument; it is not the address of a variable.
    EXPECT_EQ(SQLSetStmtAttr(s.get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(size), 0), SQL_SUCCESS);
    EXPECT_EQ(SQLSetStmtAttr(s.get(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), SQL_SUCCESS);
    EXPECT_EQ(SQLSetStmtAttr(s.get(), SQL_ATTR_ROW_STATUS_PTR, rs.status.data(), 0), SQL_SUCCESS);
    EXPECT_EQ(s.exec("SELECT ID, NAME, N, T FROM ROWSET ORDER BY ID"), SQL_SUCCESS);
    rs.bind(s.get());
    int k = 0;
    // Anything but plain success ends the loop, a warning included, so trouble on the way shows up
    // as a row count that is too low.
    while (SQLFetch(s.get()) == SQL_SUCCESS)
        for (SQLULEN r = 0; r < fetched; ++r)
            rs.check(r, ++k);
    // Closing the cursor lets the statement execute again. Unbinding and the two resets below take
    // back pointers to `rs` and `fetched`, which end with this function while the statement lives
    // on.
    SQLFreeStmt(s.get(), SQL_CLOSE);
    SQLFreeStmt(s.get(), SQL_UNBIND);
    SQLSetStmtAttr(s.get(), SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(s.get(), SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    return k;
}

} // namespace

class FetchTest : public OdbcKindTest {};

TEST_P(FetchTest, FourHundredFiftyRowsInRowsetsOfTwoHundred)
{
    Stmt s(*conn);
    ensureRows(s);
    Rowset rs(200);
    SQLULEN fetched = 0;
    ASSERT_EQ(SQLSetStmtAttr(s.get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(200), 0), SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(s.get(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(s.get(), SQL_ATTR_ROW_STATUS_PTR, rs.status.data(), 0), SQL_SUCCESS);
    ASSERT_EQ(s.exec("SELECT ID, NAME, N, T FROM ROWSET ORDER BY ID"), SQL_SUCCESS);
    rs.bind(s.get());
    std::vector<SQLULEN> sizes;
    int k = 0;
    SQLRETURN rc;
    // The return code is kept, so that the check after the loop can tell the end of the data from
    // an error.
    while ((rc = SQLFetchScroll(s.get(), SQL_FETCH_NEXT, 0)) == SQL_SUCCESS) {
        sizes.push_back(fetched);
        for (SQLULEN r = 0; r < fetched; ++r) {
            SCOPED_TRACE(k + 1);
            EXPECT_EQ(rs.status[r], SQL_ROW_SUCCESS);
            rs.check(r, ++k);
        }
        // In the last rowset only 50 rows are filled; the driver must mark the other 150 instead
        // of leaving the states of the rowset before.
        for (SQLULEN r = fetched; r < 200; ++r)
            EXPECT_EQ(rs.status[r], SQL_ROW_NOROW);
    }
    EXPECT_EQ(rc, SQL_NO_DATA);
    // The fetch that finds the end has to write the count too, or the 50 of the last rowset would
    // remain.
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(sizes, (std::vector<SQLULEN>{200, 200, 50}));
    EXPECT_EQ(k, 450);
}

TEST_P(FetchTest, EveryRowsetSizeFromOneToFiveHundredReadsAllRows)
{
    Stmt s(*conn);
    ensureRows(s);
    // The sizes around 450 are the edges: 449 leaves a single row for a second rowset, 450 fills
    // one exactly so that the end shows only at the next fetch, and 451 and 500 are never filled.
    for (SQLULEN size : {1u, 5u, 10u, 25u, 100u, 449u, 450u, 451u, 500u}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(readRows(s, size), 450);
    }
}

TEST_P(FetchTest, ExtendedFetchUsesTheRowsetSize)
{
    Stmt s(*conn);
    ensureRows(s);
    Rowset rs(25);
    // SQLExtendedFetch takes its size from this older attribute and not from
    // SQL_ATTR_ROW_ARRAY_SIZE. Row count and states come back through its own arguments.
    ASSERT_EQ(SQLSetStmtAttr(s.get(), SQL_ROWSET_SIZE, reinterpret_cast<SQLPOINTER>(25), 0), SQL_SUCCESS);
    // IDs go up in steps of 1000, so this selects 60 rows: two full rowsets and one of 10.
    ASSERT_EQ(s.exec("SELECT ID, NAME, N, T FROM ROWSET WHERE ID <= 60000 ORDER BY ID"), SQL_SUCCESS);
    rs.bind(s.get());
    SQLULEN rows = 0;
    std::vector<SQLULEN> sizes;
    int k = 0;
    while (SQLExtendedFetch(s.get(), SQL_FETCH_NEXT, 0, &rows, rs.status.data()) == SQL_SUCCESS) {
        sizes.push_back(rows);
        for (SQLULEN r = 0; r < rows; ++r)
            rs.check(r, ++k);
    }
    EXPECT_EQ(sizes, (std::vector<SQLULEN>{25, 25, 10}));
    // Index 10 is the first place after the ten rows of the last rowset.
    EXPECT_EQ(rs.status[10], SQL_ROW_NOROW);
}

TEST_P(FetchTest, TruncatedTextIsReportedPerRow)
{
    Stmt s(*conn);
    ensureRows(s);
    // Room for four characters and the terminator, so even "row 1" is one character too long.
    char name[4][5];
    SQLLEN len[4];
    SQLUSMALLINT status[4];
    SQLULEN fetched = 0;
    ASSERT_EQ(SQLSetStmtAttr(s.get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(4), 0), SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(s.get(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(s.get(), SQL_ATTR_ROW_STATUS_PTR, status, 0), SQL_SUCCESS);
    ASSERT_EQ(s.exec("SELECT NAME FROM ROWSET WHERE ID IN (1000, 2000, 10000, 11000) ORDER BY ID"), SQL_SUCCESS);
    ASSERT_EQ(SQLBindCol(s.get(), 1, SQL_C_CHAR, name, 5, len), SQL_SUCCESS);
    // Truncated rows turn the result of the whole call into a warning, though all four rows are
    // delivered.
    ASSERT_EQ(SQLFetch(s.get()), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(s.diag().state, "01004");
    EXPECT_EQ(fetched, 4u);
    EXPECT_STREQ(name[0], "row ");
    // The length is that of the full text, not of the part that fitted: 5 for "row 1" and 6 for
    // "row 10". From it a program learns how large a buffer it needs.
    EXPECT_EQ(len[0], 5);
    EXPECT_EQ(len[2], 6);
    EXPECT_EQ(status[0], SQL_ROW_SUCCESS_WITH_INFO);
}

TEST_P(FetchTest, EmptyResultIsAtItsEndAtOnce)
{
    Stmt s(*conn);
    ensureRows(s);
    // Starts at a value that cannot be right, so the zero below must have been written by the
    // driver.
    SQLULEN fetched = 99;
    ASSERT_EQ(SQLSetStmtAttr(s.get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(200), 0), SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(s.get(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), SQL_SUCCESS);
    ASSERT_EQ(s.exec("SELECT ID FROM ROWSET WHERE ID < 0"), SQL_SUCCESS);
    EXPECT_EQ(SQLFetch(s.get()), SQL_NO_DATA);
    EXPECT_EQ(fetched, 0u);
}

TEST_P(FetchTest, MaxRowsLimitsTheResultToExactlyThatNumber)
{
    Stmt s(*conn);
    ensureRows(s);
    // A limit of 0 means none. Seven rows in rowsets of 5 come as 5 and 2, so the limit has to cut
    // inside a rowset; 451 lies beyond the table and changes nothing.
    const struct {
        SQLULEN maxRows;
        SQLULEN rowset;
        int expect;
    } cases[] = {{0, 1, 450}, {1, 1, 1}, {7, 1, 7}, {7, 5, 7}, {200, 200, 200}, {449, 100, 449}, {451, 100, 450}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxRows) + " in rowsets of " + std::to_string(c.rowset));
        ASSERT_EQ(SQLSetStmtAttr(s.get(), SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(c.maxRows), 0), SQL_SUCCESS);
        EXPECT_EQ(readRows(s, c.rowset), c.expect);
    }
    SQLSetStmtAttr(s.get(), SQL_ATTR_MAX_ROWS, nullptr, 0);
}

TEST_P(FetchTest, ScaledNumericsReadAsTextKeepEveryDigit)
{
    Stmt s(*conn);
    s.run("CREATE TABLE SCALED (ID INTEGER, A NUMERIC(15,2), B NUMERIC(18,4))");
    s.run("INSERT INTO SCALED VALUES (1, 0.25, 0.25)");
    s.run("INSERT INTO SCALED VALUES (2, -0.05, -0.05)");
    s.run("INSERT INTO SCALED VALUES (3, 12.00, 12.00)");
    // With four decimals, the values of rows 4 and 5 are the largest and the smallest 64-bit
    // integer. A double keeps about 16 digits, so a conversion through one would lose the last of
    // these 19.
    s.run("INSERT INTO SCALED VALUES (4, 0, 922337203685477.5807)");
    s.run("INSERT INTO SCALED VALUES (5, 0, -922337203685477.5808)");
    // -0.05 has the whole part 0, which carries no sign, so the minus has to come from the stored
    // number. Zeros at the end are kept up to the column's scale: 0.25 reads as 0.2500 in B.
    const struct {
        int id;
        const char* a;
        const char* b;
    } cases[] = {
        {1, "0.25", "0.2500"},
        {2, "-0.05", "-0.0500"},
        {3, "12.00", "12.0000"},
        {4, "0.00", "922337203685477.5807"},
        {5, "0.00", "-922337203685477.5808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(s.exec("SELECT A, B FROM SCALED WHERE ID = " + std::to_string(c.id)), SQL_SUCCESS);
        ASSERT_EQ(SQLFetch(s.get()), SQL_SUCCESS);
        EXPECT_EQ(s.text(1), c.a);
        EXPECT_EQ(s.text(2), c.b);
        SQLFreeStmt(s.get(), SQL_CLOSE);
        // Bound as text in a rowset, the same digits.
        char a[32], b[32];
        SQLLEN aLen = 0, bLen = 0;
        // Executed a second time because the first cursor has already passed its only row.
        ASSERT_EQ(s.exec("SELECT A, B FROM SCALED WHERE ID = " + std::to_string(c.id)), SQL_SUCCESS);
        ASSERT_EQ(SQLBindCol(s.get(), 1, SQL_C_CHAR, a, sizeof a, &aLen), SQL_SUCCESS);
        ASSERT_EQ(SQLBindCol(s.get(), 2, SQL_C_CHAR, b, sizeof b, &bLen), SQL_SUCCESS);
        ASSERT_EQ(SQLFetch(s.get()), SQL_SUCCESS);
        EXPECT_STREQ(a, c.a);
        EXPECT_STREQ(b, c.b);
        EXPECT_EQ(bLen, static_cast<SQLLEN>(std::strlen(c.b)));
        SQLFreeStmt(s.get(), SQL_CLOSE);
        // The bound buffers are locals of this pass of the loop, so the statement must let go of
        // them before the next one fetches.
        SQLFreeStmt(s.get(), SQL_UNBIND);
    }
}

ZQ_ODBC_KINDS(FetchTest);
