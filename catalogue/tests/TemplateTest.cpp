// The cached table template: reads by ID under each cache type with their
// counters, loads, delete, cache type changes and usage, on AOPTION rows.
#include "CatalogueFixture.h"

#include <atomic>
#include <thread>

using namespace zq::cattest;

namespace {

struct CounterCase {
    int cacheType;
    bool rowExists;
    // after the first and the second GetElement: found, GetElement and DirectAccess counts
    bool found;
    // The counters run on within a case, so ge2 and da2 are totals after both calls, not the
    // second call's share.
    int ge1, da1, ge2, da2;
    bool cachedAfter;
};

} // namespace

TEST_F(CatalogueTest, GetElementCountersFollowTheCacheType)
{
    Exec("INSERT INTO AOPTION (ID, NAME, \"VALUE\") VALUES (50001, 'counted', 'x')");
    const CounterCase cases[] = {
        // type 3: a hit is read once and kept; a miss is asked again every time
        {3, true, true, 1, 1, 2, 1, true},
        {3, false, false, 1, 1, 2, 2, false},
        // types 0 and 4 always ask the database and never count GetElement
        {0, true, true, 0, 1, 0, 2, false},
        {4, true, true, 0, 1, 0, 2, false},
        {7, true, true, 0, 1, 0, 2, false},
        // types 1, 2, 5 answer from the map only: not loaded, not found, no query
        {1, true, false, 1, 0, 2, 0, false},
        {2, true, false, 1, 0, 2, 0, false},
        {5, true, false, 1, 0, 2, 0, false},
    };
    // For an existing row under type 3 the first call asks the database (1 and 1) and the second
    // is answered from the map (2 and 1). For a missing ID nothing is kept, so the second call
    // asks again (2 and 2).
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cache type " << c.cacheType << (c.rowExists ? " existing" : " missing"));
        auto& t = tabs->m_tabAOption;
        // This also sets both counters to zero, which is why every case can start from the same
        // figures.
        t.SetCacheType(c.cacheType, 17);
        const std::int64_t id = c.rowExists ? 50001 : 50999;
        s_AOption row;
        EXPECT_EQ(t.GetElement(*db, id, row), c.found);
        EXPECT_EQ(t.GetElementCount(), c.ge1);
        EXPECT_EQ(t.GetDirectAccessCount(), c.da1);
        EXPECT_EQ(t.GetElement(*db, id, row), c.found);
        EXPECT_EQ(t.GetElementCount(), c.ge2);
        EXPECT_EQ(t.GetDirectAccessCount(), c.da2);
        EXPECT_EQ(t.IsCached(id), c.cachedAfter);
        // On a miss the contents of row are not part of what is tested.
        if (c.found) {
            EXPECT_EQ(row.NAME, "counted");
        }
    }
}

// ID 0 stands for no record. It is turned away before the counters, or types 0 and 4 would show a
// database access here.
TEST_F(CatalogueTest, IdZeroTouchesNothing)
{
    auto& t = tabs->m_tabAOption;
    for (int type : {0, 1, 3, 4, 5}) {
        SCOPED_TRACE(type);
        t.SetCacheType(type, 17);
        s_AOption row;
        EXPECT_FALSE(t.GetElement(*db, 0, row));
        EXPECT_FALSE(t.DirectAccess(*db, 0, row));
        EXPECT_EQ(t.GetElementCount(), 0);
        EXPECT_EQ(t.GetDirectAccessCount(), 0);
    }
}

TEST_F(CatalogueTest, TypeOneHoldsWhatWasLoadedAndListsItsKeys)
{
    auto& t = tabs->m_tabAOption;
    Register(t, 1);
    // The number of rows present at the start is taken as found, and the list of keys is compared
    // with it plus the one row loaded later.
    const int seeded = t.GetCachedCount();
    EXPECT_GE(seeded, 6);
    Exec("INSERT INTO AOPTION (ID, NAME) VALUES (50010, 'late')");
    s_AOption row;
    EXPECT_FALSE(t.GetElement(*db, 50010, row)) << "a row not loaded yet is not found";
    EXPECT_EQ(t.GetDirectAccessCount(), 0);
    // The cast picks the overload that loads one ID; the other one takes a condition as text.
    t.DBLoad(*db, std::int64_t(50010));
    ASSERT_TRUE(t.GetElement(*db, 50010, row));
    EXPECT_EQ(row.NAME, "late");
    EXPECT_FALSE(row.CREATE_TIME.IsNull()) << "the server stamps the row";
    CExtIDArray ids;
    t.GetIDs(*db, ids);
    EXPECT_EQ(ids.GetSize(), seeded + 1);
    EXPECT_GE(ids.Find(50010), 0);
}

