// Statements through the driver: result description, parameters of every
// kind the data layer binds, long binary and text values, byte-exact text,
// transactions, named cursors, row counts and error diagnostics.
#include "platform/odbc/tests/OdbcTestKit.h"

#include <cstring>
#include <random>

using namespace zq::odbctest;
using zq::test::ScratchDatabase;

class StatementTest : public OdbcKindTest {};

// The statement is prepared but not executed, so everything checked here must be known from the
// prepare alone. Each column is asked twice, through SQLDescribeCol and through SQLColAttribute,
// and the answers must agree.
TEST_P(StatementTest, DescribesColumnsAsTheDataLayerExpects)
{
    Stmt s(*conn);
    s.run("CREATE TABLE DESCR (ID NUMERIC(18,0) NOT NULL, NAME VARCHAR(250) CHARACTER SET NONE, "
          "T TIMESTAMP, B BLOB, TX BLOB SUB_TYPE TEXT, I INTEGER, SM SMALLINT, D DOUBLE PRECISION, F FLOAT, "
          "BI BIGINT, AMOUNT NUMERIC(15,2), C CHAR(3))");
    ASSERT_EQ(s.prepare("SELECT ID, NAME, T, B, TX, I, SM, D, F, BI, AMOUNT, C FROM DESCR"), SQL_SUCCESS);
    SQLSMALLINT n = 0;
    ASSERT_EQ(SQLNumResultCols(s.get(), &n), SQL_SUCCESS);
    ASSERT_EQ(n, 12);
    struct Expect {
        const char* name;
        SQLSMALLINT type;
        SQLULEN size;
        SQLSMALLINT scale;
        SQLSMALLINT nullable;
    };
    // Some sizes differ from the declaration: AMOUNT is declared with precision 15 but reported
    // with 18, the most its 64-bit storage can promise. A timestamp takes 24 characters: 19 up to
    // the seconds, the point and 4 decimals, which are its scale. ID is the one column declared
    // NOT NULL.
    const Expect expect[] = {
        {"ID", SQL_NUMERIC, 18, 0, SQL_NO_NULLS},       {"NAME", SQL_VARCHAR, 250, 0, SQL_NULLABLE},
        {"T", SQL_TYPE_TIMESTAMP, 24, 4, SQL_NULLABLE}, {"B", SQL_LONGVARBINARY, 2147483647, 0, SQL_NULLABLE},
        {"TX", SQL_LONGVARCHAR, 65535, 0, SQL_NULLABLE}, {"I", SQL_INTEGER, 10, 0, SQL_NULLABLE},
        {"SM", SQL_SMALLINT, 5, 0, SQL_NULLABLE},       {"D", SQL_DOUBLE, 15, 0, SQL_NULLABLE},
        {"F", SQL_REAL, 7, 0, SQL_NULLABLE},            {"BI", SQL_BIGINT, 19, 0, SQL_NULLABLE},
        {"AMOUNT", SQL_NUMERIC, 18, 2, SQL_NULLABLE},   {"C", SQL_CHAR, 3, 0, SQL_NULLABLE},
    };
    // ODBC counts columns from 1, the table of expectations from 0.
    for (SQLUSMALLINT i = 1; i <= 12; ++i) {
        const Expect& e = expect[i - 1];
        SCOPED_TRACE(e.name);
        SQLCHAR name[64];
        SQLSMALLINT nameLen = 0, type = 0, scale = 0, nullable = 0;
        SQLULEN size = 0;
        ASSERT_EQ(SQLDescribeCol(s.get(), i, name, sizeof name, &nameLen, &type, &size, &scale, &nullable),
                  SQL_SUCCESS);
        EXPECT_STREQ(reinterpret_cast<char*>(name), e.name);
        EXPECT_EQ(type, e.type);
        EXPECT_EQ(size, e.size);
        EXPECT_EQ(scale, e.scale);
        EXPECT_EQ(nullable, e.nullable);
        SQLLEN concise = 0, precision = 0;
        // Numeric attributes come back through the last argument, text attributes through the
        // buffer, as with the table name below. The concise type is the one to compare: for a
        // timestamp, SQL_DESC_TYPE would give only the general date/time code.
        ASSERT_EQ(SQLColAttribute(s.get(), i, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &concise), SQL_SUCCESS);
        EXPECT_EQ(concise, e.type);
        ASSERT_EQ(SQLColAttribute(s.get(), i, SQL_DESC_PRECISION, nullptr, 0, nullptr, &precision), SQL_SUCCESS);
        EXPECT_EQ(precision, static_cast<SQLLEN>(e.size));
        char table[64];
        SQLSMALLINT tableLen = 0;
        ASSERT_EQ(SQLColAttribute(s.get(), i, SQL_DESC_BASE_TABLE_NAME, table, sizeof table, &tableLen, nullptr),
                  SQL_SUCCESS);
        EXPECT_STREQ(table, "DESCR");
    }
}

