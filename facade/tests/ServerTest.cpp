// Two clients on the local server, each a host with its own facade,
// connections and watchdog: a change by A reaches B within a tick with one
// record-change notice; deletions; 10,000 rows written with commits out of
// order; connections lost in the middle of refreshing; a server that no
// longer answers the watchdog.
#include "FacadeFixture.h"

#include "tests/support/TcpRelay.h"
#include "tests/support/WaitFor.h"

#include <unistd.h>

#include <QElapsedTimer>

#include <set>
#include <thread>

namespace zq::facadetest {
namespace {

constexpr int Tick = 400;

class TwoClients : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZQ_REQUIRE_SERVER();
        EnsureApplication();
        scratch = std::make_unique<zq::test::ScratchDatabase>(zq::test::ScratchDatabase::Kind::Server);
        a = std::make_unique<TestHost>(ConnectString(*scratch), Tick);
        b = std::make_unique<TestHost>(ConnectString(*scratch), Tick);
        ASSERT_TRUE(a->Connect());
        ASSERT_TRUE(b->Connect());
    }
    void TearDown() override
    {
        b.reset();
        a.reset();
        scratch.reset();
    }
    // Writes one registration row through A's connection; returns its rID.
    std::int64_t InsertThroughA()
    {
        CExtDatabase& db = a->Facade().m_database;
        const std::int64_t id = db.GenerateID("REGISTRATION");
        db.ExecuteSQL(QStringLiteral("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") "
                                     "VALUES (%1, '%2', 'SPECIALS', 1, 1, 38, 1, 0)").arg(id).arg(1000000000LL + id));
        return id;
    }

    zq::MessageAnswerer answers;
    std::unique_ptr<zq::test::ScratchDatabase> scratch;
    std::unique_ptr<TestHost> a;
    std::unique_ptr<TestHost> b;
};

TEST_F(TwoClients, ChangeReachesTheOtherClientWithinATickWithOneNotice)
{
    const std::int64_t rID = InsertThroughA();
    CDynDatabase& fb = b->Facade();
    // One tick plus the time of the pass itself.
    EXPECT_TRUE(ProcessEventsUntil([&] { return b->Notices(rID) > 0; }, Tick + 1500));
    EXPECT_TRUE(fb.m_tabRegistration.IsCached(rID));
    // Later passes (more writes, overlap re-reads) add no second notice: the
    // next write has reached both clients and each has passed twice since.
    const std::int64_t next = InsertThroughA();
    ASSERT_TRUE(ProcessEventsUntil([&] { return a->Notices(next) > 0 && b->Notices(next) > 0; }, Tick + 5000));
    const int passesA = a->Watchdog()->RefreshCount();
    const int passesB = b->Watchdog()->RefreshCount();
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return a->Watchdog()->RefreshCount() >= passesA + 2 && b->Watchdog()->RefreshCount() >= passesB + 2;
    }, 2 * Tick + 10000));
    ASSERT_TRUE(zq::test::HandlePending());  // the notices those passes posted
    EXPECT_EQ(b->Notices(rID), 1);
    EXPECT_EQ(a->Notices(rID), 1); // A's own watchdog sees it too

    a->Facade().m_database.ExecuteSQL(QStringLiteral("DELETE FROM REGISTRATION WHERE ID = %1").arg(rID));
    EXPECT_TRUE(ProcessEventsUntil([&] { return !fb.m_tabRegistration.IsCached(rID); }, Tick + 1500));
    EXPECT_TRUE(ProcessEventsUntil([&] { return b->Notices(rID) == 2; }, 1000));
    EXPECT_EQ(b->Watchdog()->ErrorCount(), 0);
}