TEST_F(CatalogueTest, TypeFiveNeverHoldsARow)
{
    auto& t = tabs->m_tabAOption;
    t.SetCacheType(5, 300);
    // The condition is true for every row, and still none is kept.
    t.DBLoad(*db, QStringLiteral("1 = 1"));
    EXPECT_EQ(t.GetCachedCount(), 0);
    // Get has no found flag; a row with ID 0 is how it answers that there is none.
    EXPECT_EQ(t.Get(*db, 1001).ID, 0);
    CExtIDArray ids;
    t.GetIDs(*db, ids);
    EXPECT_TRUE(ids.empty());
    s_DAOUsage u;
    t.GetUsage(*db, u);
    EXPECT_EQ(u.dbRows, 0) << "a type 5 table is not counted";
    EXPECT_EQ(u.cacheType, 5);
}

TEST_F(CatalogueTest, DB2CacheOnTypeThreeRefreshesOnlyHeldRows)
{
    auto& t = tabs->m_tabAOption;
    t.SetCacheType(3, 17);
    s_AOption row;
    ASSERT_TRUE(t.GetElement(*db, 1001, row)); // DBID is now held
    Exec("UPDATE AOPTION SET NOTE = 'changed' WHERE ID IN (1001, 1002)");
    // Both rows are read, but under type 3 a load replaces rows already held and adds no others.
    // 1001 is refreshed and 1002 passes through the buffer without being kept.
    t.DBLoad(*db, QStringLiteral("ID IN (1001, 1002)"));
    EXPECT_EQ(t.RowBuffer().ID, 1002) << "the buffer holds the last row read";
    EXPECT_TRUE(t.IsCached(1001));
    EXPECT_FALSE(t.IsCached(1002)) << "type 3 adds no rows on a load";
    ASSERT_TRUE(t.GetElement(*db, 1001, row));
    EXPECT_EQ(row.NOTE, "changed");
}

TEST_F(CatalogueTest, ListenersGetACopyNotTheSharedBuffer)
{
    auto& t = tabs->m_tabAOption;
    t.SetCacheType(1, 17);
    CRecordsetU rs(db.get());
    rs.Open(CRecordset::useDefaultType, "SELECT " + t.GetColumns() + " FROM AOPTION WHERE ID = 1001");
    ASSERT_FALSE(rs.IsEOF());
    // The table has one row buffer, and each row read overwrites it. Whoever keeps a row beyond
    // the next read needs a copy of its own.
    const auto copy = t.DB2CacheCopy(1001, rs, 0);
    rs.Close();
    t.DBLoad(*db, std::int64_t(1003)); // overwrites the buffer
    // The copy comes back as a pointer to a general type, so the caller has to know which table it
    // belongs to before casting.
    EXPECT_EQ(static_cast<const s_AOption*>(copy.get())->NAME, "DBID");
    EXPECT_EQ(t.RowBuffer().NAME, "DBSTATUS");
}