TEST(StatementTypes, OdbcTwoApplicationsSeeTheOldDateCodes)
{
    // The ODBC version belongs to the environment, and the fixture's is ODBC 3, so this test
    // builds its own handles and is a plain TEST on the embedded engine. Declaring environment,
    // connection and statement in this order makes them go in reverse, children before parents.
    Env env(SQL_OV_ODBC2);
    Conn conn(env);
    ASSERT_TRUE(SQL_SUCCEEDED(conn.connect(connectString(sharedDb(ScratchDatabase::Kind::Embedded)))));
    Stmt s(conn);
    ASSERT_EQ(s.prepare("SELECT CAST('NOW' AS TIMESTAMP) FROM RDB$DATABASE"), SQL_SUCCESS);
    SQLSMALLINT type = 0;
    // Null pointers are given for what the test does not want to know; the driver must accept them
    // and still deliver the type.
    ASSERT_EQ(SQLDescribeCol(s.get(), 1, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr), SQL_SUCCESS);
    EXPECT_EQ(type, SQL_TIMESTAMP);
}

TEST_P(StatementTest, TextParametersFillNumericIntegerAndTimestampColumns)
{
    Stmt s(*conn);
    s.run("CREATE TABLE PARAMS (ID NUMERIC(18,0), N INTEGER, T TIMESTAMP, V VARCHAR(40), W VARCHAR(40))");
    ASSERT_EQ(s.prepare("INSERT INTO PARAMS (ID, N, T, V, W) VALUES (?, ?, ?, ?, ?)"), SQL_SUCCESS);
    SQLSMALLINT params = 0;
    ASSERT_EQ(SQLNumParams(s.get(), &params), SQL_SUCCESS);
    EXPECT_EQ(params, 5);
    // 2^53 + 1: exact only if the text reaches the NUMERIC column unrounded.
    char id[] = "9007199254740993";
    char n[] = "-17";
    char t[] = "2024-02-29 13:14:15.125";
    char v[] = "abcdefXXXX";
    SQLLEN vLen = 6;           // explicit length: only "abcdef"
    SQLLEN nullInd = SQL_NULL_DATA;
    // Without a length pointer, the text counts as null-terminated.
    ASSERT_EQ(SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0, id, 0, nullptr),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(s.get(), 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, 10, 0, n, 0, nullptr), SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(s.get(), 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, 30, 0, t, 0, nullptr), SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(s.get(), 4, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, v, 0, &vLen),
              SQL_SUCCESS);
    // Same buffer as parameter 4, but the indicator says SQL_NULL_DATA, so the text in it must be
    // ignored and NULL stored.
    ASSERT_EQ(SQLBindParameter(s.get(), 5, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, v, 0, &nullInd),
              SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(s.get()), SQL_SUCCESS) << s.diag().text;
    SQLLEN rows = 0;
    ASSERT_EQ(SQLRowCount(s.get(), &rows), SQL_SUCCESS);
    EXPECT_EQ(rows, 1);

    Stmt q(*conn);
    ASSERT_EQ(q.exec("SELECT ID, N, T, V, W FROM PARAMS"), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(q.get()), SQL_SUCCESS);
    EXPECT_EQ(q.text(1), "9007199254740993"); // NUMERIC(18,0) as text: no decimal point
    EXPECT_EQ(q.text(2), "-17");
    EXPECT_EQ(q.text(3), "2024-02-29 13:14:15.125");
    EXPECT_EQ(q.text(4), "abcdef");
    EXPECT_EQ(q.text(5), "<NULL>");
    // Coming back to a column reads it again, here in other C types.
    SQL_TIMESTAMP_STRUCT ts{};
    SQLLEN ind = 0;
    ASSERT_EQ(SQLGetData(q.get(), 3, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind), SQL_SUCCESS);
    EXPECT_EQ(ts.year, 2024);
    EXPECT_EQ(ts.month, 2);
    EXPECT_EQ(ts.day, 29);
    EXPECT_EQ(ts.second, 15);
    // The fraction counts nanoseconds, so .125 s is 125000000.
    EXPECT_EQ(ts.fraction, 125000000u);
    double d = 0;
    ASSERT_EQ(SQLGetData(q.get(), 1, SQL_C_DOUBLE, &d, 0, &ind), SQL_SUCCESS);
    // 2^53 + 1 lies halfway between two doubles, and rounding to even gives 2^53. The loss belongs
    // to the C type asked for here: the same column read as text above was exact.
    EXPECT_EQ(d, 9007199254740992.0);
    EXPECT_EQ(SQLFetch(q.get()), SQL_NO_DATA);
}

