// CDBThread: the database watchdog. A thread of its own with its own
// connection (opened on that thread) that runs the cache refresh every tick
// (3,000 ms, a single-shot timer armed again after each tick, so ticks never
// stack up). The refresh waits at most 1,000 ms for the refresh lock and
// otherwise skips the tick. Between passes a tick only looks at the
// journal, in a read-only read-committed transaction kept open on the
// connection (the server holds nothing back for such a transaction): one
// round trip instead of starting and committing a transaction. A look that
// finds anything not applied yet, and at least one tick a minute, makes a
// whole pass, which ends that transaction first. Stopping cancels the statement the thread is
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
    // An idle watchdog still passes this often, so that its journal bound
    // follows the oldest active transaction (the journal is folded only up
    // to what was active half an hour before).
    static constexpr int IdlePassMs = 60000;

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
    // Ticks that brought the caches in step with the journal: passes, and
    // looks that found nothing new.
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
    // A look between passes; TRUE when it found nothing to do.
    bool Look(CExtDatabase& db);
    void StartLooking(CExtDatabase& db);
    void EndLooking(CExtDatabase& db);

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
    bool m_looking = false;        // the connection is in the looks' transaction mode (thread only)
};
