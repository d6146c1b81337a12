// Hostile and broken input through the driver manager: length indicators
// that are no lengths, wide text the connection cannot carry, impossible
// dates, values at the edge of the 64-bit range, a braced connection value
// with a tab. Each ends in its ODBC error and nothing is stored.
#include "platform/odbc/tests/OdbcTestKit.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace zq::odbctest;

class BadInputTest : public OdbcKindTest {
protected:
    // Rows of a table, through a second statement.
    std::string count(const std::string& table)
    {
        // A statement of its own leaves the prepared text, bindings and cursor of the statement
        // under test alone, so a test can count rows at any point.
        Stmt q(*conn);
        return q.scalar("SELECT COUNT(*) FROM " + table);
    }
};

TEST_P(BadInputTest, NegativeLengthIndicatorsAreRefusedBeforeAnythingIsRead)
{
    Stmt s(*conn);
    s.run("CREATE TABLE NEGLEN (B BLOB SUB_TYPE TEXT, V VARCHAR(20))");
    // As input lengths ODBC knows -1 (NULL), -2 (data at execution), -3 (zero-terminated) and
    // values from -100 down (SQL_LEN_DATA_AT_EXEC). The five here, -4 to -7 and -50, fall in the
    // gap between and give no usable length for an INSERT parameter.
    const SQLLEN values[] = {SQL_NO_TOTAL, SQL_DEFAULT_PARAM, -6, -7, -50};
    for (const char* column : {"B", "V"}) {
        for (SQLLEN value : values) {
            SCOPED_TRACE(std::string(column) + " " + std::to_string(value));
            ASSERT_EQ(s.prepare(std::string("INSERT INTO NEGLEN (") + column + ") VALUES (?)"), SQL_SUCCESS);
            char text[] = "abc";
            // The driver gets the address of ind and its value counts at SQLExecute, so the bind
            // succeeds and the refusal is expected only from the execute.
            SQLLEN ind = value;
            ASSERT_EQ(SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR, 20, 0, text, 0, &ind),
                      SQL_SUCCESS);
            EXPECT_EQ(SQLExecute(s.get()), SQL_ERROR);
            EXPECT_EQ(s.diag().state, "HY090") << s.diag().text;
            // Drops the binding to text and ind, which go out of scope at the end of this round
            // while s lives on.
            SQLFreeStmt(s.get(), SQL_RESET_PARAMS);
        }
    }
    // Counted once after ten refused executes, two columns times five values.
    EXPECT_EQ(count("NEGLEN"), "0");
}

TEST_P(BadInputTest, WideTextOutsideTheCharacterSetIsRefusedNotReplaced)
{
    Stmt s(*conn);
    s.run("CREATE TABLE WIDE (V VARCHAR(40) CHARACTER SET NONE)");
    const std::u16string privet = u"Привет";
    ASSERT_EQ(s.prepare("INSERT INTO WIDE (V) VALUES (?)"), SQL_SUCCESS);
    // Lengths of SQL_C_WCHAR data are in bytes, not characters: six letters of two bytes give 12.
    SQLLEN len = static_cast<SQLLEN>(privet.size() * 2);
    ASSERT_EQ(SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 40, 0,
                               const_cast<char16_t*>(privet.data()), len, &len),
              SQL_SUCCESS);
    // An insert with replacement characters would return success here, so both the error and the
    // empty table are checked.
    EXPECT_EQ(SQLExecute(s.get()), SQL_ERROR);
    EXPECT_EQ(s.diag().state, "22018") << s.diag().text;
    EXPECT_EQ(count("WIDE"), "0");
}