TEST_F(CatalogueTest, DeleteOfAMissingIdSucceedsAndDeleteRemovesTheCachedRow)
{
    auto& t = tabs->m_tabAOption;
    Exec("INSERT INTO AOPTION (ID, NAME) VALUES (50020, 'doomed')");
    Register(t, 1);
    ASSERT_TRUE(t.IsCached(50020));
    const int held = t.GetCachedCount();
    // No row is deleted, yet the answer is TRUE: what counts is that the row is absent afterwards.
    EXPECT_TRUE(t.Delete(*db, 50999));
    EXPECT_EQ(t.GetCachedCount(), held);
    EXPECT_TRUE(t.Delete(*db, 50020));
    EXPECT_FALSE(t.IsCached(50020));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM AOPTION WHERE ID = 50020"), 0);
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(CatalogueTest, DeleteThatFailsInItsOwnTransactionShowsTheErrorAndKeepsTheRow)
{
    // A row still referenced by a foreign key cannot go.
    Exec("CREATE TABLE T_CAT_FK (ID NUMERIC(18,0) NOT NULL PRIMARY KEY, OPT NUMERIC(18,0) REFERENCES AOPTION (ID))");
    Exec("INSERT INTO AOPTION (ID, NAME) VALUES (50030, 'kept')");
    Exec("INSERT INTO T_CAT_FK (ID, OPT) VALUES (1, 50030)");
    auto& t = tabs->m_tabAOption;
    Register(t, 1);
    EXPECT_FALSE(t.Delete(*db, 50030));
    // The cached row may go only after the database has deleted its row; otherwise the cache would
    // deny a row that still exists.
    EXPECT_TRUE(t.IsCached(50030));
    EXPECT_EQ(answers.Count(), 1);
    EXPECT_TRUE(LogHas("CDataAccessObjectBase::Delete: "));
    // Inside the caller's transaction the error goes to the caller.
    db->BeginTrans();
    EXPECT_THROW(t.Delete(*db, 50030), CDBException);
    db->Rollback();
    Exec("DROP TABLE T_CAT_FK");
}

TEST_F(CatalogueTest, SetCacheTypeEmptiesTheMapAndSetsTheBuckets)
{
    auto& t = tabs->m_tabAOption;
    Register(t, 1);
    s_AOption row;
    t.GetElement(*db, 1001, row);
    // The value is taken from the buffer beforehand, so the check compares before and after
    // without assuming which row was read last.
    const std::int64_t buffered = t.RowBuffer().ID;
    t.SetCacheType(3, 211);
    EXPECT_EQ(t.GetCachedCount(), 0);
    EXPECT_EQ(t.GetBucketCount(), 211);
    EXPECT_EQ(t.GetElementCount(), 0);
    EXPECT_EQ(t.GetDirectAccessCount(), 0);
    EXPECT_EQ(t.RowBuffer().ID, buffered) << "the row buffer stays as it was";
}

TEST_F(CatalogueTest, LoadOfAMissingIdChangesAndLogsNothing)
{
    auto& t = tabs->m_tabAOption;
    Register(t, 1);
    const int held = t.GetCachedCount();
    t.DBLoad(*db, std::int64_t(59999));
    EXPECT_EQ(t.GetCachedCount(), held);
    EXPECT_TRUE(NewLogEntries().empty());
    // A bad condition is logged with the load's prefix.
    t.DBLoad(*db, QStringLiteral("NO_SUCH_COLUMN = 1"));
    EXPECT_TRUE(LogHas("CDataAccessObjectBase::DBLoad: "));
}

TEST_F(CatalogueTest, ReadErrorIsLoggedAndAnsweredAsNotFound)
{
    // Overriding GetColumns is enough to make the SELECT fail in the database, while the rest of
    // the table works as usual.
    class Broken : public CDAOTabAOption
    {
    public:
        QString GetColumns() const override { return QStringLiteral("\"ID\", \"NO_SUCH\""); }
    } broken;
    s_AOption row;
    EXPECT_FALSE(broken.GetElement(*db, 1001, row));
    EXPECT_TRUE(LogHas("CDAODynamicTable<D>::DirectAccess: "));
}

TEST_F(CatalogueTest, ARefreshOnAnotherThreadAndReadsShareOneTableSafely)
{
    // The watchdog's refresh loads rows over its own connection while the
    // user-interface thread reads, lists and drops rows of the same table.
    for (int i = 0; i < 40; ++i)
        Exec(QStringLiteral("INSERT INTO AOPTION (ID, NAME) VALUES (%1, 'bulk %1')").arg(51000 + i));
    auto& t = tabs->m_tabAOption;
    Register(t, 1);
    CExtDatabase second(CExtDatabase::Firebird);
    // Checked before the thread starts, because a failing ASSERT leaves the function at once, and
    // destroying a thread that has not been joined ends the program.
    ASSERT_TRUE(second.OpenEx(ConnectString(*s_scratch)));
    std::atomic<bool> stop {false};
    std::thread refresh([&] {
        for (int i = 0; i < 30 && !stop; ++i)
            t.DBLoad(second, QStringLiteral("ID >= 51000 AND ID < 51040"));
    });
    int seen = 0;
    for (int i = 0; i < 300; ++i) {
        s_AOption row;
        // A miss is allowed: a row dropped below is absent until the next load brings it back.
        // What is checked is that a row found is complete and is the one asked for.
        if (t.GetElement(*db, 51000 + i % 40, row)) {
            EXPECT_EQ(row.NAME, QStringLiteral("bulk %1").arg(51000 + i % 40));
            ++seen;
        }
        // Every fiftieth pass drops the row just asked for: i = 50 drops 51010 and i = 200 drops
        // 51000 again.
        if (i % 50 == 0)
            t.RemoveFromCache(51000 + i % 40);
        CExtIDArray ids;
        t.GetIDs(*db, ids);
    }
    // The flag ends the loop early, and join must come before second and stop are destroyed, since
    // the thread uses both.
    stop = true;
    refresh.join();
    EXPECT_GT(seen, 0);
}
