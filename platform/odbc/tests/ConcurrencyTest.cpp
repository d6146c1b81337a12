// Statements that meet other threads and connections: SQLCancel from a
// second thread, the lock timeout of write transactions, a connection lost
// under a statement, and unixODBC's own isql tool on the driver.
#include "platform/odbc/tests/OdbcTestKit.h"
#include "tests/support/TcpRelay.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

using namespace zq::odbctest;
using namespace std::chrono_literals;

namespace {

// A selectable block that counts for about a minute unless stopped.
const char* kEndless = "EXECUTE BLOCK RETURNS (N BIGINT) AS BEGIN N = 0; "
                       "WHILE (N < 1000000000) DO N = N + 1; SUSPEND; END";

struct Outcome {
    SQLRETURN rc = SQL_SUCCESS;
    Diag diag;
    std::chrono::steady_clock::duration took{};
};

// Runs the endless query on `s` in a thread; `stop` is called repeatedly from
// this thread until the query ends (or 20 s pass).
template <class Stop>
Outcome runAndStop(Stmt& s, Stop stop)
{
    Outcome out;
    std::atomic<bool> done{false};
    const auto start = std::chrono::steady_clock::now();
    std::thread worker([&] {
        out.rc = s.exec(kEndless);
        if (SQL_SUCCEEDED(out.rc))
            out.rc = SQLFetch(s.get());
        out.diag = s.diag();
        done = true;
    });
    std::this_thread::sleep_for(300ms);
    while (!done && std::chrono::steady_clock::now() - start < 20s) {
        stop();
        std::this_thread::sleep_for(200ms);
    }
    worker.join();
    out.took = std::chrono::steady_clock::now() - start;
    return out;
}

} // namespace

class ConcurrencyTest : public OdbcKindTest {};

TEST_P(ConcurrencyTest, CancelFromAnotherThreadEndsTheRunningStatement)
{
    Stmt s(*conn);
    EXPECT_EQ(SQLCancel(s.get()), SQL_SUCCESS); // nothing runs: no effect
    const Outcome out = runAndStop(s, [&] { SQLCancel(s.get()); });
    EXPECT_EQ(out.rc, SQL_ERROR);
    EXPECT_EQ(out.diag.state, "HY008") << out.diag.text;
    EXPECT_LT(out.took, 15s);
    // The connection goes on working.
    SQLFreeStmt(s.get(), SQL_CLOSE);
    EXPECT_EQ(s.scalar("SELECT 7 FROM RDB$DATABASE"), "7");
}

TEST_P(ConcurrencyTest, CancelEndsAWaitForALockedRow)
{
    Stmt s(*conn);
    s.run("CREATE TABLE WAITED (ID INTEGER, N INTEGER)");
    s.run("INSERT INTO WAITED VALUES (1, 0)");
    conn->setAutocommit(false);
    s.run("UPDATE WAITED SET N = 1 WHERE ID = 1");

    Conn other(env);
    ASSERT_TRUE(SQL_SUCCEEDED(other.connect(cs("LOCKTIMEOUT=-1;")))); // would wait forever
    Stmt o(other);
    std::atomic<bool> done{false};
    SQLRETURN rc = SQL_SUCCESS;
    Diag diag;
    std::thread waiter([&] {
        rc = o.exec("UPDATE WAITED SET N = 2 WHERE ID = 1");
        diag = o.diag(); // before a late SQLCancel clears it
        done = true;
    });
    const auto start = std::chrono::steady_clock::now();
    while (!done && std::chrono::steady_clock::now() - start < 20s) {
        std::this_thread::sleep_for(200ms);
        SQLCancel(o.get());
    }
    waiter.join();
    EXPECT_EQ(rc, SQL_ERROR);
    EXPECT_EQ(diag.state, "HY008") << diag.text;
    ASSERT_EQ(conn->endTran(false), SQL_SUCCESS);
    conn->setAutocommit(true);
}