TEST_P(BadInputTest, WideTextTravelsExactlyOnAUtf8Connection)
{
    Stmt setup(*conn);
    // Made on the fixture's connection, but filled and read through a second one that asks for
    // UTF8. The VARCHAR and the BLOB receive the same text.
    setup.run("CREATE TABLE WIDEUTF (ID INTEGER, V VARCHAR(40) CHARACTER SET UTF8, B BLOB SUB_TYPE TEXT CHARACTER SET UTF8)");
    Conn utf(env);
    ASSERT_TRUE(SQL_SUCCEEDED(utf.connect(cs("CHARSET=UTF8;")))) << utf.diag().text;
    Stmt s(utf);
    const std::u16string text = u"Привет, \U0001F600 Grüße";
    ASSERT_EQ(s.prepare("INSERT INTO WIDEUTF (ID, V, B) VALUES (1, ?, ?)"), SQL_SUCCESS);
    // The text has 16 UTF-16 units, the emoji taking two of them, so the length is 32 bytes. Both
    // parameters share the data but have an indicator of their own.
    SQLLEN len = static_cast<SQLLEN>(text.size() * 2), len2 = len;
    auto* data = const_cast<char16_t*>(text.data());
    ASSERT_EQ(SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 40, 0, data, len, &len),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(s.get(), 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WLONGVARCHAR, 40, 0, data, len2, &len2),
              SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(s.get()), SQL_SUCCESS) << s.diag().text;
    // CHAR_LENGTH counts characters, and the surrogate pair is one of them: 16 units less one
    // gives 15.
    EXPECT_EQ(s.scalar("SELECT CHAR_LENGTH(V) FROM WIDEUTF"), std::to_string(text.size() - 1)); // one pair
    // Stored as the UTF-8 of the text. (Wide reading through unixODBC is the
    // driver manager's own conversion of the driver's bytes.)
    ASSERT_EQ(s.exec("SELECT V, B FROM WIDEUTF"), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(s.get()), SQL_SUCCESS);
    // The emoji is spelt as its four UTF-8 bytes. The space after \x80 also ends the hex escape,
    // which would otherwise take in any hex digit that followed. The other letters rely on the
    // compiler keeping narrow literals as UTF-8.
    EXPECT_EQ(s.text(1), "Привет, \xF0\x9F\x98\x80 Grüße");
    EXPECT_EQ(s.text(2), "Привет, \xF0\x9F\x98\x80 Grüße");
}

