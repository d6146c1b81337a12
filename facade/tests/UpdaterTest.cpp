// The cache refresh against an embedded database: bucket sizes, the cost of
// an idle pass, late commits of rows and deletions, and the lock.
#include "FacadeFixture.h"

#include "catalogue/RowReader.h"

#include "core/db/CExtDatabase.h"

#include "tests/support/RunningStatement.h"
#include "tests/support/WaitFor.h"

#include <functional>
#include <future>
#include <thread>

namespace zq::facadetest {
namespace {

TEST(UpdaterSizes, BucketCountsFollowTypeAndRows)
{
    // With 1000 rows the types 1, 2 and 3 give 1314, 1114 and 211 buckets, while 0 and 4 give 3.
    // The case without rows shows that a type 1 table still gets 234 buckets when it is empty.
    struct Case {
        int type, rows, buckets;
    } cases[] = {{1, 0, 234}, {1, 1000, 1314}, {2, 1000, 1114}, {3, 1000, 211}, {0, 1000, 3}, {4, 1000, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " rows " << c.rows);
        EXPECT_EQ(CDBUpdater::ComputeHashSize(c.type, c.rows), c.buckets);
    }
}

using Updater = FacadeTest;

TEST_F(Updater, RegisteringATableTwiceKeepsTheFirst)
{
    CDAOTabATable other;
    // Add answers with the table that already holds the ID, here 115, and drops the newcomer.
    // Since other lives only as long as this test, a list that had taken it would be left with a
    // dangling pointer.
    EXPECT_EQ(F().m_updater.Add(F().m_database, &other, 1, 0, 0, false), &F().m_tabATable);
    EXPECT_EQ(F().m_tableList.GetBase(115), &F().m_tabATable);
}

TEST_F(Updater, ExportPairsAreLoadedAtTheStart)
{
    // Registered with type 5: read once, so record graphs have their links.
    EXPECT_GT(F().m_tabExportPair.GetCachedCount(), 10);
    EXPECT_EQ(F().m_tabExportPair.GetBucketCount(), 300);
}

TEST_F(Updater, StartCountsNoTable)
{
    // Every table of the start set is registered without a size: none is
    // counted, those loaded whole are loaded and the others start empty.
    CExtDatabase& db = F().m_database;
    const int logged = zq::RootLog().GetCount();
    db.logStatements = true;
    // Init runs a second time here, with statement logging switched on just around it, so that the
    // SQL lines after the position in logged are those of the start alone.
    F().m_updater.Init(db);
    db.logStatements = false;
    const std::vector<s_LogEntry> entries = zq::RootLog().GetEntries();
    int statements = 0;
    for (std::size_t i = std::size_t(std::max(0, logged)); i < entries.size(); ++i) {
        if (!entries[i].text.startsWith(QStringLiteral("SQL: ")))
            continue;
        ++statements;
        EXPECT_FALSE(entries[i].text.contains(QStringLiteral("COUNT("), Qt::CaseInsensitive)) << entries[i].text.toStdString();
    }
    // Keeps the loop above from passing for nothing: if no statement had been logged, no COUNT(
    // could have been found either.
    EXPECT_GT(statements, 10) << "the start's statements are logged";
    // The two ways a table can start: registrations and the table list are filled by Init, while
    // the strings stay empty until something asks for them.
    EXPECT_GT(F().m_tabRegistration.GetCachedCount(), 0);
    EXPECT_GT(F().m_tabATable.GetCachedCount(), 10);
    EXPECT_EQ(F().m_tabString.GetCachedCount(), 0);
}

TEST_F(Updater, IdlePassCostsOneQueryWhateverTheTables)
{
    // This pass takes in whatever is still pending, so that the next one has nothing to do and its
    // cost can be measured as the difference of two query counts.
    F().m_updater.RefreshBlocking(F().m_database);
    const auto before = F().m_updater.QueryCount();
    F().m_updater.RefreshBlocking(F().m_database);
    EXPECT_EQ(F().m_updater.QueryCount() - before, 1); // the head, JCOUNT and JDELETE in one
    // With fewer tables the single query would prove little: the point is that the cost does not
    // grow with the number of registered tables.
    EXPECT_GE(F().m_updater.entries.size(), 20u);
}

TEST_F(Updater, FirstLoadPostsNothingLaterChangeAndDeletionDo)
{
    auto s = Session();
    EXPECT_EQ(listener.CountFor(63, 1121), 0); // loaded before any listener registered
    const std::int64_t rID = AddRegistration(s, "SPECIALS", 38);
    F().m_updater.RefreshBlocking(F().m_database);
    EXPECT_EQ(listener.CountFor(63, rID, 5), 1);
    EXPECT_TRUE(F().m_tabRegistration.IsCached(rID));
    // Further passes re-read the overlap but report nothing unchanged.
    F().m_updater.RefreshBlocking(F().m_database);
    // The new row makes the next pass read the table again, and rID's unchanged row may come with
    // it. Its count over all events has to stay at 1, so a row read again is compared with the
    // cached one before anything is posted.
    AddRegistration(s, "SPECIALS", 38); // moves the counter: a reload runs
    F().m_updater.RefreshBlocking(F().m_database);
    EXPECT_EQ(listener.CountFor(63, rID), 1);

    s.execute("DELETE FROM REGISTRATION WHERE ID = " + std::to_string(rID));
    F().m_updater.RefreshBlocking(F().m_database);
    // The deletion is posted with code 6, where the insertion came with 5, and the row leaves the
    // cache in the same pass.
    EXPECT_EQ(listener.CountFor(63, rID, 6), 1);
    EXPECT_FALSE(F().m_tabRegistration.IsCached(rID));
}

TEST_F(Updater, RowCommittedAfterALaterPassStillArrives)
{
    // A connection of its own, because its transaction has to stay open while s commits and the
    // facade refreshes.
    CExtDatabase writer(CExtDatabase::Firebird);
    writer.OpenEx(ConnectString(*s_scratch), CDatabase::noOdbcDialog);
    auto s = Session();

    writer.BeginTrans(); // begins before B's pass, commits after it
    const std::int64_t lateID = NextID(s);
    writer.ExecuteSQL(QStringLiteral("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") "
                                     "VALUES (%1, '%2', 'SPECIALS', 1, 1, 38, 1, 0)").arg(lateID).arg(1000000000LL + lateID));
    // The late row is stamped before the early one (stamps count milliseconds).
    const QString stampPassed = QStringLiteral("SELECT IIF(CAST('NOW' AS TIMESTAMP) > UPDATE_TIME, 1, 0) FROM REGISTRATION "
                                               "WHERE ID = %1").arg(lateID);
    // Waits until the server's clock has passed the late row's stamp, since two rows written
    // within one millisecond could get equal stamps. The query goes through writer because no
    // other connection can see the uncommitted row.
    ASSERT_TRUE(ProcessEventsUntil([&] { return writer.SQL(stampPassed, true) == 1; }, 10000));
    const std::int64_t early = AddRegistration(s, "SPECIALS", 38);
    F().m_updater.RefreshBlocking(F().m_database);
    ASSERT_TRUE(F().m_tabRegistration.IsCached(early));
    // This pass has read a row with a later stamp than lateID's, which is still invisible. If the
    // next pass took only rows stamped after the newest one read, lateID would be lost for good.
    EXPECT_FALSE(F().m_tabRegistration.IsCached(lateID));