TEST_P(StatementTest, BadParameterTextGivesAConversionError)
{
    Stmt s(*conn);
    s.run("CREATE TABLE BADPARAM (ID NUMERIC(18,0))");
    ASSERT_EQ(s.prepare("INSERT INTO BADPARAM (ID) VALUES (?)"), SQL_SUCCESS);
    // Begins with valid digits, so a conversion that stopped at the first bad character would
    // store 12 without complaint.
    char id[] = "12ab";
    ASSERT_EQ(SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0, id, 0, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(SQLExecute(s.get()), SQL_ERROR);
    EXPECT_EQ(s.diag().state, "22018") << s.diag().text;
    // An unbound parameter is an error too, not garbage.
    ASSERT_EQ(SQLFreeStmt(s.get(), SQL_RESET_PARAMS), SQL_SUCCESS);
    // The reset drops the bindings but leaves the statement prepared, so the missing parameter is
    // the only thing wrong with this execution.
    EXPECT_EQ(SQLExecute(s.get()), SQL_ERROR);
    EXPECT_EQ(s.diag().state, "07002");
    Stmt q(*conn);
    EXPECT_EQ(q.scalar("SELECT COUNT(*) FROM BADPARAM"), "0");
}

TEST_P(StatementTest, FiveMegabyteBinaryParameterRoundTrips)
{
    Stmt s(*conn);
    s.run("CREATE TABLE BIG (ID INTEGER, DATA BLOB)");
    // 5243003 bytes: 80 chunks of 65536 and a rest of 123, so the last read is a short one. The
    // generator has a fixed seed, so each run sends the same bytes.
    std::vector<unsigned char> data(5 * 1024 * 1024 + 123);
    std::mt19937 rng(7);
    for (auto& b : data)
        b = static_cast<unsigned char>(rng());
    ASSERT_EQ(s.prepare("INSERT INTO BIG (ID, DATA) VALUES (1, ?)"), SQL_SUCCESS);
    SQLLEN len = static_cast<SQLLEN>(data.size());
    // As the data layer binds it: column size and buffer length = data length.
    ASSERT_EQ(SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_BINARY, data.size(), 0, data.data(), len,
                               &len),
              SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(s.get()), SQL_SUCCESS) << s.diag().text;

    Stmt q(*conn);
    ASSERT_EQ(q.exec("SELECT DATA FROM BIG WHERE ID = 1"), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(q.get()), SQL_SUCCESS);
    std::vector<unsigned char> back;
    std::vector<unsigned char> chunk(65536);
    SQLLEN ind = 0;
    SQLRETURN rc;
    int calls = 0;
    while ((rc = SQLGetData(q.get(), 1, SQL_C_BINARY, chunk.data(), static_cast<SQLLEN>(chunk.size()), &ind))
           != SQL_NO_DATA) {
        ASSERT_TRUE(SQL_SUCCEEDED(rc)) << q.diag().text;
        if (calls++ == 0) {
            EXPECT_EQ(ind, static_cast<SQLLEN>(data.size())); // first call: the whole length
        }
        // ind is the length left before the call: 5243003 at first, then 5177467, and 123 at the
        // end. Only the smaller of it and the buffer size has been written to chunk.
        const size_t got = std::min<size_t>(chunk.size(), static_cast<size_t>(ind));
        back.insert(back.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
        if (rc == SQL_SUCCESS)
            break;
        // Reached only while more data follows: each incomplete chunk must carry the truncation
        // warning, and the last one leaves through the break above.
        EXPECT_EQ(q.diag().state, "01004");
    }
    // 81 calls are expected. A driver that handed over much less or more per call would still be
    // caught by the comparison of the bytes below.
    EXPECT_GT(calls, 70);
    EXPECT_TRUE(back == data);
}

TEST_P(StatementTest, LongTextReadsInChunksAndByteValuesPassUnchanged)
{
    Stmt s(*conn);
    s.run("CREATE TABLE BYTES (ID INTEGER, V VARCHAR(255) CHARACTER SET NONE, TX BLOB SUB_TYPE TEXT)");
    std::string all;
    // Byte 0 is left out because the text is later appended as a C string, which would end there.
    // Bytes from 128 up are included; the column has CHARACTER SET NONE, so no character set gives
    // them a meaning.
    for (int b = 1; b <= 255; ++b)
        all += static_cast<char>(b);
    std::string longText;
    for (int i = 0; longText.size() < 100000; ++i)
        longText += "line " + std::to_string(i) + "\n";
    ASSERT_EQ(s.prepare("INSERT INTO BYTES (ID, V, TX) VALUES (1, ?, ?)"), SQL_SUCCESS);
    // One parameter has an explicit length and the other is null-terminated, so both ways of
    // giving a text length are covered.
    SQLLEN allLen = static_cast<SQLLEN>(all.size()), textLen = SQL_NTS;
    ASSERT_EQ(SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0, all.data(), 0, &allLen),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(s.get(), 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR, longText.size(), 0,
                               longText.data(), 0, &textLen),
              SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(s.get()), SQL_SUCCESS) << s.diag().text;

    Stmt q(*conn);
    EXPECT_EQ(q.scalar("SELECT OCTET_LENGTH(V) FROM BYTES"), "255");
    // Bound column and SQLGetData both give the exact bytes.
    ASSERT_EQ(q.exec("SELECT V, TX, V FROM BYTES WHERE ID = 1"), SQL_SUCCESS);
    // V is selected twice so that the same value arrives once through a bound column and once
    // through SQLGetData. The buffer has room for the 255 bytes and the terminator.
    char bound[260];
    SQLLEN boundLen = 0;
    ASSERT_EQ(SQLBindCol(q.get(), 3, SQL_C_CHAR, bound, sizeof bound, &boundLen), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(q.get()), SQL_SUCCESS);
    EXPECT_EQ(boundLen, 255);
    EXPECT_EQ(std::string(bound, 255), all);
    EXPECT_EQ(q.text(1), all);
    // 100 kB of text in 1000-byte pieces.
    std::string back;
    char piece[1000];
    SQLLEN ind = 0;
    SQLRETURN rc;
    int calls = 0;
    // Unlike the binary loop, this one does not stop at SQL_SUCCESS, so it also checks that one
    // more call after the last piece answers SQL_NO_DATA and not the text again.
    while ((rc = SQLGetData(q.get(), 2, SQL_C_CHAR, piece, sizeof piece, &ind)) != SQL_NO_DATA) {
        ASSERT_TRUE(SQL_SUCCEEDED(rc));
        back += piece;
        ++calls;
    }
    EXPECT_EQ(back, longText);
    // Each call delivers 999 characters and a terminator, so the count is the length divided by
    // 999, rounded up. The text has 100001 bytes: (100001 + 998) / 999 gives 101.
    EXPECT_EQ(calls, static_cast<int>((longText.size() + 998) / 999));
}

