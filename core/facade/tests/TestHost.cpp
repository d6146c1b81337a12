// The test host: connect and shut-down order, start cache.
#include "TestHost.h"

#include "core/CAppLog.h"

namespace zq::facadetest {

// Runs a CDynDatabase facade for tests: Connect registers the tables and caches with its updater,
// opens the connection, starts the cache and, if asked, a watchdog thread. The order matters,
// since the updater's Init comes after both the registrations and the connection. Shutdown takes
// it down in reverse, thread before facade, and the destructor calls it too. Meanwhile each
// recordChanged signal is counted per record ID, for tests to read.
std::vector<StartCacheEntry> StartCache(CDynDatabase& f)
{
    return {
        {&f.m_tabATable, 1, 0, 100},          {&f.m_tabExportPair, 5, 300, 100},
        {&f.m_tabRegistration, 1, 0, 500},    {&f.m_tabObject, 1, 0, 100},
        {&f.m_tabObjectType, 1, 0, 100},      {&f.m_tabObjectRelation, 1, 0, 100},
        {&f.m_tabObjectRelationAllow, 1, 0, 100}, {&f.m_tabObjectRelation2, 3, 0, 0},
        {&f.m_tabAUser, 1, 0, 100},           {&f.m_tabAUserGroup, 1, 0, 100},
        {&f.m_tabAUserObject, 1, 0, 100},     {&f.m_tabAGroup, 1, 0, 100},
        {&f.m_tabABase, 1, 0, 100},           {&f.m_tabAOption, 1, 0, 100},
        {&f.m_tabLanguageDomain, 1, 0, 100},  {&f.m_tabString, 3, 0, 0},
        {&f.m_tabStringLocal, 3, 0, 0},       {&f.m_tabString2, 3, 0, 0},
        {&f.m_tabStringLocal2, 3, 0, 0},      {&f.m_tabTransfer, 3, 0, 0},
        {&f.m_tabSpecials, 1, 0, 100},        {&f.m_tabCommon, 3, 0, 0},
        {&f.m_tabLindex, 1, 0, 100},          {&f.m_tabLindexElem, 1, 0, 100},
    };
}

void RegisterStartCache(CDynDatabase& facade)
{
    for (const StartCacheEntry& e : StartCache(facade))
        facade.m_updater.Add(facade.m_database, e.table, e.cacheType, e.hashSize, e.rowsetSize, false);
}

TestHost::TestHost(QString connectString, int tickMs, bool watchdog)
    : m_connect(std::move(connectString)), m_tickMs(tickMs), m_withWatchdog(watchdog), m_watcher(&m_notifier)
{
    // The index operator creates a missing count at 0, so the first notice for an ID makes it 1.
    QObject::connect(&m_notifier, &zq::facade::RecordChangeNotifier::recordChanged,
                     [this](qint64 rID) { ++m_notices[rID]; });
}

TestHost::~TestHost()
{
    Shutdown();
}

bool TestHost::Connect()
{
    m_facade = std::make_unique<CDynDatabase>(CExtDatabase::Firebird);
    m_facade->m_updater.AddCache(&m_facade->m_stringLocalCache);
    m_facade->m_updater.AddCache(&m_watcher);
    RegisterStartCache(*m_facade); // the edition module, while the modules load
    // A table without a cache type of its own gets 3: with three tables and the single type 1,
    // they are added as 1, 3, 3.
    for (std::size_t i = 0; i < moduleTables.size(); ++i)
        m_facade->m_updater.Add(m_facade->m_database, std::move(moduleTables[i]),
                                i < moduleCacheTypes.size() ? moduleCacheTypes[i] : 3, 0, 0);
    // The entries were moved from, so the list is emptied; a second Connect adds only what is put
    // in after this.
    moduleTables.clear();
    try {
        m_facade->Connect(m_connect);
    } catch (const CDBException&) {
        // The facade stays in place after a failed connect, so Shutdown still disconnects and
        // frees it.
        return false;
    }
    zq::RootLog().Log(5, u"Connected to database");
    zq::RootLog().Log(5, u"Starting database cache");
    m_facade->m_updater.Init(m_facade->m_database);
    if (m_withWatchdog) {
        zq::RootLog().Log(5, u"Starting database watchdog");
        m_thread = std::make_unique<CDBThread>(m_facade.get(), m_connect, m_tickMs);
        if (!m_thread->StartWatching()) {
            zq::RootLog().Log(2, u"Database watchdog failed");
            // With the pointer cleared, Shutdown does not try to stop a thread that never started
            // watching.
            m_thread.reset();
            return false;
        }
    }
    m_facade->InitCache();
    // Refreshing is let go only once InitCache has returned.
    if (m_thread)
        m_thread->SuspendRefresh(false);
    return true;
}

void TestHost::Shutdown()
{
    // The thread holds a bare pointer to the facade, so it must be gone before the facade is. A
    // repeated call finds both pointers null and does nothing.
    if (m_thread) {
        m_thread->SuspendRefresh(true);
        m_thread->Stop();
        m_thread.reset();
    }
    if (m_facade) {
        m_facade->Disconnect();
        m_facade.reset();
    }
}

int TestHost::Notices(std::int64_t rID) const
{
    // A lookup with find adds no entry for an ID without notices.
    const auto it = m_notices.find(rID);
    return it == m_notices.end() ? 0 : it->second;
}

int TestHost::TotalNotices() const
{
    int n = 0;
    for (const auto& [id, count] : m_notices)
        n += count;
    return n;
}

} // namespace zq::facadetest