    writer.CommitTrans();
    F().m_updater.RefreshBlocking(F().m_database);
    EXPECT_TRUE(F().m_tabRegistration.IsCached(lateID));
    EXPECT_EQ(listener.CountFor(63, lateID, 5), 1);
}

TEST_F(Updater, DeletionCommittedLateStillArrivesAndOthersOnlyMoveThePosition)
{
    auto s = Session();
    const std::int64_t a = AddRegistration(s, "SPECIALS", 38);
    const std::int64_t b = AddRegistration(s, "SPECIALS", 38);
    F().m_updater.RefreshBlocking(F().m_database);
    ASSERT_TRUE(F().m_tabRegistration.IsCached(a));

    CExtDatabase writer(CExtDatabase::Firebird);
    writer.OpenEx(ConnectString(*s_scratch), CDatabase::noOdbcDialog);
    writer.BeginTrans();
    // The row a is deleted first but committed last. In between, b's deletion and the entry for
    // table 9999 are committed and move the position.
    writer.ExecuteSQL(QStringLiteral("DELETE FROM REGISTRATION WHERE ID = %1").arg(a));
    s.execute("DELETE FROM REGISTRATION WHERE ID = " + std::to_string(b));
    // A deletion in a table nobody registered only moves the position.
    s.execute("INSERT INTO JDELETE (ID, DELETE_ID, DELETE_TABLE_ID) VALUES (GEN_ID(JDELETE_ID, 1), 77, 9999)");
    F().m_updater.RefreshBlocking(F().m_database);
    EXPECT_FALSE(F().m_tabRegistration.IsCached(b));
    EXPECT_TRUE(F().m_tabRegistration.IsCached(a));
    // The position has to reach the highest journal ID that can be seen, including the entry for
    // table 9999, which no cache uses. Otherwise each pass would read such entries again.
    const std::int64_t position = F().m_updater.deletePosition;
    EXPECT_EQ(position, Count(s, "SELECT MAX(ID) FROM JDELETE"));

    writer.CommitTrans();
    F().m_updater.RefreshBlocking(F().m_database);
    // The position had already moved on when this deletion was committed, so a pass must also look
    // at entries behind it. The counts below show that doing so reports neither deletion twice.
    EXPECT_FALSE(F().m_tabRegistration.IsCached(a));
    EXPECT_EQ(listener.CountFor(63, a, 6), 1);
    EXPECT_EQ(listener.CountFor(63, b, 6), 1);
}

TEST_F(Updater, RowStampedBeforeTheMarkByAClockGoneBackStillArrives)
{
    // The server's clock stepping back (the end of summer time) stamps
    // new rows with times before what earlier passes read: as if the
    // trigger stamped them an hour and a half early.
    auto s = Session();
    // While it is active, the trigger sets the stamp itself. Switched off, it lets the statements
    // below write an UPDATE_TIME in the past.
    s.execute("ALTER TRIGGER ZQJ_63_BIU INACTIVE");
    // The destructor switches the trigger on again even when an ASSERT leaves the test early. It
    // uses s and so has to be declared after it, which makes it run before s is destroyed.
    struct Restore {
        zq::fb::FbSession& s;
        ~Restore() { s.execute("ALTER TRIGGER ZQJ_63_BIU ACTIVE"); }
    } restore {s};
    F().m_updater.RefreshBlocking(F().m_database);
    const std::int64_t early = AddRegistration(s, "SPECIALS", 38);
    F().m_updater.RefreshBlocking(F().m_database);
    ASSERT_TRUE(F().m_tabRegistration.IsCached(early));

    const std::int64_t late = NextID(s);
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\", UPDATE_TIME) VALUES (" +
              std::to_string(late) + ", '" + std::to_string(1000000000LL + late) +
              "', 'SPECIALS', 1, 1, 38, 1, 0, DATEADD(-90 MINUTE TO CAST('NOW' AS TIMESTAMP)))");
    // Besides the new row stamped 90 minutes back, a row already cached is changed with a stamp
    // two hours back. Both kinds of change have to arrive.
    s.execute("UPDATE REGISTRATION SET UMASK = 3, UPDATE_TIME = DATEADD(-2 HOUR TO CAST('NOW' AS TIMESTAMP)) WHERE ID = " +
              std::to_string(early));
    F().m_updater.RefreshBlocking(F().m_database);
    EXPECT_TRUE(F().m_tabRegistration.IsCached(late));
    EXPECT_EQ(F().m_tabRegistration.Get(F().m_database, early).UMASK, 3);
    EXPECT_EQ(listener.CountFor(63, late, 5), 1);
}