TEST_P(StatementTest, AutocommitOffKeepsWorkUntilEndTran)
{
    Stmt s(*conn);
    s.run("CREATE TABLE TXN (ID INTEGER)");
    // A connection sees its own uncommitted rows, so only a second one can tell whether work has
    // been committed. Its statement is declared after it and is therefore freed first.
    Conn other(env);
    ASSERT_TRUE(SQL_SUCCEEDED(other.connect(cs())));
    Stmt o(other);

    conn->setAutocommit(false);
    s.run("INSERT INTO TXN VALUES (1)");
    EXPECT_EQ(o.scalar("SELECT COUNT(*) FROM TXN"), "0");
    ASSERT_EQ(conn->endTran(false), SQL_SUCCESS);
    // The rollback must have removed row 1. This count itself runs with auto-commit off, so it
    // belongs to the same unit of work as the insert that follows, and the commit ends both.
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM TXN"), "0");
    s.run("INSERT INTO TXN VALUES (2)");
    ASSERT_EQ(conn->endTran(true), SQL_SUCCESS);
    EXPECT_EQ(o.scalar("SELECT COUNT(*) FROM TXN"), "1");

    conn->setAutocommit(true);
    s.run("INSERT INTO TXN VALUES (3)");
    EXPECT_EQ(o.scalar("SELECT COUNT(*) FROM TXN"), "2");
}