TEST_P(ConcurrencyTest, LockedRowEndsInLockTimeoutNotAHang)
{
    Stmt s(*conn);
    s.run("CREATE TABLE LOCKED (ID INTEGER, N INTEGER)");
    s.run("INSERT INTO LOCKED VALUES (1, 0)");
    conn->setAutocommit(false);
    s.run("UPDATE LOCKED SET N = 1 WHERE ID = 1");

    Conn other(env);
    ASSERT_TRUE(SQL_SUCCEEDED(other.connect(cs("LOCKTIMEOUT=1;"))));
    Stmt o(other);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(o.exec("UPDATE LOCKED SET N = 2 WHERE ID = 1"), SQL_ERROR);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(o.diag().state, "40001") << o.diag().text;
    EXPECT_EQ(o.diag().native, -913); // Firebird's SQLCODE for update conflicts
    EXPECT_LT(took, 10s);
    ASSERT_EQ(conn->endTran(false), SQL_SUCCESS);
    // With the lock gone the same write succeeds.
    EXPECT_EQ(o.exec("UPDATE LOCKED SET N = 2 WHERE ID = 1"), SQL_SUCCESS) << o.diag().text;
    conn->setAutocommit(true);
}

TEST_P(ConcurrencyTest, ConnectionsOnOtherThreadsRunWhileOneWaitsForALock)
{
    // The watchdog's connection must not queue behind the main connection.
    Stmt s(*conn);
    s.run("CREATE TABLE PARALLEL (ID INTEGER, N INTEGER)");
    s.run("INSERT INTO PARALLEL VALUES (1, 0)");
    conn->setAutocommit(false);
    s.run("UPDATE PARALLEL SET N = 1 WHERE ID = 1");

    std::atomic<bool> waiterDone{false};
    std::atomic<bool> waiterStarted{false};
    SQLRETURN waiterRc = SQL_SUCCESS;
    std::thread waiter([&] {
        Conn blocked(env);
        if (!SQL_SUCCEEDED(blocked.connect(cs("LOCKTIMEOUT=3;")))) {
            waiterDone = true;
            return;
        }
        Stmt b(blocked);
        waiterStarted = true;
        waiterRc = b.exec("UPDATE PARALLEL SET N = 2 WHERE ID = 1");
        waiterDone = true;
    });
    while (!waiterStarted && !waiterDone)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(200ms); // the waiter is now in its lock wait
    Conn free(env);
    ASSERT_TRUE(SQL_SUCCEEDED(free.connect(cs())));
    Stmt f(free);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PARALLEL"), "1");
    EXPECT_FALSE(waiterDone) << "the other connection was held up by the waiting one";
    waiter.join();
    EXPECT_EQ(waiterRc, SQL_ERROR);
    ASSERT_EQ(conn->endTran(false), SQL_SUCCESS);
    conn->setAutocommit(true);
}