TEST_F(Updater, JournalFoldedBeforeAClientReadItMakesThatClientReadEverything)
{
    auto s = Session();
    const std::int64_t kept = AddRegistration(s, "SPECIALS", 38);
    const std::int64_t gone = AddRegistration(s, "SPECIALS", 38);
    F().m_updater.RefreshBlocking(F().m_database);
    ASSERT_TRUE(F().m_tabRegistration.IsCached(gone));
    // The count may already be above zero, so the checks below compare with this value: one more
    // after the fold, and still one more after the pass that follows.
    const int resyncs = F().m_updater.ResyncCount();

    // While this client does not look, others change, add and delete, and
    // the journal is folded past all of it.
    s.execute("UPDATE REGISTRATION SET UMASK = 5 WHERE ID = " + std::to_string(kept));
    const std::int64_t added = AddRegistration(s, "SPECIALS", 38);
    s.execute("DELETE FROM REGISTRATION WHERE ID = " + std::to_string(gone));
    s.execute("INSERT INTO AGROUP (NAME) VALUES ('folded')"); // a second table
    const std::int64_t journal = Count(s, "SELECT COUNT(*) FROM JCOUNT WHERE TRANS_ID > 0");
    EXPECT_GT(std::stoll(s.queryValue("SELECT FOLDED FROM JOURNAL_FOLD(NULL)")), 0);
    EXPECT_LT(Count(s, "SELECT COUNT(*) FROM JCOUNT WHERE TRANS_ID > 0"), journal);
    // The journal no longer tells of this deletion. The client can learn of it only by reading the
    // table whole and dropping the cached rows it does not find there.
    EXPECT_EQ(Count(s, "SELECT COUNT(*) FROM JDELETE WHERE DELETE_ID = " + std::to_string(gone)), 0);

    F().m_updater.RefreshBlocking(F().m_database);
    // One full read makes up for everything folded away, and it still posts ordinary notices: one
    // deletion for gone and one new row for added.
    EXPECT_EQ(F().m_updater.ResyncCount(), resyncs + 1);
    EXPECT_EQ(F().m_tabRegistration.Get(F().m_database, kept).UMASK, 5);
    EXPECT_TRUE(F().m_tabRegistration.IsCached(added));
    EXPECT_FALSE(F().m_tabRegistration.IsCached(gone));
    EXPECT_EQ(listener.CountFor(63, gone, 6), 1);
    EXPECT_EQ(listener.CountFor(63, added, 5), 1);
    // The row in AGROUP shows that the full read covers other changed tables too, not just
    // REGISTRATION.
    bool group = false;
    F().m_tabAGroup.ForEachCached([&](std::int64_t, const s_AGroup& row) {
        group = group || row.NAME == "folded";
        return true;
    });
    EXPECT_TRUE(group);
    // From then on passes read the journal again.
    F().m_updater.RefreshBlocking(F().m_database);
    EXPECT_EQ(F().m_updater.ResyncCount(), resyncs + 1);
}

