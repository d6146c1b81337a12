// The two listeners: the string-local cache (lookups, misses, notices of
// tables 40 and 70) and the registration watcher with the notifier that
// hands each changed rID out once, posted only once the pass has reloaded
// every table, whatever their order and whether the record's row was held.
#include "AccountNames.h"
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
    // Nothing leaves before the pass has ended.
    QCoreApplication::sendPostedEvents(&notifier);
    EXPECT_EQ(notifier.ReceivedCount(), 0);
    watcher.OnPassEnd();
    ProcessEventsUntil([&] { return !handed.empty(); }, 2000);
    QCoreApplication::processEvents();
    EXPECT_EQ(notifier.ReceivedCount(), 2);
    ASSERT_EQ(handed.size(), 1u); // coalesced while pending
    EXPECT_EQ(handed[0], big);
    watcher.Unregister();
    EXPECT_FALSE(watcher.registered.load());
}

// The user-interface side of a list: at each notice it reads the account's
// row the way the list does (from the table object, its cache first).
class ListReader : public QObject
{
public:
    ListReader(AccountNames& accounts, CExtDatabase& db, std::int64_t rID, std::int64_t id)
        : m_accounts(accounts), m_db(db), m_rID(rID), m_id(id)
    {
    }
    bool event(QEvent* e) override
    {
        if (e->type() != zq::facade::RecordChangedEvent::EventType())
            return QObject::event(e);
        if (static_cast<zq::facade::RecordChangedEvent*>(e)->RID() == m_rID) {
            s_AccountName row;
            m_accounts.GetElement(m_db, m_id, row);
            shown.push_back(row.NAME);
        }
        return true;
    }
    std::vector<QString> shown;

private:
    AccountNames& m_accounts;
    CExtDatabase& m_db;
    std::int64_t m_rID;
    std::int64_t m_id;
};

// Hands the user-interface side whatever is posted at every row the pass
// reports: the worst moment for a notice to be read.
struct EagerReceiver : CDAOCache {
    explicit EagerReceiver(QObject& receiver) : target(receiver) {}
    bool Register() override
    {
        registered = true;
        return true;
    }
    void Unregister() override { registered = false; }
    void OnChange(std::int64_t, std::int64_t, int, const void*) override { QCoreApplication::sendPostedEvents(&target); }
    QObject& target;
};

// A client whose list shows one account "Old name", written by another
// client before it connected: REGISTRATION and ACCOUNT (of the cache type)
// registered in the order given, the watcher's notices going to the list.
struct ListClient {
    ListClient(const zq::test::ScratchDatabase& scratch, zq::fb::FbSession& other, bool registrationFirst, int accountCacheType)
    {
        rID = AddRegistration(other, "ACCOUNT", 104);
        id = NextID(other);
        other.execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (" + std::to_string(id) + ", " + std::to_string(rID)
                      + ", 'Old name')");
        f.m_updater.AddCache(&watcher);
        auto owned = std::make_unique<AccountNames>();
        accounts = owned.get();
        if (registrationFirst)
            f.m_updater.Add(f.m_database, &f.m_tabRegistration, 3, 0, 0, false);
        f.m_updater.Add(f.m_database, std::move(owned), accountCacheType, 0, 0);
        if (!registrationFirst)
            f.m_updater.Add(f.m_database, &f.m_tabRegistration, 3, 0, 0, false);
        f.Connect(ConnectString(scratch));
        f.m_updater.Init(f.m_database);
        list = std::make_unique<ListReader>(*accounts, f.m_database, rID, id);
        watcher.SetReceiver(list.get());
    }
    ~ListClient() { f.Disconnect(); }
    // The list takes what is posted at every row the pass reports.
    void ReadEagerly()
    {
        eager = std::make_unique<EagerReceiver>(*list);
        f.m_updater.AddCache(eager.get());
        eager->Register();
    }
    // The account's row read as a list or window reads it: held from now on.
    bool Show()
    {
        s_AccountName row;
        return accounts->GetElement(f.m_database, id, row);
    }
    // What the list showed at the notices handed to it so far.
    const std::vector<QString>& Shown()
    {
        QCoreApplication::sendPostedEvents(list.get());
        return list->shown;
    }

    CDynDatabase f {CExtDatabase::Firebird};
    CRegistrationWatcher watcher;
    AccountNames* accounts = nullptr;
    std::unique_ptr<ListReader> list;
    std::unique_ptr<EagerReceiver> eager;
    std::int64_t rID = 0;
    std::int64_t id = 0;
};

// Another client renames an account (its registration is stamped in the same
// transaction); this client's pass reloads REGISTRATION before or after
// ACCOUNT, whose row it held or not. Every notice the list reads finds the
// new name.
TEST(RegistrationWatcher, NoticeOfAPassIsReadOnlyOnceEveryTableHoldsTheNewRows)
{
    EnsureApplication();
    zq::MessageAnswerer answers;
    zq::test::ScratchDatabase scratch;
    struct Case {
        const char* what;
        bool registrationFirst;
        int accountCacheType;
        bool held;
    } cases[] = {
        {"registration first, row held", true, 3, true},
        {"registration first, row not held", true, 3, false},
        {"registration first, whole table", true, 1, true},
        {"registration last, row held", false, 3, true},
        {"registration last, row not held", false, 3, false},
    };
    auto other = scratch.attach();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListClient client(scratch, other, c.registrationFirst, c.accountCacheType);
        client.ReadEagerly();
        if (c.held) {
            ASSERT_TRUE(client.Show());
        }
        EXPECT_EQ(client.accounts->IsCached(client.id), c.held);

        other.execute("UPDATE ACCOUNT SET NAME = 'New name' WHERE ID = " + std::to_string(client.id));
        client.f.m_updater.RefreshBlocking(client.f.m_database);
        ASSERT_EQ(client.Shown().size(), 1u);
        EXPECT_EQ(client.Shown()[0].toStdString(), "New name");
    }
}

// A pass that fails after it reloaded REGISTRATION tells nothing yet: the
// record's row is read by the next pass that ends, and the notice comes
// with it.
TEST(RegistrationWatcher, NoticeOfAFailedPassWaitsForTheNextPassThatEnds)
{
    EnsureApplication();
    zq::MessageAnswerer answers;
    zq::test::ScratchDatabase scratch;
    auto other = scratch.attach();
    ListClient client(scratch, other, true, 3);
    ASSERT_TRUE(client.Show());

    other.execute("UPDATE ACCOUNT SET NAME = 'New name' WHERE ID = " + std::to_string(client.id));
    client.accounts->broken = true;
    EXPECT_THROW(client.f.m_updater.RefreshBlocking(client.f.m_database), CDBException);
    EXPECT_TRUE(client.Shown().empty());

    client.accounts->broken = false;
    client.f.m_updater.RefreshBlocking(client.f.m_database);
    ASSERT_EQ(client.Shown().size(), 1u);
    EXPECT_EQ(client.Shown()[0].toStdString(), "New name");
}

} // namespace
} // namespace zq::facadetest