TEST_P(ConcurrencyTest, LostConnectionReports08S01AndHandlesCanBeFreed)
{
    Stmt s(*conn);
    const std::string id = s.scalar("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    auto admin = db->attach();
    admin.execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + id);
    EXPECT_EQ(s.exec("SELECT 1 FROM RDB$DATABASE"), SQL_ERROR);
    EXPECT_EQ(s.diag().state, "08S01") << s.diag().text;
    SQLUINTEGER dead = SQL_CD_FALSE;
    ASSERT_EQ(SQLGetConnectAttr(conn->get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(dead, static_cast<SQLUINTEGER>(SQL_CD_TRUE));
    EXPECT_EQ(s.exec("SELECT 1 FROM RDB$DATABASE"), SQL_ERROR);
    EXPECT_EQ(s.diag().state, "08S01");
    // The handles go away cleanly (the fixture disconnects and frees).
}

TEST_P(ConcurrencyTest, ConnectionLostUnderARunningStatement)
{
    Stmt s(*conn);
    const std::string id = s.scalar("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    auto admin = db->attach();
    bool killed = false;
    const Outcome out = runAndStop(s, [&] {
        if (!killed)
            admin.execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + id);
        killed = true;
    });
    EXPECT_EQ(out.rc, SQL_ERROR);
    EXPECT_EQ(out.diag.state, "08S01") << out.diag.text;
    EXPECT_EQ(SQLFreeStmt(s.get(), SQL_CLOSE), SQL_SUCCESS);
    EXPECT_EQ(s.release(), SQL_SUCCESS);
    EXPECT_EQ(SQLDisconnect(conn->get()), SQL_SUCCESS);
}

TEST_P(ConcurrencyTest, EndingTheLinkFreesCallsWaitingOnAServerThatNoLongerAnswers)
{
    if (GetParam() != zq::test::ScratchDatabase::Kind::Server)
        GTEST_SKIP() << "a link to end exists only with the server";
    zq::test::TcpRelay relay;
    const auto t = db->target();
    Conn through(env);
    ASSERT_TRUE(SQL_SUCCEEDED(through.connect(zq::test::odbcConnectString(relay.database(t.database), t.user, t.password))))
        << through.diag().text;
    Stmt s(through);
    EXPECT_EQ(s.scalar("SELECT 7 FROM RDB$DATABASE"), "7");
    through.setAutocommit(false);
    s.run("UPDATE RDB$DATABASE SET RDB$DESCRIPTION = NULL WHERE 1 = 0"); // a transaction to roll back

    relay.freeze();
    // A statement waits for an answer that never comes, until the link is ended.
    bool ended = false;
    const Outcome out = runAndStop(s, [&] {
        if (!ended) {
            EXPECT_EQ(SQLCancelHandle(SQL_HANDLE_DBC, through.get()), SQL_SUCCESS) << through.diag().state << through.diag().text;
        }
        ended = true;
    });
    EXPECT_EQ(out.rc, SQL_ERROR);
    EXPECT_EQ(out.diag.state, "08S01") << out.diag.text;
    EXPECT_LT(out.took, 15s);
    SQLUINTEGER dead = SQL_CD_FALSE;
    ASSERT_EQ(SQLGetConnectAttr(through.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(dead, static_cast<SQLUINTEGER>(SQL_CD_TRUE));
    // The disconnect with the transaction still open does not wait either.
    EXPECT_EQ(s.release(), SQL_SUCCESS);
    const auto start = std::chrono::steady_clock::now();
    through.disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
}

ZQ_ODBC_KINDS(ConcurrencyTest);

TEST(IsqlTool, IsqlAndIusqlConnectQueryAndListThroughTheDriver)
{
    // A database of its own: an embedded database is open to one process at
    // a time, and the shared one stays attached by this program.
    zq::test::ScratchDatabase db;
    const auto dir = db.file().parent_path();
    const auto script = dir / "isql-input.sql";
    std::ofstream(script) << "SELECT 40 + 2 AS ANSWER, 'through isql' AS WHAT FROM RDB$DATABASE\n"
                             "help AOPTION\n";
    // A data source of its own, as an installation registers one.
    const auto ini = dir / "odbc.ini";
    std::ofstream(ini) << "[ZqIsqlDsn]\nDriver = ZqFirebird\nDBNAME = " << db.file().string() << "\nUID = SYSDBA\n";
    const std::string cs = "\"DRIVER=ZqFirebird;DBNAME=" + db.file().string() + ";UID=SYSDBA;\"";
    // isql uses the narrow functions, iusql the wide ones (which the driver
    // manager maps onto the driver's); -k connects with a connection string
    // (isql only), a DSN connects through SQLConnect.
    for (const std::string& command : {"isql -v -b -k " + cs, std::string("isql -v -b ZqIsqlDsn"),
                                       std::string("iusql -v -b ZqIsqlDsn")}) {
        {
            const std::string cmd = "ODBCINI=" + ini.string() + " " + command + " < " + script.string() + " 2>&1";
            SCOPED_TRACE(cmd);
            FILE* p = popen(cmd.c_str(), "r");
            ASSERT_NE(p, nullptr);
            std::string output;
            char buf[512];
            while (fgets(buf, sizeof buf, p))
                output += buf;
            const int status = pclose(p);
            EXPECT_EQ(status, 0) << output;
            EXPECT_NE(output.find("42"), std::string::npos) << output;
            EXPECT_NE(output.find("through isql"), std::string::npos) << output;
            // "help AOPTION" lists the table's columns through SQLColumns.
            EXPECT_NE(output.find("NAME"), std::string::npos) << output;
            EXPECT_NE(output.find("VARCHAR"), std::string::npos) << output;
            EXPECT_EQ(output.find("[ISQL]ERROR"), std::string::npos) << output;
        }
    }
}