TEST_F(Updater, ALookBetweenPassesFindsWhatAPassWouldApply)
{
    auto s = Session();
    CDBUpdater& u = F().m_updater;
    CExtDatabase& db = F().m_database;
    // The age in milliseconds up to which the last pass counts as recent. With a minute, only news
    // in the database can make NothingNew false; with 0 it is false even when nothing was written.
    constexpr int Minute = 60000;
    u.RefreshBlocking(db);
    EXPECT_TRUE(u.NothingNew(db, Minute)) << "nothing written since the pass";
    EXPECT_FALSE(u.NothingNew(db, 0)) << "a pass is due";
    struct Case {
        const char* what;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"a row of a cached table", [&] { AddRegistration(s, "SPECIALS", 38); }},
        {"a deletion", [&] {
             // The row is added and taken in by a pass first, so that the deletion alone is new
             // when NothingNew is asked.
             const std::int64_t id = AddRegistration(s, "SPECIALS", 38);
             u.RefreshBlocking(db);
             s.execute("DELETE FROM REGISTRATION WHERE ID = " + std::to_string(id));
         }},
        {"a row of a table this client does not count",
         [&] { s.execute("INSERT INTO LINDEX_ELEM (NAME, \"VALUE\", LINDEX) VALUES ('w', 1, 4712)"); }},
    };
    // The refresh at the end of each round brings the client up to date, so that a case cannot
    // pass on what the one before it has written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        EXPECT_FALSE(u.NothingNew(db, Minute));
        u.RefreshBlocking(db);
        EXPECT_TRUE(u.NothingNew(db, Minute)) << "the pass applied it";
    }
    // A transaction still open is nothing new until it commits.
    CExtDatabase writer(CExtDatabase::Firebird);
    ASSERT_TRUE(writer.OpenEx(ConnectString(*s_scratch), CDatabase::noOdbcDialog));
    ASSERT_TRUE(writer.BeginTrans());
    writer.ExecuteSQL(QStringLiteral("INSERT INTO LINDEX_ELEM (NAME, \"VALUE\", LINDEX) VALUES ('x', 2, 4712)"));
    // The same question is asked before and after the commit with no pass in between, so the
    // commit alone turns the answer.
    EXPECT_TRUE(u.NothingNew(db, Minute));
    ASSERT_TRUE(writer.CommitTrans());
    EXPECT_FALSE(u.NothingNew(db, Minute));
}

