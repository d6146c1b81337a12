// CExtDatabase against a real Firebird database through the project's ODBC
// driver: IDs, server time, login, statement failures in and outside their
// own transaction, quiet errors, the scalar query family, long binary
// parameters, the transactions' isolation and prepared writes.
#include "DbTestFixture.h"

#include "core/db/LikeAsTyped.h"
#include "core/db/LikePattern.h"

#include "tests/support/LogLine.h"
#include "tests/support/RunningStatement.h"
#include "tests/support/WaitFor.h"

#include <QDateTime>

#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <thread>

namespace zq::dbtest {
namespace {

using ExtDatabase = DbTest;

// Only the beginning of the formatted line is compared, so a test can name the reporting method
// without fixing the driver's wording behind it. An empty list answers false.
bool hasEntry(const std::vector<s_LogEntry>& entries, LogLevel level, const QString& start)
{
    for (const auto& e : entries)
        if (e.level == level && zq::test::LogLine(e).startsWith(start))
            return true;
    return false;
}

// Needs no scratch database, hence plain TEST instead of the fixture. The password is an
// unmistakable marker, searched for in both text members of the exception. Afterwards the object
// must count as closed, and a statement on it must throw instead of answering false.
TEST(ExtDatabaseConnect, RefusedConnectionIsAnErrorWithoutTheConnectionString)
{
    CExtDatabase db(CExtDatabase::Firebird);
    try {
        db.OpenEx("DRIVER=ZqFirebird;DBNAME=/nonexistent/zq-missing.fdb;UID=SYSDBA;PWD=zq-secret-123;");
        FAIL() << "no exception";
    } catch (const CDBException& e) {
        EXPECT_FALSE(e.m_strError.isEmpty());
        EXPECT_FALSE(e.m_strError.contains("zq-secret-123"));
        EXPECT_FALSE(e.m_strStateNativeOrigin.contains("zq-secret-123"));
    }
    EXPECT_FALSE(db.IsOpen());
    EXPECT_THROW(db.ExecuteSQL("SELECT 1 FROM RDB$DATABASE"), CDBException);
}

// The table name does not choose a sequence: if TASK answers 41, NOTE must answer 42. GEN_ID with
// a step of 0 reads the current value without advancing it, so the second attachment sees the last
// ID given out. Nothing else may draw an ID between the calls.
TEST_F(ExtDatabase, GenerateIdGivesSuccessiveValuesOfTheOneSequence)
{
    const std::int64_t task = db->GenerateID("TASK");
    const std::int64_t note = db->GenerateID("NOTE");
    EXPECT_GT(task, 0);
    EXPECT_EQ(note, task + 1);
    auto s = s_scratch->attach();
    EXPECT_EQ(s.queryValue("SELECT GEN_ID(\"GLOBAL\", 0) FROM RDB$DATABASE"), std::to_string(note));
}

// The server's fields are put together as a local time and compared with this machine's clock, so
// both must agree on the time zone. The difference may go either way.
TEST_F(ExtDatabase, NowIsTheServersTime)
{
    const CTimestamp now = db->Now();
    ASSERT_FALSE(now.IsNull());
    const QDateTime server(QDate(now.year, now.month, now.day), QTime(now.hour, now.minute, now.second));
    EXPECT_LT(std::abs(server.secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(ExtDatabase, GetUserIsTheLogin)
{
    EXPECT_EQ(db->GetUser(), "SYSDBA");
}

// The second argument asks ExecuteSQL for a transaction of its own. The first insert runs without
// it and is kept, so the second breaks on the duplicate ID inside that transaction. The outcome is
// then false instead of an exception, with one message shown and an error in the log.
TEST_F(ExtDatabase, FailureInsideItsOwnTransactionRollsBackShowsAndAnswersFalse)
{
    db->ExecuteSQL("INSERT INTO T_PARENT (ID) VALUES (1001)");
    EXPECT_FALSE(db->ExecuteSQL("INSERT INTO T_PARENT (ID) VALUES (1001)", true));
    ASSERT_EQ(answers.Count(), 1);
    EXPECT_FALSE(answers.LastText().isEmpty());
    EXPECT_FALSE(answers.LastText().endsWith(u'\n'));
    EXPECT_FALSE(answers.LastText().endsWith(u'\r'));
    EXPECT_TRUE(hasEntry(NewLogEntries(), LogLevel::Error, "CExtDatabase::ExecuteSQL: "));
    // The transaction is over: auto-commit again, so the next write is
    // visible to another connection at once.
    EXPECT_FALSE(db->InTransaction());
    EXPECT_TRUE(db->ExecuteSQL("INSERT INTO T_PARENT (ID) VALUES (1002)"));
    auto s = s_scratch->attach();
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM T_PARENT WHERE ID = 1002"), "1");
}

// Without a transaction of its own the method leaves the decision to the caller: the exception
// goes on and no message is shown, but the log still gets its entry, with the failed statement as
// its last part.
TEST_F(ExtDatabase, FailureOutsideATransactionLogsAndRethrows)
{
    try {
        db->ExecuteSQL("INSERT INTO NO_SUCH_TABLE (ID) VALUES (1)");
        FAIL() << "no exception";
    } catch (const CDBException& e) {
        EXPECT_FALSE(e.m_strError.isEmpty());
        EXPECT_FALSE(e.m_strError.endsWith(u'\n'));
        EXPECT_NE(e.m_strStateNativeOrigin.indexOf("Native:"), -1);
    }
    EXPECT_EQ(answers.Count(), 0);
    const auto entries = NewLogEntries();
    ASSERT_TRUE(hasEntry(entries, LogLevel::Error, "CExtDatabase::ExecuteSQL: "));
    EXPECT_TRUE(entries.back().text.endsWith("\r\nINSERT INTO NO_SUCH_TABLE (ID) VALUES (1)"));
}

// A quiet code changes both ways of failing. With its own transaction the call would normally
// answer false and show a message; here it throws as well, yet the transaction must still be over.
// The child row names a parent that does not exist, so both rounds meet the same error.
TEST_F(ExtDatabase, QuietErrorIsRethrownSilently)
{
    db->PushQuietError(-198);
    for (bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction);
        try {
            db->ExecuteSQL("INSERT INTO T_CHILD (ID, PARENT_ID) VALUES (1, 999999)", inTransaction);
            FAIL() << "no exception";
        } catch (const CDBException& e) {
            EXPECT_EQ(db->GetNativeError(&e), -198);
        }
        EXPECT_FALSE(db->InTransaction());
    }
    EXPECT_EQ(answers.Count(), 0);
    EXPECT_TRUE(NewLogEntries().empty());
    // Popped once, it is loud again.
    db->PopQuietError(-198);
    EXPECT_FALSE(db->ExecuteSQL("INSERT INTO T_CHILD (ID, PARENT_ID) VALUES (1, 999999)", true));
    EXPECT_EQ(answers.Count(), 1);
}

TEST_F(ExtDatabase, ServerExceptionIsMinus297AndKeepsItsText)
{
    try {
        db->ExecuteSQL("EXECUTE BLOCK AS BEGIN EXCEPTION E_ZQ_TEST; END");
        FAIL() << "no exception";
    } catch (const CDBException& e) {
        EXPECT_EQ(db->GetNativeError(&e), -297);
        EXPECT_TRUE(e.m_strError.contains("custom failure")) << e.m_strError.toStdString();
    }
}

// The first connection keeps row 6 locked with an uncommitted update while a second one writes the
// same row. Both lock timeout settings must end in the same native code. Marking -210 as quiet
// makes the failure arrive as an exception; with its own transaction the call would otherwise
// answer false.
TEST_F(ExtDatabase, RowLockedByAnotherConnectionIsMinus210)
{
    db->BeginTrans();
    db->ExecuteSQL("UPDATE T_OPTION SET NOTE = 'mine' WHERE ID = 6");
    for (const char* wait : {"LOCKTIMEOUT=0;", "LOCKTIMEOUT=1;"}) {
        SCOPED_TRACE(wait);
        CExtDatabase other(CExtDatabase::Firebird);
        other.OpenEx(ConnectString(*s_scratch) + wait);
        other.PushQuietError(-210);
        try {
            other.ExecuteSQL("UPDATE T_OPTION SET NOTE = 'theirs' WHERE ID = 6", true);
            // FAIL would return from the test and skip the Rollback below.
            ADD_FAILURE() << "no exception";
        } catch (const CDBException& e) {
            EXPECT_EQ(other.GetNativeError(&e), -210) << e.m_strError.toStdString();
        }
    }
    db->Rollback();
    EXPECT_EQ(answers.Count(), 0);
}

// The statement blocks the calling thread, so the watchdog has to be running before it starts. It
// looks for the statement through an attachment of its own, because db is busy until ExecuteSQL
// returns. The flags used by both threads are atomic.
TEST_F(ExtDatabase, AnotherThreadCancelsTheRunningStatement)
{
    std::atomic<bool> done {false};
    std::atomic<bool> ranOn {false};
    auto monitor = s_scratch->attach();
    std::thread watchdog([&] {
        // Cancel once the server runs the statement (a cancel before it
        // starts would be lost); again while it has not ended. One still
        // running at the wait's limit was not cancelled: the server ends it,
        // so that the test fails instead of waiting for the loop's end.
        std::optional<std::chrono::steady_clock::time_point> limit;
        while (!done) {
            // The statement is recognised by this piece of its text, which must stay the same as
            // the loop condition in the block executed below.
            if (zq::test::StatementRunning(monitor, "WHILE (I < 2000000000)")) {
                if (!limit)
                    limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(zq::test::WaitLimitMs);
                if (std::chrono::steady_clock::now() < *limit) {
                    db->CancelExecuting();
                } else if (!ranOn.exchange(true)) {
                    // exchange hands back the old value, so only the first pass beyond the limit
                    // ends the statement. The flag also tells the main thread, after the join,
                    // that the cancels had no effect.
                    zq::test::EndStatement(monitor, "WHILE (I < 2000000000)");
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the pace of looking
        }
    });
    try {
        db->ExecuteSQL("EXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 2000000000) DO I = I + 1; END");
        // FAIL would return with the thread still joinable, and destroying such a std::thread ends
        // the whole program. ADD_FAILURE goes on to the join.
        ADD_FAILURE() << "no exception";
    } catch (const CDBException& e) {
        // HY008 is the ODBC state for a cancelled operation, so another failure of the block does
        // not pass as a cancel.
        EXPECT_EQ(e.m_strSqlState, "HY008") << e.m_strError.toStdString();
    }
    // Set before the join, because the watchdog leaves its loop only on this flag.
    done = true;
    watchdog.join();
    EXPECT_FALSE(ranOn) << "the statement ran on after the cancels";
    EXPECT_TRUE(db->activeStatement.load() == SQL_NULL_HSTMT);
    // The connection still works.
    EXPECT_EQ(db->SQL("SELECT COUNT(*) FROM T_MANY", true), 450);
}

// The argument that elsewhere opens a transaction must neither open nor finish one here.
// InTransaction is still true after the insert, and the Rollback takes row 2001 away again, so the
// call did not commit by itself.
TEST_F(ExtDatabase, WriterInsideACallersTransactionJoinsIt)
{
    ASSERT_TRUE(db->NoTransPending());
    db->BeginTrans();
    EXPECT_FALSE(db->NoTransPending());
    EXPECT_TRUE(db->ExecuteSQL("INSERT INTO T_PARENT (ID) VALUES (2001)", true));
    EXPECT_TRUE(db->InTransaction());
    db->Rollback();
    EXPECT_EQ(db->SQL("SELECT COUNT(*) FROM T_PARENT WHERE ID = 2001", true), 0);
}

// Under Snapshot the count is 0 before and after the other connection commits 2101. The next
// transaction, under ReadCommitted, starts with 1 and goes to 2 once 2102 is committed. The
// isolation is changed only while no transaction is open.
TEST_F(ExtDatabase, ASnapshotSeesTheDatabaseAsItWasWhenItsTransactionBegan)
{
    const QString count = QStringLiteral("SELECT COUNT(*) FROM T_PARENT WHERE ID BETWEEN 2101 AND 2102");
    CExtDatabase other(CExtDatabase::Firebird);
    ASSERT_TRUE(other.OpenEx(ConnectString(*s_scratch)));

    ASSERT_TRUE(db->SetIsolation(CDatabase::Isolation::Snapshot));
    db->BeginTrans();
    EXPECT_EQ(db->SQL(count, true), 0);
    ASSERT_TRUE(other.ExecuteSQL("INSERT INTO T_PARENT (ID) VALUES (2101)", true));
    EXPECT_EQ(db->SQL(count, true), 0) << "a commit after the snapshot began stays unseen";
    db->CommitTrans();

    ASSERT_TRUE(db->SetIsolation(CDatabase::Isolation::ReadCommitted));
    db->BeginTrans();
    EXPECT_EQ(db->SQL(count, true), 1);
    ASSERT_TRUE(other.ExecuteSQL("INSERT INTO T_PARENT (ID) VALUES (2102)", true));
    EXPECT_EQ(db->SQL(count, true), 2) << "read committed sees a commit made meanwhile";
    db->CommitTrans();
    EXPECT_TRUE(db->ExecuteSQL("DELETE FROM T_PARENT WHERE ID BETWEEN 2101 AND 2102", true));
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(ExtDatabase, APreparedWriteBindsItsValuesOnEveryRun)
{
    const QString insert = QStringLiteral("INSERT INTO T_KINDS (ID, REF_ID, NAME, NUM, WHEN_AT) VALUES (?, ?, ?, ?, ?)");
    // One value is added for each question mark, in the order of the statement's columns. The
    // result is the number of rows written, so a successful insert answers 1.
    const auto run = [&](std::int64_t id, std::int64_t ref, const QString& name, std::int32_t num, const CTimestamp& at) {
        zq::db::PreparedValues values(5);
        values.Number(id);
        values.Number(ref);
        values.Text("NAME", name, 10);
        values.Int(num);
        values.Time(at);
        return db->ExecutePrepared(insert, values);
    };
    EXPECT_EQ(run(7601, 7, QStringLiteral("first"), 0, CTimestamp(2026, 3, 5, 7, 8, 9)), 1);
    EXPECT_EQ(run(7602, 0, QString(), -3, CTimestamp()), 1);
    // In SQL a single NULL makes the whole concatenation NULL, so this comparison also proves that
    // none of the four values is missing, the 0 in NUM included. The second row holds NULLs and is
    // therefore checked by conditions.
    EXPECT_EQ(db->SQL2String("SELECT REF_ID || '|' || NAME || '|' || NUM || '|' || CAST(WHEN_AT AS VARCHAR(24)) "
                             "FROM T_KINDS WHERE ID = 7601", true),
              QStringLiteral("7|first|0|2026-03-05 07:08:09.0000"));
    // An ID of 0, an empty text and the empty time are NULL; a number 0 is not.
    EXPECT_EQ(db->SQL("SELECT COUNT(*) FROM T_KINDS WHERE ID = 7602 AND REF_ID IS NULL AND NAME IS NULL "
                      "AND WHEN_AT IS NULL AND NUM = -3", true), 1);

    // A text its column cannot hold is refused before anything is written.
    for (const QString& name : {QStringLiteral("eleven long"), QString(QChar(0x0159))}) {
        // The first text has 11 characters against the limit of 10 given above. The second is the
        // single character U+0159, so it is refused for what it is and not for its length.
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(run(7603, 0, name, 1, CTimestamp()), CDBException);
        EXPECT_EQ(db->SQL("SELECT COUNT(*) FROM T_KINDS WHERE ID = 7603", true), 0);
    }
    EXPECT_TRUE(db->ExecuteSQL("DELETE FROM T_KINDS WHERE ID BETWEEN 7601 AND 7603", true));
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(ExtDatabase, ScalarQueries)
{
    // A query without a row gives 0 or an empty text, not an error, so the result alone does not
    // tell a missing row from a stored 0.
    EXPECT_EQ(db->SQL("SELECT ID FROM T_MANY WHERE ID < 0", true), 0);
    EXPECT_EQ(db->SQL2String("SELECT NAME FROM T_MANY WHERE ID < 0", true), "");
    EXPECT_EQ(db->SQL("SELECT CAST(12345 AS NUMERIC(18,0)) FROM RDB$DATABASE", true), 12345);
    EXPECT_EQ(db->SQL("SELECT CAST('2026-03-05 07:08:09' AS TIMESTAMP) FROM RDB$DATABASE", true), 0);
    EXPECT_EQ(db->SQL("SELECT N FROM T_MANY WHERE ID = 21", true), 42);
    // This is -(2^53 + 1), which a double cannot hold; a detour through double would give
    // -9007199254740992.
    EXPECT_EQ(db->SQL("SELECT CAST(-9007199254740993 AS BIGINT) FROM RDB$DATABASE", true), -9007199254740993LL);
    EXPECT_EQ(db->SQL2String("SELECT NAME FROM T_MANY WHERE ID = 7", true), "row 7");
    EXPECT_EQ(db->GetRowCount("T_MANY"), 450);

    // The array is filled beforehand to show that rows are appended and nothing is cleared: -1
    // stays at index 0, and 450 rows make 451 entries, with ID i at index i.
    CExtIDArray ids {-1};
    EXPECT_TRUE(db->SQL(ids, "SELECT ID FROM T_MANY ORDER BY ID", true));
    ASSERT_EQ(ids.size(), 451u);
    EXPECT_EQ(ids[0], -1);
    for (int i = 1; i <= 450; ++i)
        ASSERT_EQ(ids[size_t(i)], i);

    CExtStringArray names;
    EXPECT_TRUE(db->SQL(names, "SELECT NAME FROM T_MANY WHERE ID <= 3 ORDER BY ID", true));
    EXPECT_EQ(names, (CExtStringArray {"row 1", "row 2", "row 3"}));

    CIDPairArray pairs;
    EXPECT_TRUE(db->SQL(pairs, "SELECT ID, N FROM T_MANY WHERE ID IN (4, 5) ORDER BY ID", true));
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].first, 5);
    EXPECT_EQ(pairs[1].second, 10);
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(ExtDatabase, QueryParametersAreBoundNotWritten)
{
    using zq::db::QueryParam;
    EXPECT_EQ(db->SQL("SELECT ID FROM T_MANY WHERE NAME = ?", true, {QueryParam::Text("row 12")}), 12);
    // Text shaped like SQL stays a value.
    EXPECT_EQ(db->SQL("SELECT COUNT(*) FROM T_MANY WHERE NAME = ?", true, {QueryParam::Text("x' OR '1'='1")}), 0);
    EXPECT_EQ(db->SQL2String("SELECT NAME FROM T_MANY WHERE ID = ?", true, {QueryParam::Int64(31)}), "row 31");
    CExtIDArray ids;
    EXPECT_TRUE(db->SQL(ids, "SELECT ID FROM T_MANY WHERE ID BETWEEN ? AND ? ORDER BY ID", true,
                        {QueryParam::Int64(10), QueryParam::Int64(12)}));
    EXPECT_EQ(ids, (CExtIDArray {10, 11, 12}));
    EXPECT_EQ(db->SQL("SELECT COUNT(*) FROM T_MANY WHERE ? IS NULL", true, {QueryParam::Null()}), 450);

    db->ExecuteSQL("INSERT INTO T_KINDS (ID, E250) VALUES (7101, '" + CExtDatabase::Text2DB("ab") + "')");
    // The row holds text already encoded by Text2DB. StoredText has to encode its value the same
    // way, or the equality would compare plain with encoded bytes and find nothing.
    EXPECT_EQ(db->SQL("SELECT ID FROM T_KINDS WHERE E250 = ?", true, {QueryParam::StoredText("ab")}), 7101);
}

// With false as the last argument a failing query shows a message and answers the neutral value of
// its kind: 0, an empty text or false. Three such calls bring the count to 3, and the throwing
// call after them adds none.
TEST_F(ExtDatabase, FailingScalarQueryShowsOrThrows)
{
    EXPECT_EQ(db->SQL("SELECT NOPE FROM T_MANY", false), 0);
    EXPECT_EQ(answers.Count(), 1);
    EXPECT_TRUE(hasEntry(NewLogEntries(), LogLevel::Error, "CExtDatabase::SQL: "));
    EXPECT_EQ(db->SQL2String("SELECT NOPE FROM T_MANY", false), "");
    EXPECT_TRUE(hasEntry(NewLogEntries(), LogLevel::Error, "SQL2String::SQL: "));
    CExtIDArray ids;
    EXPECT_FALSE(db->SQL(ids, "SELECT NOPE FROM T_MANY", false));
    EXPECT_EQ(answers.Count(), 3);
    EXPECT_THROW(db->SQL("SELECT NOPE FROM T_MANY", true), CDBException);
    EXPECT_EQ(answers.Count(), 3);

    // A quiet error is re-thrown whatever throwOnError says.
    db->PushQuietError(-198);
    EXPECT_THROW(db->SQL("EXECUTE BLOCK RETURNS (X INTEGER) AS BEGIN "
                         "INSERT INTO T_CHILD (ID, PARENT_ID) VALUES (2, 999999); X = 1; SUSPEND; END",
                         false),
                 CDBException);
    EXPECT_EQ(answers.Count(), 3);
}

// The third argument of ExecuteSQL marks a statement as sensitive. Its quoted literals are logged
// as '***', while numbers such as -1 stay readable. The unmarked query keeps its literal.
TEST_F(ExtDatabase, StatementLogKeepsTheTextAndHidesPasswords)
{
    db->logStatements = true;
    db->SQL("SELECT COUNT(*) FROM T_MANY WHERE NAME LIKE 'row 1%'", true);
    db->ExecuteSQL("UPDATE T_OPTION SET NOTE = 'pw' WHERE ID = -1", false, true);
    const auto entries = NewLogEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, LogLevel::Info);
    EXPECT_EQ(entries[0].text, "SQL: SELECT COUNT(*) FROM T_MANY WHERE NAME LIKE 'row 1%'");
    EXPECT_EQ(entries[1].text, "SQL: UPDATE T_OPTION SET NOTE = '***' WHERE ID = -1");
    // The error line of a failing sensitive statement hides its literals too.
    db->logStatements = false;
    EXPECT_THROW(db->ExecuteSQL("UPDATE NO_SUCH_TABLE SET K = 'secret'", false, true), CDBException);
    const auto after = NewLogEntries();
    // The list still contains the earlier entries: two statement lines plus one error line make 3,
    // so the error is at index 2. With logStatements off the failing statement adds no line of its
    // own.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_TRUE(after[2].text.endsWith("\r\nUPDATE NO_SUCH_TABLE SET K = '***'"));
    EXPECT_FALSE(after[2].text.contains("secret"));
}

TEST_F(ExtDatabase, UnknownDatabaseTypeShowsTodo)
{
    CExtDatabase other(2);
    other.OpenEx(ConnectString(*s_scratch));
    EXPECT_THROW(other.Now(), CDBException);
    EXPECT_THROW(other.GenerateID("NO_SUCH_TABLE"), CDBException);
    EXPECT_EQ(other.GetUser(), "");
    EXPECT_EQ(answers.Count(), 3);
    EXPECT_EQ(answers.LastText(), "TODO");
}

TEST_F(ExtDatabase, LongBinaryParameterOf20MegabytesRoundTrips)
{
    // 20 * 1024 * 1024 gives 20971520 bytes. The fixed seed repeats the same content on every run,
    // and random bytes include zeros, which would expose any handling as zero-terminated text.
    QByteArray bytes(20 * 1024 * 1024, Qt::Uninitialized);
    std::mt19937 random(42);
    for (char& c : bytes)
        c = char(random());
    CLongBinary binary;
    binary.m_hData = zq::GlobalAlloc(size_t(bytes.size()));
    ASSERT_NE(binary.m_hData, nullptr);
    std::memcpy(zq::GlobalLock(binary.m_hData), bytes.constData(), size_t(bytes.size()));
    zq::GlobalUnlock(binary.m_hData);
    binary.m_dwDataLength = size_t(bytes.size());
    db->ExecuteSQL("INSERT INTO T_KINDS (ID) VALUES (7001)");

    s_DBParam p;
    p.kind = 1;
    // The parameter holds only a pointer, so binary has to live until ExecuteSQL has finished with
    // it.
    p.binary = &binary;
    db->ClearParameters();
    db->AddParameter(p);
    EXPECT_EQ(db->Parameters().size(), 1u);
    EXPECT_TRUE(db->ExecuteSQL("UPDATE T_KINDS SET DATA = ? WHERE ID = 7001", true));
    db->ClearParameters();
    EXPECT_TRUE(db->Parameters().empty());

    CRecordsetU rs(db.get());
    rs.Open(CRecordset::useDefaultType, "SELECT DATA FROM T_KINDS WHERE ID = 7001");
    ASSERT_FALSE(rs.IsEOF());
    CDBVariant v;
    rs.GetFieldValue(0, v);
    ASSERT_EQ(v.m_kind, CDBVariant::Kind::Binary);
    ASSERT_TRUE(v.m_pbinary);
    EXPECT_EQ(v.m_pbinary->m_dwDataLength, size_t(bytes.size()));
    EXPECT_TRUE(v.BinaryBytes() == bytes);
}

TEST_F(ExtDatabase, TextParametersAreBoundEncodedOrAnsi)
{
    db->ExecuteSQL("INSERT INTO T_KINDS (ID) VALUES (7002)");
    // The parameters are added in the order of the question marks, so the encoded text goes to
    // E250 and the code page text to NAME.
    s_DBParam encoded;
    encoded.kind = 2;
    encoded.text = QString::fromUtf8("ab\xE4\xB8\xAD");
    s_DBParam ansi;
    ansi.kind = 3;
    ansi.text = QString::fromUtf8("\xC3\xA4x");
    db->AddParameter(encoded);
    db->AddParameter(ansi);
    EXPECT_TRUE(db->ExecuteSQL("UPDATE T_KINDS SET E250 = ?, NAME = ? WHERE ID = 7002", true));
    db->ClearParameters();
    auto s = s_scratch->attach();
    // The other attachment reads raw bytes. An ASCII letter takes E1 and its own byte, U+4E2D the
    // bytes 4E 2D, so three characters make six bytes. The literal is cut into pieces because a
    // hex escape would otherwise swallow the a or b behind it.
    EXPECT_EQ(s.queryValue("SELECT E250 FROM T_KINDS WHERE ID = 7002"), std::string("\xE1" "a" "\xE1" "b" "\x4E\x2D"));
    EXPECT_EQ(s.queryValue("SELECT NAME FROM T_KINDS WHERE ID = 7002"), std::string("\xE4x"));
    EXPECT_EQ(db->SQL2String("SELECT E250 FROM T_KINDS WHERE ID = 7002", true), encoded.text);
}

// Typed text is found as it stands, in plain and in encoded columns: the
// wildcards and the escape character of the text match only themselves.
TEST_F(ExtDatabase, LikeContainsFindsTheTypedTextLiterally)
{
    using zq::db::LikeColumn;
    using zq::db::QueryParam;
    const QString rows[] = {QStringLiteral("50% off"), QStringLiteral("500 off"), QStringLiteral("a_b"), QStringLiteral("axb"),
                            QStringLiteral("O'Brien"), QStringLiteral("back\\slash"), QString::fromUtf8("Stra\xC3\x9F" "e \xE4\xB8\xAD")};
    // The ID is raised before it is used, so the rows get 7201 to 7207 in the order of the list;
    // the expected results below rely on that order.
    std::int64_t id = 7200;
    for (const QString& text : rows) {
        s_DBParam plain;
        plain.kind = 3;
        // A plain column holds only what its code page can: the CJK letter
        // goes to the encoded column alone.
        plain.text = QString(text).replace(QChar(0x4E2D), QChar(0xE9));
        s_DBParam encoded;
        encoded.kind = 2;
        encoded.text = QString(3000, u'x') + text;  // a long text: the word far behind its start
        db->AddParameter(plain);
        db->AddParameter(encoded);
        ASSERT_TRUE(db->ExecuteSQL(QStringLiteral("INSERT INTO T_KINDS (ID, NAME, E20050) VALUES (%1, ?, ?)").arg(++id), true));
        db->ClearParameters();
    }
    struct Case { QString typed; CExtIDArray plain; CExtIDArray encoded; };
    // Typed 50% finds 7201 but not "500 off" in 7202, and a_b finds 7203 but not "axb" in 7204. A
    // lone % finds just the one row that contains the sign.
    const Case cases[] = {
        {QStringLiteral("50%"), {7201}, {7201}},
        {QStringLiteral("a_b"), {7203}, {7203}},
        {QStringLiteral("'Bri"), {7205}, {7205}},
        {QStringLiteral("k\\s"), {7206}, {7206}},
        {QString::fromUtf8("\xC3\x9F" "e \xE4\xB8\xAD"), {}, {7207}},
        {QString::fromUtf8("\xC3\x9F" "e "), {7207}, {7207}},
        {QStringLiteral("%"), {7201}, {7201}},
        {QStringLiteral("off"), {7201, 7202}, {7201, 7202}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        CExtIDArray plain, encoded;
        // The pattern is bound as a value, while LikeEscape is part of the statement's text right
        // behind the question mark; the two belong together.
        ASSERT_TRUE(db->SQL(plain, QStringLiteral("SELECT ID FROM T_KINDS WHERE ID > 7200 AND NAME LIKE ?%1 ORDER BY ID")
                                       .arg(QLatin1String(zq::db::LikeEscape)),
                            true, {zq::db::LikeContains(c.typed, LikeColumn::Plain)}));
        ASSERT_TRUE(db->SQL(encoded, QStringLiteral("SELECT ID FROM T_KINDS WHERE ID > 7200 AND E20050 LIKE ?%1 ORDER BY ID")
                                         .arg(QLatin1String(zq::db::LikeEscape)),
                            true, {zq::db::LikeContains(c.typed, LikeColumn::Stored)}));
        EXPECT_EQ(plain, c.plain);
        EXPECT_EQ(encoded, c.encoded);
    }
    // Every byte the encoding may produce for the three special characters is escaped.
    EXPECT_EQ(zq::db::LikeEscapedBytes(QByteArray("a%b_c\\d")), QByteArray("a\\%b\\_c\\\\d"));
}

// Typed % and _ are wildcards (a stored character is two bytes, so _ is two
// there); quotes, the escape character and every other character are found
// as they stand, in plain and in encoded columns.
TEST_F(ExtDatabase, LikeContainsAsTypedLetsTheTypedWildcardsWork)
{
    using zq::db::LikeColumn;
    const QString rows[] = {QStringLiteral("50% off"), QStringLiteral("500 off"), QStringLiteral("a_b"), QStringLiteral("axb"),
                            QStringLiteral("O'Brien"), QStringLiteral("back\\slash"), QString::fromUtf8("Stra\xC3\x9F" "e")};
    std::int64_t id = 7300;
    for (const QString& text : rows) {
        s_DBParam plain;
        plain.kind = 3;
        plain.text = text;
        s_DBParam encoded;
        encoded.kind = 2;
        encoded.text = text;
        db->AddParameter(plain);
        db->AddParameter(encoded);
        ASSERT_TRUE(db->ExecuteSQL(QStringLiteral("INSERT INTO T_KINDS (ID, NAME, E20050) VALUES (%1, ?, ?)").arg(++id), true));
        db->ClearParameters();
    }
    struct Case { QString typed; CExtIDArray found; };
    // Here 50% finds 7301 and 7302, whereas 5_0 wants one character in between and finds only "500
    // off". The last text is bound as a value, so its quote ends nothing: it matches no row, and
    // the table is still there for the query on the second column.
    const Case cases[] = {
        {QStringLiteral("50%"), {7301, 7302}},
        {QStringLiteral("5_0"), {7302}},
        {QStringLiteral("a_b"), {7303, 7304}},
        {QStringLiteral("o%f"), {7301, 7302}},
        {QStringLiteral("'Bri"), {7305}},
        {QStringLiteral("k\\s"), {7306}},
        {QString::fromUtf8("\xC3\x9F"), {7307}},
        {QStringLiteral("%"), {7301, 7302, 7303, 7304, 7305, 7306, 7307}},
        {QStringLiteral("x'; DROP TABLE T_KINDS; --"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        for (const LikeColumn kind : {LikeColumn::Plain, LikeColumn::Stored}) {
            const auto pattern = zq::db::LikeContainsAsTyped(c.typed, kind);
            ASSERT_TRUE(pattern.has_value()) << "every character fits both columns";
            CExtIDArray found;
            ASSERT_TRUE(db->SQL(found, QStringLiteral("SELECT ID FROM T_KINDS WHERE ID > 7300 AND %1 LIKE ?%2 ORDER BY ID")
                                           .arg(kind == LikeColumn::Plain ? QStringLiteral("NAME") : QStringLiteral("E20050"),
                                                QLatin1String(zq::db::LikeEscape)),
                                true, {*pattern}));
            EXPECT_EQ(found, c.found) << (kind == LikeColumn::Plain ? "plain" : "stored");
        }
    }
}

// A character a plain column's code page cannot hold is in none of its rows:
// the helper says so instead of giving a pattern. A stored column holds every
// character, and its pattern finds the row that has it.
TEST_F(ExtDatabase, LikeContainsAsTypedSaysWhenAPlainColumnCannotHoldTheText)
{
    using zq::db::LikeColumn;
    const QString cyrillic = QString::fromUtf8("\xD0\x9C\xD0\xB8\xD1\x80");  // not in the plain code page
    s_DBParam encoded;
    encoded.kind = 2;
    encoded.text = QStringLiteral("peace: ") + cyrillic;
    db->AddParameter(encoded);
    ASSERT_TRUE(db->ExecuteSQL(QStringLiteral("INSERT INTO T_KINDS (ID, NAME, E20050) VALUES (7400, 'peace', ?)"), true));
    db->ClearParameters();
    struct Case { QString typed; LikeColumn kind; bool pattern; };
    // One character outside the code page is enough: a% would fit by itself, but with a Cyrillic
    // letter behind it the plain column gets no pattern.
    const Case cases[] = {
        {cyrillic, LikeColumn::Plain, false},
        {QStringLiteral("a%") + cyrillic.left(1), LikeColumn::Plain, false},
        {cyrillic, LikeColumn::Stored, true},
        {QStringLiteral("peace"), LikeColumn::Plain, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(zq::db::LikeContainsAsTyped(c.typed, c.kind).has_value(), c.pattern);
    }
    CExtIDArray found;
    // The pattern is the first letter, a wildcard and the third letter. The typed _ has to cover
    // both stored bytes of the middle letter, or row 7400 would not be found.
    ASSERT_TRUE(db->SQL(found, QStringLiteral("SELECT ID FROM T_KINDS WHERE ID = 7400 AND E20050 LIKE ?%1")
                                   .arg(QLatin1String(zq::db::LikeEscape)),
                        true, {*zq::db::LikeContainsAsTyped(cyrillic.left(1) + QStringLiteral("_") + cyrillic.mid(2), LikeColumn::Stored)}));
    EXPECT_EQ(found, CExtIDArray({7400}));
}


} // namespace
} // namespace zq::dbtest