TEST_P(StatementTest, PrepareDescribesWithoutRunningAndHoldsNoTransaction)
{
    Stmt s(*conn);
    const std::string attachment = s.scalar("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    Conn other(env);
    ASSERT_TRUE(SQL_SUCCEEDED(other.connect(cs())));
    Stmt o(other);
    // Asked from the other connection and filtered by this one's attachment number, so the
    // transaction of the monitoring query itself is not counted.
    const std::string openTransactions =
        "SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = " + attachment;

    // The generator procedure fails for an unknown sequence once it runs:
    // preparing and describing it must not run it.
    ASSERT_EQ(s.prepare("SELECT AVAL FROM NEXTVAL('NOPE')"), SQL_SUCCESS) << s.diag().text;
    SQLSMALLINT cols = 0;
    ASSERT_EQ(SQLNumResultCols(s.get(), &cols), SQL_SUCCESS);
    EXPECT_EQ(cols, 1);
    SQLSMALLINT type = 0;
    ASSERT_EQ(SQLDescribeCol(s.get(), 1, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr), SQL_SUCCESS);
    EXPECT_EQ(type, SQL_NUMERIC);
    // In auto-commit mode nothing stays open on the server meanwhile ...
    EXPECT_EQ(o.scalar(openTransactions), "0");
    // ... and the statement still runs afterwards.
    SQLRETURN rc = SQLExecute(s.get());
    // The server may report the failure at execution or only when the first row is fetched; both
    // are accepted, as long as the error does come.
    if (SQL_SUCCEEDED(rc))
        rc = SQLFetch(s.get());
    EXPECT_EQ(rc, SQL_ERROR);
    EXPECT_NE(s.diag().text.find("unknown sequence 'NOPE'"), std::string::npos) << s.diag().text;
    SQLFreeStmt(s.get(), SQL_CLOSE);

    // Without auto-commit a prepare leaves the application's work alone.
    s.run("CREATE TABLE PREP (ID INTEGER)");
    conn->setAutocommit(false);
    s.run("INSERT INTO PREP VALUES (1)");
    Stmt described(*conn);
    ASSERT_EQ(described.prepare("SELECT ID FROM PREP"), SQL_SUCCESS) << described.diag().text;
    // A prepare that committed on its own would make the inserted row visible here. The rollback
    // below then shows that the row still belonged to the open transaction.
    EXPECT_EQ(o.scalar("SELECT COUNT(*) FROM PREP"), "0");
    ASSERT_EQ(conn->endTran(false), SQL_SUCCESS);
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM PREP"), "0");
    // The count above ran with auto-commit off and opened a transaction again; it is ended before
    // the mode changes.
    ASSERT_EQ(conn->endTran(true), SQL_SUCCESS);
    conn->setAutocommit(true);
}

TEST_P(StatementTest, WriteWhileACursorIsOpenKeepsTheCursor)
{
    Stmt s(*conn);
    s.run("CREATE TABLE KEEP (ID INTEGER)");
    for (int i = 1; i <= 5; ++i)
        s.run("INSERT INTO KEEP VALUES (" + std::to_string(i) + ")");
    Stmt reader(*conn);
    ASSERT_EQ(reader.exec("SELECT ID FROM KEEP ORDER BY ID"), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(reader.get()), SQL_SUCCESS);
    EXPECT_EQ(reader.text(1), "1");
    // An auto-committed write on another statement of the connection.
    s.run("INSERT INTO KEEP VALUES (100)");
    // Starts at 1 because the first row has already been fetched. If the commit of the insert had
    // closed the cursor, the loop would end at once and seen would stay 1.
    int seen = 1;
    while (SQLFetch(reader.get()) == SQL_SUCCESS)
        ++seen;
    // A lower bound, because whether the open cursor also sees the new row 100 is left open: 5 and
    // 6 are both right.
    EXPECT_GE(seen, 5);
    Conn other(env);
    ASSERT_TRUE(SQL_SUCCEEDED(other.connect(cs())));
    Stmt o(other);
    EXPECT_EQ(o.scalar("SELECT COUNT(*) FROM KEEP WHERE ID = 100"), "1");
}

TEST_P(StatementTest, NamedCursorUpdatesWhereCurrentOf)
{
    Stmt s(*conn);
    s.run("CREATE TABLE CUR (ID INTEGER, NAME VARCHAR(20))");
    s.run("INSERT INTO CUR VALUES (1, 'one')");
    s.run("INSERT INTO CUR VALUES (2, 'two')");
    s.run("INSERT INTO CUR VALUES (3, 'three')");
    // A positioned update must run in the transaction that holds the cursor. With auto-commit on,
    // the two statements could not be relied on to share one.
    conn->setAutocommit(false);
    Stmt sel(*conn);
    // The name is set before the query runs, so the cursor opens under it and the UPDATE on the
    // other statement can refer to it.
    ASSERT_EQ(SQLSetCursorName(sel.get(), (SQLCHAR*)"cursor17", SQL_NTS), SQL_SUCCESS);
    char name[32];
    SQLSMALLINT len = 0;
    ASSERT_EQ(SQLGetCursorName(sel.get(), (SQLCHAR*)name, sizeof name, &len), SQL_SUCCESS);
    EXPECT_STREQ(name, "cursor17");
    ASSERT_EQ(sel.exec("SELECT ID, NAME FROM CUR WHERE ID = 2 FOR UPDATE"), SQL_SUCCESS) << sel.diag().text;
    ASSERT_EQ(SQLFetch(sel.get()), SQL_SUCCESS);
    Stmt upd(*conn);
    ASSERT_EQ(upd.exec("UPDATE CUR SET NAME = 'zwei' WHERE CURRENT OF cursor17"), SQL_SUCCESS) << upd.diag().text;
    SQLLEN rows = 0;
    SQLRowCount(upd.get(), &rows);
    EXPECT_EQ(rows, 1);
    ASSERT_EQ(SQLCloseCursor(sel.get()), SQL_SUCCESS);
    // SQLCloseCursor reports an error when no cursor is open, whereas SQLFreeStmt with SQL_CLOSE,
    // used further down, accepts that quietly.
    EXPECT_EQ(SQLCloseCursor(sel.get()), SQL_ERROR); // nothing open any more
    EXPECT_EQ(sel.diag().state, "24000");
    ASSERT_EQ(conn->endTran(true), SQL_SUCCESS);
    // The same statement runs again under its name.
    ASSERT_EQ(sel.exec("SELECT ID, NAME FROM CUR WHERE ID = 3 FOR UPDATE"), SQL_SUCCESS) << sel.diag().text;
    ASSERT_EQ(SQLFetch(sel.get()), SQL_SUCCESS);
    ASSERT_EQ(upd.exec("UPDATE CUR SET NAME = 'drei' WHERE CURRENT OF cursor17"), SQL_SUCCESS) << upd.diag().text;
    SQLFreeStmt(sel.get(), SQL_CLOSE);
    ASSERT_EQ(conn->endTran(true), SQL_SUCCESS);
    conn->setAutocommit(true);
    // Row 1 was never under the cursor and keeps its name, which shows that each update touched
    // only the current row.
    EXPECT_EQ(s.scalar("SELECT LIST(NAME, ',') FROM (SELECT NAME FROM CUR ORDER BY ID)"), "one,zwei,drei");
}

TEST_P(StatementTest, RowCountsAndMoreResults)
{
    Stmt s(*conn);
    s.run("CREATE TABLE CNT (ID INTEGER)");
    for (int i = 0; i < 3; ++i)
        s.run("INSERT INTO CNT VALUES (" + std::to_string(i) + ")");
    ASSERT_EQ(s.exec("UPDATE CNT SET ID = ID + 10"), SQL_SUCCESS);
    SQLLEN rows = 0;
    ASSERT_EQ(SQLRowCount(s.get(), &rows), SQL_SUCCESS);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(SQLMoreResults(s.get()), SQL_NO_DATA);
    // A searched update that touches nothing answers SQL_NO_DATA (ODBC 3).
    EXPECT_EQ(s.exec("DELETE FROM CNT WHERE ID < 0"), SQL_NO_DATA);
    // rows still holds 3 from the update, so reading 0 proves that the driver wrote the count
    // although the statement answered SQL_NO_DATA.
    ASSERT_EQ(SQLRowCount(s.get(), &rows), SQL_SUCCESS);
    EXPECT_EQ(rows, 0);
    ASSERT_EQ(s.exec("SELECT ID FROM CNT"), SQL_SUCCESS);
    // Asking for the next result discards the current one, even though none of its rows has been
    // read.
    EXPECT_EQ(SQLMoreResults(s.get()), SQL_NO_DATA);
    EXPECT_EQ(SQLFetch(s.get()), SQL_ERROR); // the cursor went with the result
}

TEST_P(StatementTest, ErrorsCarrySqlStateNativeCodeAndText)
{
    Stmt s(*conn);
    s.run("CREATE TABLE PARENT (ID INTEGER NOT NULL PRIMARY KEY)");
    s.run("CREATE TABLE CHILD (ID INTEGER, PARENT_ID INTEGER REFERENCES PARENT(ID))");
    s.run("INSERT INTO PARENT VALUES (1)");
    struct Case {
        const char* sql;
        const char* state;
        SQLINTEGER native;
        const char* gds;
    };
    // The row inserted above provokes the first case, a duplicate key; the second names a parent,
    // 99, that does not exist. The others fail while the SQL is being prepared. For the last two,
    // the text only has to contain the "GDS" mark, not a particular code.
    const Case cases[] = {
        {"INSERT INTO PARENT VALUES (1)", "23000", -803, "GDS 335544665"},
        {"INSERT INTO CHILD VALUES (1, 99)", "23000", -530, "GDS 335544466"},
        {"SELEC 1 FROM RDB$DATABASE", "42000", -104, "GDS 335544569"},
        {"SELECT NOPE FROM PARENT", "42S22", -206, "GDS"},
        {"SELECT * FROM NO_SUCH_TABLE", "42S02", -204, "GDS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(s.exec(c.sql), SQL_ERROR);
        // Read before any other call on the handle, since the next statement function would clear
        // the diagnostics. Reading them does not, so the field interface below can fetch the same
        // record again.
        const Diag d = s.diag();
        EXPECT_EQ(d.state, c.state) << d.text;
        EXPECT_EQ(d.native, c.native) << d.text;
        EXPECT_NE(d.text.find(c.gds), std::string::npos) << d.text;
        EXPECT_NE(d.text.back(), '\n');
        // The same through the field interface.
        SQLINTEGER native = 0;
        // Five characters and the terminator.
        char state[6] = {0};
        SQLSMALLINT len = 0;
        EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, s.get(), 1, SQL_DIAG_NATIVE, &native, 0, nullptr), SQL_SUCCESS);
        EXPECT_EQ(native, c.native);
        EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, s.get(), 1, SQL_DIAG_SQLSTATE, state, sizeof state, &len),
                  SQL_SUCCESS);
        EXPECT_STREQ(state, c.state);
    }
    // The statement handle stays usable after errors.
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM PARENT"), "1");
}