TEST_F(Updater, UpkeepFoldsTheJournalAndKeepsEveryCounter)
{
    auto s = Session();
    CDBUpdater& u = F().m_updater;
    // With these limits at zero the upkeep may fold at once, instead of the test having to wait
    // for an interval or for entries to grow old.
    u.SetOldestActiveInterval(0);
    u.SetJournalFolding(0, 0);
    for (int i = 0; i < 20; ++i)
        s.execute("INSERT INTO LINDEX_ELEM (NAME, \"VALUE\", LINDEX) VALUES ('u', " + std::to_string(i) + ", 4712)");
    const std::int64_t deleted = AddRegistration(s, "SPECIALS", 38);
    s.execute("DELETE FROM REGISTRATION WHERE ID = " + std::to_string(deleted));
    u.RefreshBlocking(F().m_database);
    u.RefreshBlocking(F().m_database);
    // One text such as "63=12" for each table, in a fixed order, so that the two lists can be
    // compared whole. Folding may shrink the journal but must leave these counters as they are,
    // since clients tell by them what has changed.
    const auto counters = s.queryColumn("SELECT ATABLE_ID || '=' || CHANGE_ID FROM JTABLE ORDER BY ATABLE_ID");
    ASSERT_GE(Count(s, "SELECT COUNT(*) FROM JCOUNT WHERE TRANS_ID > 0"), 20);
    const int resyncs = u.ResyncCount();

    EXPECT_GT(u.MaintainJournal(F().m_database), 20);
    EXPECT_EQ(s.queryColumn("SELECT ATABLE_ID || '=' || CHANGE_ID FROM JTABLE ORDER BY ATABLE_ID"), counters);
    EXPECT_EQ(Count(s, "SELECT COUNT(*) FROM JDELETE WHERE DELETE_ID = " + std::to_string(deleted)), 0);
    EXPECT_LE(Count(s, "SELECT COUNT(*) FROM JCOUNT WHERE TRANS_ID > 0"), 2);
    // The folding client had read all it folded: no pass of its own reads everything.
    s.execute("INSERT INTO LINDEX_ELEM (NAME, \"VALUE\", LINDEX) VALUES ('v', 99, 4712)");
    // One more change after the fold: this pass has to find it through the journal. A higher
    // resync count would mean that the client took its own fold for entries it had missed.
    u.RefreshBlocking(F().m_database);
    EXPECT_EQ(u.ResyncCount(), resyncs);
    EXPECT_EQ(u.MaintainJournal(F().m_database), 0); // nothing more to fold at once
}

TEST_F(Updater, FoldingSparesTransactionsStillOpen)
{
    auto s = Session();
    CExtDatabase writer(CExtDatabase::Firebird);
    ASSERT_TRUE(writer.OpenEx(ConnectString(*s_scratch), CDatabase::noOdbcDialog));
    ASSERT_TRUE(writer.BeginTrans());
    const std::int64_t late = NextID(s);
    writer.ExecuteSQL(QStringLiteral("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") "
                                     "VALUES (%1, '%2', 'SPECIALS', 1, 1, 38, 1, 0)").arg(late).arg(1000000000LL + late));
    // The writer's own transaction number, under which its change is counted in JCOUNT. It has to
    // be read before the commit, while that transaction is still the current one.
    const std::int64_t trans = writer.SQL(QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"), true);
    F().m_updater.RefreshBlocking(F().m_database);
    s.queryValue("SELECT FOLDED FROM JOURNAL_FOLD(NULL)");
    // The fold may go up to the open transaction but not past it. Otherwise the entry would appear
    // below the limit after the commit, where a client no longer expects one to read.
    EXPECT_LE(Count(s, "SELECT PRUNED_BELOW FROM JSTATE"), trans);
    ASSERT_TRUE(writer.CommitTrans());
    EXPECT_EQ(Count(s, "SELECT CNT FROM JCOUNT WHERE ATABLE_ID = 63 AND TRANS_ID = " + std::to_string(trans)), 1);
    F().m_updater.RefreshBlocking(F().m_database);
    EXPECT_TRUE(F().m_tabRegistration.IsCached(late));
    EXPECT_EQ(listener.CountFor(63, late, 5), 1);
}

