// The test host: connect and shut-down order, start cache.
#include "TestHost.h"

#include "core/CAppLog.h"
#include "facade/SystemStartCache.h"

namespace zq::facadetest {

// The watcher keeps a pointer to the notifier, so m_notifier has to stay declared before m_watcher
// in the class.
TestHost::TestHost(QString connectString, int tickMs, bool watchdog)
    : m_connect(std::move(connectString)), m_tickMs(tickMs), m_withWatchdog(watchdog), m_watcher(&m_notifier)
{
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
    zq::facade::RegisterSystemStartCache(*m_facade); // as the program's start cache, while the modules load
    // A table without an entry in moduleCacheTypes gets type 3: with two tables and the types {1},
    // the first is added as 1 and the second as 3.
    for (std::size_t i = 0; i < moduleTables.size(); ++i)
        m_facade->m_updater.Add(m_facade->m_database, std::move(moduleTables[i]),
                                i < moduleCacheTypes.size() ? moduleCacheTypes[i] : 3, 0, 0);
    moduleTables.clear();
    try {
        m_facade->Connect(m_connect);
    } catch (const CDBException&) {
        // The facade object stays in place here, so Shutdown still disconnects and frees it.
        return false;
    }
    zq::RootLog().Log(LogLevel::Info, u"Connected to database");
    zq::RootLog().Log(LogLevel::Info, u"Starting database cache");
    m_facade->m_updater.Init(m_facade->m_database);
    if (m_withWatchdog) {
        zq::RootLog().Log(LogLevel::Info, u"Starting database watchdog");
        m_thread = std::make_unique<CDBThread>(m_facade.get(), m_connect, m_tickMs);
        if (!m_thread->StartWatching()) {
            zq::RootLog().Log(LogLevel::Error, u"Database watchdog failed");
            // With the thread dropped, Watchdog() answers null and Shutdown goes straight to the
            // facade.
            m_thread.reset();
            return false;
        }
    }
    m_facade->InitCache();
    // Refreshing is released last, once InitCache has returned.
    if (m_thread)
        m_thread->SuspendRefresh(false);
    return true;
}

// The watchdog was given a raw pointer to the facade, so it must be stopped and destroyed first.
// Both pointers end up null, which makes a second call, such as the destructor's, do nothing.
void TestHost::Shutdown()
{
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
    // Looking up with find answers 0 for an rID without notices and adds no entry.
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
