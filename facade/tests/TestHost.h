// A small stand-in for the host and the edition module: the connect and
// shut-down order the host follows around the facade, and the start-cache
// registration the edition module makes before the connection opens.
#pragma once

#include "facade/CDBThread.h"
#include "facade/CDynDatabase.h"
#include "facade/CRegistrationWatcher.h"
#include "facade/RecordChangedEvent.h"

#include "tests/support/WaitFor.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace zq::facadetest {

class TestHost
{
public:
    // tickMs: the watchdog's tick (shorter than the product's in tests).
    explicit TestHost(QString connectString, int tickMs = CDBThread::DefaultTickMs, bool watchdog = true);
    ~TestHost();

    // The connect sequence; FALSE (logged) when a step failed.
    bool Connect();
    // The shut-down order: watchdog first, then the facade.
    void Shutdown();

    CDynDatabase& Facade() { return *m_facade; }
    // Module table objects handed over (owned) after the start cache.
    std::vector<std::unique_ptr<CDataAccessObjectBase>> moduleTables;
    std::vector<int> moduleCacheTypes;
    CDBThread* Watchdog() { return m_thread.get(); }
    zq::facade::RecordChangeNotifier& Notifier() { return m_notifier; }
    // Record-change notices handed out per rID.
    int Notices(std::int64_t rID) const;
    int TotalNotices() const;

private:
    QString m_connect;
    int m_tickMs;
    bool m_withWatchdog;
    zq::facade::RecordChangeNotifier m_notifier;
    CRegistrationWatcher m_watcher;
    std::unique_ptr<CDynDatabase> m_facade;
    std::unique_ptr<CDBThread> m_thread;
    std::map<std::int64_t, int> m_notices;
};

// Handles queued events until `done` answers TRUE or the time is up.
template <class F>
bool ProcessEventsUntil(F&& done, int timeoutMs);

} // namespace zq::facadetest

template <class F>
bool zq::facadetest::ProcessEventsUntil(F&& done, int timeoutMs)
{
    return zq::test::WaitFor(std::forward<F>(done), timeoutMs);
}