TEST_P(StatementTest, GeneratedNameOfAnOpenCursorServesWhereCurrentOf)
{
    Stmt s(*conn);
    s.run("CREATE TABLE GENCUR (ID INTEGER, NAME VARCHAR(20))");
    s.run("INSERT INTO GENCUR VALUES (1, 'one')");
    conn->setAutocommit(false);
    Stmt sel(*conn);
    ASSERT_EQ(sel.exec("SELECT ID, NAME FROM GENCUR FOR UPDATE"), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(sel.get()), SQL_SUCCESS);
    char name[32];
    SQLSMALLINT len = 0;
    ASSERT_EQ(SQLGetCursorName(sel.get(), (SQLCHAR*)name, sizeof name, &len), SQL_SUCCESS) << sel.diag().text;
    // rfind with start position 0 can match only at the beginning, so this tests the prefix that
    // ODBC prescribes for generated cursor names.
    EXPECT_EQ(std::string(name).rfind("SQL_CUR", 0), 0u);
    Stmt upd(*conn);
    // The generated name goes into the SQL as it was returned, so the server must know the cursor
    // by that name too, not just the driver. The select has to stay open until this update has
    // run.
    ASSERT_EQ(upd.exec(std::string("UPDATE GENCUR SET NAME = 'uno' WHERE CURRENT OF ") + name), SQL_SUCCESS)
        << upd.diag().text;
    SQLFreeStmt(sel.get(), SQL_CLOSE);
    ASSERT_EQ(conn->endTran(true), SQL_SUCCESS);
    conn->setAutocommit(true);
    EXPECT_EQ(s.scalar("SELECT NAME FROM GENCUR"), "uno");
}