TEST_F(TwoClients, AWatchdogLookingBetweenPassesHoldsNoTransactionBack)
{
    // Both watchdogs have looked at the journal a few times since their last pass.
    const int looks = b->Watchdog()->RefreshCount();
    ASSERT_TRUE(ProcessEventsUntil([&] { return b->Watchdog()->RefreshCount() >= looks + 3; }, 3 * Tick + 10000));
    auto s = scratch->attach();
    const std::string kept = s.queryValue("SELECT MIN(MON$TRANSACTION_ID) FROM MON$TRANSACTIONS "
                                          "WHERE MON$READ_ONLY = 1 AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    ASSERT_FALSE(kept.empty()) << "the looks keep their transaction open";
    // Transactions begun and ended after it: the oldest active one is past it.
    for (int i = 0; i < 3; ++i)
        s.queryValue("SELECT COUNT(*) FROM MON$DATABASE");
    EXPECT_GT(std::stoll(s.queryValue("SELECT MON$OLDEST_ACTIVE FROM MON$DATABASE")), std::stoll(kept));
    // And a change still reaches the other client.
    const std::int64_t rID = InsertThroughA();
    EXPECT_TRUE(ProcessEventsUntil([&] { return b->Notices(rID) > 0; }, Tick + 1500));
    EXPECT_EQ(b->Watchdog()->ErrorCount(), 0);
}

TEST_F(TwoClients, TenThousandRowsWithLateCommitsAllArrive)
{
    CExtDatabase& first = a->Facade().m_database;
    CExtDatabase second(CExtDatabase::Firebird);
    second.OpenEx(ConnectString(*scratch), CDatabase::noOdbcDialog);
    std::int64_t written = 0;
    for (int round = 0; written < 10000; ++round) {
        // `second` begins first and commits last: its rows carry older stamps.
        second.BeginTrans();
        for (int i = 0; i < 5; ++i, ++written) {
            const std::int64_t id = second.GenerateID("REGISTRATION");
            second.ExecuteSQL(QStringLiteral("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") "
                                             "VALUES (%1, '%2', 'SPECIALS', 1, 1, 38, 1, 0)").arg(id).arg(1000000000LL + id));
        }
        first.BeginTrans();
        for (int i = 0; i < 5; ++i, ++written) {
            const std::int64_t id = first.GenerateID("REGISTRATION");
            first.ExecuteSQL(QStringLiteral("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") "
                                            "VALUES (%1, '%2', 'SPECIALS', 1, 1, 38, 1, 0)").arg(id).arg(1000000000LL + id));
        }
        first.CommitTrans();
        if (round % 20 == 0)
            QCoreApplication::processEvents();
        if (round % 50 == 0) { // B's watchdog passes between the two commits now and then
            const int passes = b->Watchdog()->RefreshCount();
            ASSERT_TRUE(ProcessEventsUntil([&] { return b->Watchdog()->RefreshCount() >= passes + 2; }, 2 * Tick + 10000));
        }
        second.CommitTrans();
    }
    const int refreshes = b->Watchdog()->RefreshCount();
    ASSERT_TRUE(ProcessEventsUntil([&] { return b->Watchdog()->RefreshCount() >= refreshes + 2; }, 10 * Tick + 20000));
    CExtIDArray inDb;
    b->Facade().m_database.SQL(inDb, QStringLiteral("SELECT ID FROM REGISTRATION"), true);
    std::set<std::int64_t> expected(inDb.begin(), inDb.end());
    std::set<std::int64_t> cached;
    b->Facade().m_tabRegistration.ForEachCached([&](std::int64_t id, const s_Registration&) {
        cached.insert(id);
        return true;
    });
    EXPECT_EQ(expected.size(), cached.size());
    EXPECT_TRUE(expected == cached);
    EXPECT_GE(expected.size(), 10000u);
}