TEST_F(Updater, PassWaitingForTheLockGivesUpAfterItsTimeout)
{
    std::unique_lock hold(F().m_updater.Mutex());
    // Starts as true, so that the check below holds only if Refresh has really returned false. The
    // wait runs in a second thread because this one owns the lock.
    bool ran = true;
    std::thread other([&] { ran = F().m_updater.Refresh(F().m_database, 200); });
    other.join();
    EXPECT_FALSE(ran);
    hold.unlock();
    EXPECT_TRUE(F().m_updater.Refresh(F().m_database, 200));
}

TEST_F(Updater, ResetUnregistersListenersAndEmptiesTheLists)
{
    F().m_updater.Reset(true);
    // The facade's string cache listens to the updater just as the test's listener does, and Reset
    // has to clear the mark of both.
    EXPECT_FALSE(listener.registered.load());
    EXPECT_FALSE(F().m_stringLocalCache.registered.load());
    EXPECT_TRUE(F().m_updater.entries.empty());
    EXPECT_FALSE(F().m_updater.IsInitialised());
}

} // namespace
} // namespace zq::facadetest

namespace zq::facadetest {
namespace {

// The watchdog on an embedded database (a second attachment in this process).
TEST(Watchdog, TicksOnlyWatchWhileSuspendedAndSkipWhileThePassLockIsHeld)
{
    EnsureApplication();
    zq::MessageAnswerer answers;
    zq::test::ScratchDatabase scratch;
    TestHost host(ConnectString(scratch), 150);
    ASSERT_TRUE(host.Connect());
    CDBThread* watchdog = host.Watchdog();
    ASSERT_NE(watchdog, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return watchdog->RefreshCount() >= 2; }, 5000));

    watchdog->SuspendRefresh(true);
    // Ticks run one after the other: once one has begun after the suspension,
    // a pass in flight has ended.
    const int suspendedAt = watchdog->TickCount();
    ASSERT_TRUE(ProcessEventsUntil([&] { return watchdog->TickCount() > suspendedAt; }, 10000));
    const int refreshes = watchdog->RefreshCount();
    const int ticks = watchdog->TickCount();
    // Several whole ticks later, not one of them has refreshed.
    ASSERT_TRUE(ProcessEventsUntil([&] { return watchdog->TickCount() >= ticks + 3; }, 10000));
    EXPECT_EQ(watchdog->RefreshCount(), refreshes);

    watchdog->SuspendRefresh(false);
    {
        // Held in a block of its own, so that the lock is free again before the wait for a new
        // refresh. A tick that meets the held lock counts as skipped, not as an error, which the
        // error count of 0 confirms at the end.
        std::unique_lock hold(host.Facade().m_updater.Mutex());
        ASSERT_TRUE(ProcessEventsUntil([&] { return watchdog->SkippedCount() > 0; }, 5000));
    }
    const int after = watchdog->RefreshCount();
    EXPECT_TRUE(ProcessEventsUntil([&] { return watchdog->RefreshCount() > after; }, 5000));
    EXPECT_EQ(watchdog->ErrorCount(), 0);
    host.Shutdown();
    EXPECT_EQ(host.Watchdog(), nullptr);
}

} // namespace
} // namespace zq::facadetest