TEST_P(StatementTest, ProceduresAndServerExceptions)
{
    Stmt s(*conn);
    // The ID generator of the schema, as the connection asks it.
    const std::string first = s.scalar("SELECT AVAL FROM NEXTVAL('GLOBAL')");
    const std::string second = s.scalar("SELECT AVAL FROM NEXTVAL('GLOBAL')");
    ASSERT_FALSE(first.empty());
    // A decimal point would mean that the scale of 0 was lost on the way to text.
    EXPECT_EQ(first.find('.'), std::string::npos);
    // Holds only while nothing else draws from GLOBAL between the two calls.
    EXPECT_EQ(std::stoll(second), std::stoll(first) + 1);

    // An exception raised by server code: native -836 and the server's text.
    SQLRETURN rc = s.exec("SELECT AVAL FROM NEXTVAL('NOPE')");
    // As in the prepare test, the exception may surface at execution or at the first fetch.
    if (SQL_SUCCEEDED(rc))
        rc = SQLFetch(s.get());
    EXPECT_EQ(rc, SQL_ERROR);
    EXPECT_EQ(s.diag().native, -836);
    EXPECT_NE(s.diag().text.find("unknown sequence 'NOPE'"), std::string::npos) << s.diag().text;
    EXPECT_NE(s.diag().text.find("335544517"), std::string::npos) << s.diag().text;
    SQLFreeStmt(s.get(), SQL_CLOSE);

    // EXECUTE PROCEDURE gives its output parameters as one row.
    s.run("CREATE PROCEDURE TWICE (X INTEGER) RETURNS (A INTEGER, B VARCHAR(10)) AS "
          "BEGIN A = X * 2; B = 'twice ' || X; END");
    ASSERT_EQ(s.prepare("EXECUTE PROCEDURE TWICE(?)"), SQL_SUCCESS) << s.diag().text;
    // Bound by address, so x must stay in scope until SQLExecute. The procedure turns 21 into A =
    // 42 and B = 'twice 21'.
    SQLINTEGER x = 21;
    ASSERT_EQ(SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &x, 0, nullptr),
              SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(s.get()), SQL_SUCCESS) << s.diag().text;
    SQLSMALLINT cols = 0;
    ASSERT_EQ(SQLNumResultCols(s.get(), &cols), SQL_SUCCESS);
    EXPECT_EQ(cols, 2);
    ASSERT_EQ(SQLFetch(s.get()), SQL_SUCCESS);
    EXPECT_EQ(s.text(1), "42");
    EXPECT_EQ(s.text(2), "twice 21");
    // The output parameters form exactly one row, so a second fetch must find the end and not
    // deliver the same values again.
    EXPECT_EQ(SQLFetch(s.get()), SQL_NO_DATA);
}

// Runs every TEST_P above once on the embedded engine and once on the server; the plain TEST for
// ODBC 2 is not affected.
ZQ_ODBC_KINDS(StatementTest);