TEST_F(TwoClients, ChangesOfATransactionOpenForManyPassesArriveWhenItCommits)
{
    // Rows B has cached: one is changed, one deleted, and one is added, by a
    // transaction of A's that stays open while B's watchdog passes again and
    // again; however late it commits, B gets all three.
    const std::int64_t changed = InsertThroughA();
    const std::int64_t deleted = InsertThroughA();
    CDynDatabase& fb = b->Facade();
    ASSERT_TRUE(ProcessEventsUntil([&] { return fb.m_tabRegistration.IsCached(deleted); }, Tick + 5000));

    CExtDatabase writer(CExtDatabase::Firebird);
    ASSERT_TRUE(writer.OpenEx(ConnectString(*scratch), CDatabase::noOdbcDialog));
    ASSERT_TRUE(writer.BeginTrans());
    const std::int64_t added = writer.GenerateID("REGISTRATION");
    writer.ExecuteSQL(QStringLiteral("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") "
                                     "VALUES (%1, '%2', 'SPECIALS', 1, 1, 38, 1, 0)").arg(added).arg(1000000000LL + added));
    writer.ExecuteSQL(QStringLiteral("UPDATE REGISTRATION SET UMASK = 7 WHERE ID = %1").arg(changed));
    writer.ExecuteSQL(QStringLiteral("DELETE FROM REGISTRATION WHERE ID = %1").arg(deleted));
    // Meanwhile A adds and deletes other rows between B's passes, which move
    // on past them.
    int passes = b->Watchdog()->RefreshCount();
    int others = 0;
    ASSERT_TRUE(ProcessEventsUntil([&] {
        if (b->Watchdog()->RefreshCount() != passes) {
            passes = b->Watchdog()->RefreshCount();
            const std::int64_t other = InsertThroughA();
            a->Facade().m_database.ExecuteSQL(QStringLiteral("DELETE FROM REGISTRATION WHERE ID = %1").arg(other));
            ++others;
        }
        return others >= 8;
    }, 60000));
    EXPECT_FALSE(fb.m_tabRegistration.IsCached(added));
    EXPECT_TRUE(fb.m_tabRegistration.IsCached(deleted));
    ASSERT_TRUE(writer.CommitTrans());

    EXPECT_TRUE(ProcessEventsUntil([&] {
        return fb.m_tabRegistration.IsCached(added) && !fb.m_tabRegistration.IsCached(deleted) &&
               fb.m_tabRegistration.Get(fb.m_database, changed).UMASK == 7;
    }, 2 * Tick + 5000));
    // One notice each: the new row, and the second ones of the changed and the deleted row.
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return b->Notices(added) == 1 && b->Notices(changed) == 2 && b->Notices(deleted) == 2; }, 2000))
        << b->Notices(added) << " " << b->Notices(changed) << " " << b->Notices(deleted);
    EXPECT_EQ(b->Watchdog()->ErrorCount(), 0);
}

TEST_F(TwoClients, LostConnectionsAreLoggedAndTheHostStillShutsDown)
{
    // Ends every attachment of this process to the scratch database (what a
    // server stopping mid-refresh does to the clients), while both
    // watchdogs tick and A keeps writing.
    auto admin = scratch->attach();
    for (int i = 0; i < 20; ++i)
        InsertThroughA();
    admin.execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$REMOTE_PID = " +
                  std::to_string(::getpid()));
    EXPECT_ANY_THROW(InsertThroughA());
    EXPECT_TRUE(ProcessEventsUntil([&] { return b->Watchdog()->ErrorCount() > 0; }, 5 * Tick + 2000));
    bool logged = false;
    for (const auto& e : zq::RootLog().GetEntries())
        if (e.level == LogLevel::Error && e.source == QStringLiteral("CDBThread::Tick"))
            logged = true;
    EXPECT_TRUE(logged);
    a->Shutdown();
    b->Shutdown();
    SUCCEED();
}

TEST_F(TwoClients, AWatchdogWaitingOnAServerThatNoLongerAnswersStillStops)
{
    zq::test::TcpRelay relay;
    const zq::fb::Target t = scratch->target();
    CDBThread watchdog(&b->Facade(),
                       QString::fromStdString(zq::test::odbcConnectString(relay.database(t.database), t.user, t.password)),
                       Tick);
    ASSERT_TRUE(watchdog.StartWatching());
    watchdog.SuspendRefresh(false);
    ASSERT_TRUE(ProcessEventsUntil([&] { return watchdog.RefreshCount() > 0; }, 10 * Tick + 5000));
    ASSERT_TRUE(relay.freeze());
    // A tick begun after the freeze waits on the server for good.
    const int ticks = watchdog.TickCount();
    ASSERT_TRUE(ProcessEventsUntil([&] { return watchdog.TickCount() > ticks; }, 10 * Tick + 5000));
    ASSERT_TRUE(ProcessEventsUntil([&] { return relay.holding(); }, 10000));
    QElapsedTimer stopping;
    stopping.start();
    watchdog.Stop(1000);
    EXPECT_TRUE(watchdog.isFinished());
    // Not waiting for the client library to give up on the link (a minute or
    // more, or never).
    EXPECT_LT(stopping.elapsed(), 30000);
    EXPECT_GT(watchdog.ErrorCount(), 0);
}

} // namespace
} // namespace zq::facadetest
