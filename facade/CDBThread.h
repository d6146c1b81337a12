// CDBThread: the database watchdog. A thread of its own with its own
// connection (opened on that thread) that runs the cache refresh every tick
// (3,000 ms, a single-shot timer armed again after each tick, so ticks never
// stack up). The refresh waits at most 1,000 ms for the refresh lock and
// otherwise skips the tick. Stopping cancels the statement the thread is
// running and waits for it; the thread is never killed.
#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>

class CDynDatabase;
class CExtDatabase;

class CDBThread : public QThread
{
    Q_OBJECT
public:
    static constexpr int DefaultTickMs = 3000;
    static constexpr int RefreshWaitMs = 1000;

    // The facade must outlive the thread (the host stops the thread first).
    CDBThread(CDynDatabase* facade, QString connectString, int tickMs = DefaultTickMs);
    ~CDBThread() override;

    // Starts the thread and waits until its connection is open or has
    // failed. FALSE only when no thread came up. A connection that cannot be
    // opened is reported by the thread, which then ends: the program runs on
    // without watchdog (IsConnected() is FALSE).
    bool StartWatching(int waitMs = 30000);
    bool IsConnected() const { return m_ready.load() == 1 && isRunning(); }
    // Suspend (TRUE) or resume the refresh; takes effect at the next tick.
    void SuspendRefresh(bool suspend) { m_suspended = suspend; }
    bool IsRefreshSuspended() const { return m_suspended.load(); }
    // Suspends, ends the message loop and waits; while the thread does not
    // end in time its running statement is cancelled, then its connection's
    // link to a server that no longer answers is ended, and the wait repeats.
    void Stop(int waitMs = 5000);
    // Statement logging of the watchdog's connection (console command dblog).
    void SetStatementLogging(bool on) { m_logStatements = on; }
    bool IsStatementLogging() const { return m_logStatements.load(); }

    int TickCount() const { return m_ticks.load(); }
    int RefreshCount() const { return m_refreshes.load(); }
    int SkippedCount() const { return m_skipped.load(); }
    int ErrorCount() const { return m_errors.load(); }
    // The server ended the thread's connection (a removed login, a lost
    // link): the ticks stop, the user was told once.
    bool IsConnectionEnded() const { return m_ended.load(); }

protected:
    void run() override;

private:
    void Tick(CExtDatabase& db);

    CDynDatabase* m_facade;
    QString m_connect;
    int m_tickMs;
    std::atomic<bool> m_suspended {true};
    std::atomic<bool> m_stopping {false};
    std::atomic<bool> m_ended {false};
    std::atomic<bool> m_logStatements {false};
    std::atomic<int> m_ready {0}; // 0 waiting, 1 connected, -1 failed
    std::atomic<int> m_ticks {0};
    std::atomic<int> m_refreshes {0};
    std::atomic<int> m_skipped {0};
    std::atomic<int> m_errors {0};
    std::mutex m_dbMutex;          // guards m_db for a cancel from another thread
    CExtDatabase* m_db = nullptr;  // the thread's connection while it runs
};
