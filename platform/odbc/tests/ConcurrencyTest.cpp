// Statements that meet other threads and connections: SQLCancel from a
// second thread, the lock timeout of write transactions, a connection lost
// under a statement, and unixODBC's own isql tool on the driver.
#include "platform/odbc/tests/OdbcTestKit.h"
#include "tests/support/RunningStatement.h"
#include "tests/support/TcpRelay.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

using namespace zq::odbctest;
using namespace std::chrono_literals;

namespace {

// A selectable block that counts for about a minute unless stopped.
const char* kEndless = "EXECUTE BLOCK RETURNS (N BIGINT) AS BEGIN N = 0; "
                       "WHILE (N < 1000000000) DO N = N + 1; SUSPEND; END";
// What the monitoring tables show of it.
const char* kEndlessLoop = "WHILE (N < 1000000000)";

struct Outcome {
    SQLRETURN rc = SQL_SUCCESS;
    Diag diag;
    std::chrono::steady_clock::duration took{};
};

// Runs `call` in a thread. Once `running` says the call is under way (a
// cancel before it would be lost; 20 s at most), `stop` is called from this
// thread, again every 200 ms while the call goes on, until it ends or 20 s
// more pass.
template <class Call, class Running, class Stop>
std::chrono::steady_clock::duration runAndStop(Call call, Running running, Stop stop)
{
    std::mutex m;
    std::condition_variable ended;
    bool done = false;
    const auto start = std::chrono::steady_clock::now();
    std::thread worker([&] {
        call();
        std::lock_guard lock(m);
        done = true;
        ended.notify_all();
    });
    const auto finished = [&] {
        std::lock_guard lock(m);
        return done;
    };
    const auto under = start + 20s;
    while (!finished() && !running() && std::chrono::steady_clock::now() < under)
        std::this_thread::sleep_for(1ms); // the pace of looking
    const auto limit = std::chrono::steady_clock::now() + 20s;
    std::unique_lock lock(m);
    while (!done && std::chrono::steady_clock::now() < limit) {
        lock.unlock();
        stop();
        lock.lock();
        ended.wait_for(lock, 200ms, [&] { return done; });
    }
    lock.unlock();
    worker.join();
    return std::chrono::steady_clock::now() - start;
}

// The endless query on `s`, stopped by `stop` once `running` says so.
template <class Running, class Stop>
Outcome runEndless(Stmt& s, Running running, Stop stop)
{
    Outcome out;
    out.took = runAndStop([&] {
        out.rc = s.exec(kEndless);
        if (SQL_SUCCEEDED(out.rc))
            out.rc = SQLFetch(s.get());
        out.diag = s.diag();
    }, running, stop);
    return out;
}

} // namespace

class ConcurrencyTest : public OdbcKindTest {};

TEST_P(ConcurrencyTest, CancelFromAnotherThreadEndsTheRunningStatement)
{
    Stmt s(*conn);
    EXPECT_EQ(SQLCancel(s.get()), SQL_SUCCESS); // nothing runs: no effect
    auto monitor = db->attach();
    const Outcome out = runEndless(s, [&] { return zq::test::StatementRunning(monitor, kEndlessLoop); },
                                   [&] { SQLCancel(s.get()); });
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
    SQLRETURN rc = SQL_SUCCESS;
    Diag diag;
    auto monitor = db->attach();
    runAndStop(
        [&] {
            rc = o.exec("UPDATE WAITED SET N = 2 WHERE ID = 1");
            diag = o.diag(); // before a late SQLCancel clears it
        },
        [&] { return zq::test::StatementRunning(monitor, "UPDATE WAITED SET N = 2"); }, [&] { SQLCancel(o.get()); });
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

    // The waiter gives up after a minute: were the free connection held up
    // behind it, its work would end only then.
    Conn blocked(env);
    ASSERT_TRUE(SQL_SUCCEEDED(blocked.connect(cs("LOCKTIMEOUT=60;"))));
    Stmt b(blocked);
    std::atomic<bool> waiterDone{false};
    SQLRETURN waiterRc = SQL_SUCCESS;
    bool checked = false;
    auto monitor = db->attach();
    runAndStop(
        [&] {
            waiterRc = b.exec("UPDATE PARALLEL SET N = 2 WHERE ID = 1");
            waiterDone = true;
        },
        // The server shows the waiter's statement running: it waits for the lock.
        [&] { return zq::test::StatementRunning(monitor, "UPDATE PARALLEL SET N = 2"); },
        [&] {
            if (!checked) {
                checked = true;
                Conn free(env);
                ASSERT_TRUE(SQL_SUCCEEDED(free.connect(cs())));
                Stmt f(free);
                for (int i = 0; i < 10; ++i)
                    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PARALLEL"), "1");
                EXPECT_FALSE(waiterDone) << "the other connection was held up by the waiting one";
            }
            SQLCancel(b.get()); // the wait ends by a cancel from here
        });
    EXPECT_TRUE(checked) << "the waiter never waited for the lock";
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
    // Later calls, which fail without the server, still say that the server
    // ended the attachment (what the program tells the user from).
    EXPECT_NE(s.diag().text.find("connection shutdown"), std::string::npos) << s.diag().text;
    // The handles go away cleanly (the fixture disconnects and frees).
}

TEST_P(ConcurrencyTest, ConnectionLostUnderARunningStatement)
{
    Stmt s(*conn);
    const std::string id = s.scalar("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    auto admin = db->attach();
    bool killed = false;
    const Outcome out = runEndless(s, [&] { return zq::test::StatementRunning(admin, kEndlessLoop); }, [&] {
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

    ASSERT_TRUE(relay.freeze());
    // A statement waits for an answer that never comes, until the link is ended.
    bool ended = false;
    const Outcome out = runEndless(s, [&] { return relay.holding(); }, [&] {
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