TEST_P(BadInputTest, ImpossibleDatesAreRefusedNotShifted)
{
    Stmt s(*conn);
    s.run("CREATE TABLE BADDATE (T TIMESTAMP, D DATE, TM TIME)");
    // One field is wrong in each case: month 13, day 0, 30 February of a leap year, minute 75. The
    // last fraction is 1,000,000,000 ns, a whole second and one more than the largest allowed, and
    // it has a state of its own.
    const struct {
        SQL_TIMESTAMP_STRUCT ts;
        const char* state;
    } cases[] = {
        {{2024, 13, 1, 0, 0, 0, 0}, "22007"},  {{2024, 1, 0, 0, 0, 0, 0}, "22007"},
        {{2024, 2, 30, 0, 0, 0, 0}, "22007"},  {{2024, 1, 1, 10, 75, 0, 0}, "22007"},
        {{2024, 1, 1, 0, 0, 0, 1000000000u}, "22008"},
    };
    ASSERT_EQ(s.prepare("INSERT INTO BADDATE (T) VALUES (?)"), SQL_SUCCESS);
    // Bound once for all cases. The loop only overwrites ts, and the next SQLExecute reads the new
    // content through the same address.
    SQL_TIMESTAMP_STRUCT ts{};
    ASSERT_EQ(SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 24, 4, &ts, 0,
                               nullptr),
              SQL_SUCCESS);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ts.month) + "/" + std::to_string(c.ts.day) + " " + std::to_string(c.ts.minute));
        ts = c.ts;
        EXPECT_EQ(SQLExecute(s.get()), SQL_ERROR);
        EXPECT_EQ(s.diag().state, c.state) << s.diag().text;
    }
    // The same statement is prepared anew, and parameter 1 is bound again, which replaces the
    // timestamp binding.
    ASSERT_EQ(s.prepare("INSERT INTO BADDATE (D) VALUES (?)"), SQL_SUCCESS);
    // 2023 is no leap year, so 29 February is missing from it.
    SQL_DATE_STRUCT d{2023, 2, 29};
    ASSERT_EQ(SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &d, 0, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(SQLExecute(s.get()), SQL_ERROR);
    EXPECT_EQ(s.diag().state, "22007");
    ASSERT_EQ(s.prepare("INSERT INTO BADDATE (TM) VALUES (?)"), SQL_SUCCESS);
    // Hours end at 23.
    SQL_TIME_STRUCT t{24, 0, 0};
    ASSERT_EQ(SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_TYPE_TIME, SQL_TYPE_TIME, 8, 0, &t, 0, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(SQLExecute(s.get()), SQL_ERROR);
    EXPECT_EQ(s.diag().state, "22007");
    // Seven executes were refused: five timestamps, one date and one time.
    EXPECT_EQ(count("BADDATE"), "0");
}

TEST_P(BadInputTest, TimestampFractionsKeepTheirMillisecondsWhateverTheDigits)
{
    Stmt s(*conn);
    s.run("CREATE TABLE FRACTION (ID INTEGER, T TIMESTAMP, TM TIME)");
    // fraction is in nanoseconds and the column keeps units of 1/10,000 s. 123456789 ns is
    // 1234.56789 units, rounded to 1235; 999950000 ns is 9999.5 units, rounded to 10000, which
    // carries second 09 to 10. Trailing zeros are not printed, so .2500 reads .25.
    const struct {
        SQLSMALLINT digits;
        SQLUINTEGER fraction;
        const char* text;
    } cases[] = {
        {0, 250000000u, "2024-02-29 07:08:09.25"},   // digits 0 still keeps the fraction
        {3, 250000000u, "2024-02-29 07:08:09.25"},
        {9, 123456789u, "2024-02-29 07:08:09.1235"}, // finer than 1/10,000 s: rounded
        {4, 999950000u, "2024-02-29 07:08:10"},      // rounded up into the next second
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(s.prepare("INSERT INTO FRACTION (ID, T, TM) VALUES (?, ?, ?)"), SQL_SUCCESS);
        SQLINTEGER key = ++id;
        SQL_TIMESTAMP_STRUCT ts{2024, 2, 29, 7, 8, 9, c.fraction};
        ASSERT_EQ(SQLBindParameter(s.get(), 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &key, 0, nullptr),
                  SQL_SUCCESS);
        // Parameters 2 and 3 read the same struct. The TIME column is given a full timestamp too,
        // and must keep only its time part, fraction included.
        for (SQLUSMALLINT p : {2, 3})
            ASSERT_EQ(SQLBindParameter(s.get(), p, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23,
                                       c.digits, &ts, 0, nullptr),
                      SQL_SUCCESS);
        ASSERT_EQ(SQLExecute(s.get()), SQL_SUCCESS) << s.diag().text;
        Stmt q(*conn);
        EXPECT_EQ(q.scalar("SELECT T FROM FRACTION WHERE ID = " + std::to_string(key)), c.text);
        // The date and the space after it take 11 characters, so substr(11) leaves the time, such
        // as "07:08:09.25".
        EXPECT_EQ(q.scalar("SELECT TM FROM FRACTION WHERE ID = " + std::to_string(key)), std::string(c.text).substr(11));
    }
}

TEST_P(BadInputTest, DoubleOutsideTheBigintRangeIsOutOfRange)
{
    Stmt s(*conn);
    // An empty state marks a value that must arrive as expect. The edge is uneven: -2^63 fits a
    // BIGINT, 2^63 does not. As a double the largest BIGINT, 2^63 - 1, rounds up to 2^63, so a
    // range check that compares with "greater than" that double would let 2^63 through.
    const struct {
        const char* value;
        const char* state;
        SQLBIGINT expect;
    } cases[] = {
        {"9.25e18", "22003", 0},
        // Exactly 2^63 and -2^63 (decimal literals of that size round away).
        {"-CAST(CAST(-9223372036854775808 AS BIGINT) AS DOUBLE PRECISION)", "22003", 0},
        {"CAST(CAST(-9223372036854775808 AS BIGINT) AS DOUBLE PRECISION)", "", INT64_MIN},
        {"-9.25e18", "22003", 0},
        {"9.0e18", "", 9000000000000000000LL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(s.exec(std::string("SELECT CAST(") + c.value + " AS DOUBLE PRECISION) FROM RDB$DATABASE"),
                  SQL_SUCCESS) << s.diag().text;
        ASSERT_EQ(SQLFetch(s.get()), SQL_SUCCESS);
        SQLBIGINT v = 0;
        SQLLEN ind = 0;
        // The fetch has already succeeded, so a range error can come only from this conversion to
        // a 64-bit integer.
        const SQLRETURN rc = SQLGetData(s.get(), 1, SQL_C_SBIGINT, &v, 0, &ind);
        if (*c.state) {
            EXPECT_EQ(rc, SQL_ERROR);
            EXPECT_EQ(s.diag().state, c.state);
        } else {
            EXPECT_EQ(rc, SQL_SUCCESS) << s.diag().text;
            EXPECT_EQ(v, c.expect);
        }
        // Closes the cursor so that s can execute the next case.
        SQLFreeStmt(s.get(), SQL_CLOSE);
    }
}

TEST_P(BadInputTest, CompletedConnectionStringKeepsABracedTab)
{
    Conn other(env);
    ASSERT_TRUE(SQL_SUCCEEDED(other.connect(cs("APPNAME={\treport};"))));
    // Fed back as it came, the completed string names the same value.
    const std::string& completed = other.completed();
    // The braces are part of the search, so a string that gave the value bare, or without its tab,
    // would not match.
    EXPECT_NE(completed.find("APPNAME={\treport}"), std::string::npos) << completed;
}

ZQ_ODBC_KINDS(BadInputTest);