namespace zq::facadetest {
namespace {

// A module table whose rows take very long to read: the watchdog's reload
// of it keeps a statement running on the watchdog's connection.
struct s_SlowRow {
    std::int64_t ID = 0;
};

// Stands in for a module's table by taking the name and number of TASK, so that a row inserted
// there sends the watchdog into this reload.
class SlowTable : public CDAODynamicTable<s_SlowRow>
{
public:
    QString GetColumns() const override
    {
        // The subquery counts every combination of four copies of RDB$TYPES, so its work grows
        // with the fourth power of the row count: 200 rows would make 1.6 billion combinations.
        // The aliases a and b also serve the test to recognise the running statement.
        return QStringLiteral("\"ID\", (SELECT COUNT(*) FROM RDB$TYPES a, RDB$TYPES b, RDB$TYPES c, RDB$TYPES d) AS SLOW");
    }
    QString GetTableName() const override { return QStringLiteral("TASK"); }
    std::int64_t GetTableID() const override { return 35; }
    CSegmentedText GetDisplayValue(CExtDatabase&, std::int64_t, std::int64_t, int) override { return {}; }
    void DB2Row(s_SlowRow& row, CRecordsetU& rs, int& column) override
    {
        // Only the ID is taken. The slow column is never read here, as the server's work on it is
        // all that matters.
        row.ID = zq::catalogue::ReadNumber(rs, column);
        ++column;
    }
};

TEST(Watchdog, StoppingCancelsTheRunningStatementAndWaits)
{
    EnsureApplication();
    zq::MessageAnswerer answers;
    zq::test::ScratchDatabase scratch;
    TestHost host(ConnectString(scratch), 100);
    // Handed over before Connect, together with a cache type at the same position in the second
    // list, so that the table is there when the watchdog starts.
    host.moduleTables.push_back(std::make_unique<SlowTable>());
    host.moduleCacheTypes.push_back(3);
    ASSERT_TRUE(host.Connect());
    const int logStart = static_cast<int>(zq::RootLog().GetEntries().size());
    auto s = scratch.attach();
    s.execute("INSERT INTO TASK (ID) VALUES (" + std::to_string(NextID(s)) + ")");
    // The server runs the reload's slow statement for the watchdog.
    ASSERT_TRUE(zq::test::WaitFor([&s] { return zq::test::StatementRunning(s, "RDB$TYPES a, RDB$TYPES b"); }, 20000))
        << "the watchdog never got stuck in the slow reload";
    // Taken while the watchdog is stuck in the reload, so the unfinished pass is not in it. The
    // same number after the stop shows that the pass was broken off.
    const int passes = host.Watchdog()->RefreshCount();

    // Stop returns once the statement is cancelled, long before the slow
    // reload would end by itself. Should it not, the server ends the
    // statement at the wait's limit, so that the test fails instead of
    // waiting for the reload.
    auto stopping = std::async(std::launch::async, [&host] { host.Watchdog()->Stop(200); });
    const bool stopped = stopping.wait_for(std::chrono::milliseconds(2 * zq::test::WaitLimitMs)) == std::future_status::ready;
    if (!stopped)
        zq::test::EndStatement(s, "RDB$TYPES a, RDB$TYPES b");
    stopping.get();
    EXPECT_TRUE(stopped) << "stopping waited for the statement to end";
    EXPECT_FALSE(host.Watchdog()->isRunning());
    EXPECT_EQ(host.Watchdog()->RefreshCount(), passes); // the pass did not finish
    // The thread's end alone would not show how it came about. The log entry from CDBThread::Stop
    // tells a cancelled statement from one that happened to finish.
    bool cancelled = false;
    const auto entries = zq::RootLog().GetEntries();
    for (std::size_t i = static_cast<std::size_t>(logStart); i < entries.size(); ++i)
        if (entries[i].source == QStringLiteral("CDBThread::Stop"))
            cancelled = true;
    EXPECT_TRUE(cancelled);
    host.Shutdown();
}

} // namespace
} // namespace zq::facadetest

namespace zq::facadetest {
namespace {

TEST(Watchdog, ConnectionThatCannotBeOpenedEndsTheThreadOnly)
{
    EnsureApplication();
    zq::MessageAnswerer answers;
    CDynDatabase facade(CExtDatabase::Firebird);
    CDBThread watchdog(&facade, "DRIVER=ZqFirebird;DBNAME=/nonexistent/zq-none.fdb;UID=SYSDBA;PWD=x;", 100);
    // Starting succeeds although the database does not exist, since the connection is opened in
    // the thread itself. The failure shows only in the thread ending within the wait and never
    // being connected.
    EXPECT_TRUE(watchdog.StartWatching());
    EXPECT_TRUE(watchdog.wait(5000));
    EXPECT_FALSE(watchdog.IsConnected());
    // Stop also has to return when the thread has already ended by itself.
    watchdog.Stop();
}

} // namespace
} // namespace zq::facadetest
