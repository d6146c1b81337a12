// The two listeners: the string-local cache (lookups, misses, notices of
// tables 40 and 70) and the registration watcher with the notifier that
// hands each changed rID out once.
#include "FacadeFixture.h"

#include "catalogue/CDAOTabString.h"

#include <QCoreApplication>

namespace zq::facadetest {
namespace {

using StringLocalCache = FacadeTest;

TEST_F(StringLocalCache, LookupsAreAnsweredFromMemoryMissesIncluded)
{
    CDAOCacheSL2S& cache = F().m_stringLocalCache;
    ASSERT_TRUE(cache.registered.load()); // STRING_LOCAL and STRING_LOCAL2 are type 3
    auto s = Session();
    const std::int64_t rID = AddRegistration(s, "SPECIALS", 38);
    const std::int64_t stringID = NextID(s);
    s.execute("INSERT INTO STRING (ID, REG_ID, \"LANGUAGE\") VALUES (" + std::to_string(stringID) + ", " + std::to_string(rID) + ", 1021)");
    const std::int64_t localID = NextID(s);
    s.execute("INSERT INTO STRING_LOCAL (ID, STRING, \"LANGUAGE\", REG_ID) VALUES (" + std::to_string(localID) + ", " +
              std::to_string(stringID) + ", 1022, " + std::to_string(rID) + ")");

    const int q0 = cache.QueryCount();
    EXPECT_EQ(cache.Lookup(F().m_database, "STRING_LOCAL", 40, 0, 1022), 0);
    EXPECT_EQ(cache.QueryCount(), q0);
    EXPECT_EQ(cache.Lookup(F().m_database, "STRING_LOCAL", 40, stringID, 1022), localID);
    EXPECT_EQ(cache.Lookup(F().m_database, "STRING_LOCAL", 40, stringID, 1022), localID);
    EXPECT_EQ(cache.QueryCount(), q0 + 1);
    // Misses are remembered per language.
    EXPECT_EQ(cache.Lookup(F().m_database, "STRING_LOCAL", 40, stringID, 1023), 0);
    EXPECT_EQ(cache.Lookup(F().m_database, "STRING_LOCAL", 40, stringID, 1023), 0);
    EXPECT_EQ(cache.QueryCount(), q0 + 2);
    // Table 70 keeps its own keys: the same IDs there are another question.
    EXPECT_EQ(cache.Lookup(F().m_database, "STRING_LOCAL2", 70, stringID, 1022), 0);
    EXPECT_EQ(cache.QueryCount(), q0 + 3);

    // A version stored later replaces the remembered miss (refresh notice).
    const std::int64_t french = NextID(s);
    s.execute("INSERT INTO STRING_LOCAL (ID, STRING, \"LANGUAGE\", REG_ID) VALUES (" + std::to_string(french) + ", " +
              std::to_string(stringID) + ", 1023, " + std::to_string(rID) + ")");
    UpdateCacheNow(F());
    EXPECT_EQ(cache.Lookup(F().m_database, "STRING_LOCAL", 40, stringID, 1023), french);
    // A deletion turns the pair into a miss, answered without a query.
    s.execute("DELETE FROM STRING_LOCAL WHERE ID = " + std::to_string(localID));
    UpdateCacheNow(F());
    const int q1 = cache.QueryCount();
    EXPECT_EQ(cache.Lookup(F().m_database, "STRING_LOCAL", 40, stringID, 1022), 0);
    EXPECT_EQ(cache.QueryCount(), q1);
}

TEST(StringLocalCacheAlone, UnregisteredCacheAnswersMinusOne)
{
    CDAODynamicTableList tables;
    CDAOCacheSL2S cache(&tables);
    CExtDatabase db(CExtDatabase::Firebird);
    EXPECT_EQ(cache.Lookup(db, "STRING_LOCAL", 40, 5, 1021), -1);
    EXPECT_EQ(cache.QueryCount(), 0);
}

TEST(StringLocalCacheAlone, RegisterRefusesTablesThatAreNotFollowed)
{
    CDAODynamicTableList tables;
    CDAOTabStringLocal local;
    CDAOTabStringLocal2 local2;
    tables.Add(&local, false);
    tables.Add(&local2, false);
    local.SetCacheType(3, 10);
    local2.SetCacheType(0, 10);
    CDAOCacheSL2S cache(&tables);
    EXPECT_FALSE(cache.Register());
    EXPECT_FALSE(cache.registered.load());
    local2.SetCacheType(1, 10);
    EXPECT_TRUE(cache.Register());
}

TEST(RegistrationWatcher, PostsLaterChangesOfRegistrationOnceEach)
{
    EnsureApplication();
    zq::facade::RecordChangeNotifier notifier;
    std::vector<qint64> handed;
    QObject::connect(&notifier, &zq::facade::RecordChangeNotifier::recordChanged, [&](qint64 r) { handed.push_back(r); });
    CRegistrationWatcher watcher(&notifier);
    watcher.Register();
    const std::int64_t big = (std::int64_t(7) << 32) + 5; // both halves carry a value
    watcher.OnChange(63, big, CDAOCache::Read, nullptr);                    // first load: nothing
    watcher.OnChange(40, 9, CDAOCache::Read | CDAOCache::Later, nullptr);   // other table: nothing
    watcher.OnChange(63, big, CDAOCache::Read | CDAOCache::Later, nullptr); // change
    watcher.OnChange(63, big, CDAOCache::Deleted | CDAOCache::Later, nullptr);
    ProcessEventsUntil([&] { return !handed.empty(); }, 2000);
    QCoreApplication::processEvents();
    EXPECT_EQ(notifier.ReceivedCount(), 2);
    ASSERT_EQ(handed.size(), 1u); // coalesced while pending
    EXPECT_EQ(handed[0], big);
    watcher.Unregister();
    EXPECT_FALSE(watcher.registered.load());
}

} // namespace
} // namespace zq::facadetest
