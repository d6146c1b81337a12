// CDBUpdater: keeps the cached table objects of one connection in step with
// the shared database. It registers the cached tables, loads them at the
// start and, on every pass, reads the journal and reloads or drops what
// changed, telling the listeners (CDAOCache) of every row read or dropped.
//
// The journal (schema/010_journal.sql) has one counter row per table and
// writing transaction, visible from that transaction's commit, holding the
// oldest UPDATE_TIME the transaction wrote; deletions carry their
// transaction's number too. A pass reads the rows of every transaction
// numbered from its bound on that it has not applied yet, and reloads each
// table from the oldest UPDATE_TIME those transactions wrote into it. The
// bound is the oldest transaction still active at an earlier look: every
// transaction committed after that look is numbered at or above it, however
// long it stayed open, so nothing is skipped and no clock is compared with
// another. facade/README.md gives the reasoning.
#pragma once

#include "facade/CDAOCache.h"

#include "core/CTimestamp.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class CDAODynamicTableList;
class CDataAccessObjectBase;
class CExtDatabase;

struct s_DBUpdaterTable {
    std::int64_t tableID = 0;
    // Committed inserts and updates of the table applied so far (the sum of
    // the journal counts read since the start).
    std::int64_t changeID = 0;
    CTimestamp updateTime; // the newest UPDATE_TIME read
    bool loaded = false;
    std::int32_t rowsetSize = 0;
    std::int32_t hashSize = 0;
    std::int64_t newChangeID = 0;
    // Rows read lately: ID -> UPDATE_TIME (ms), so that a row read again
    // with the stamp it had is not reported again.
    std::unordered_map<std::int64_t, std::uint64_t> recent;
};

class CDBUpdater
{
public:
    explicit CDBUpdater(CDAODynamicTableList* tables);
    ~CDBUpdater();
    CDBUpdater(const CDBUpdater&) = delete;
    CDBUpdater& operator=(const CDBUpdater&) = delete;

    // Registers a table object (before Init). Returns the table object now
    // registered for its table ID (the one already there, if any). With
    // `owned` the table list takes the object over.
    CDataAccessObjectBase* Add(CExtDatabase& db, CDataAccessObjectBase* table, int cacheType, int hashSize,
                               int rowsetSize, bool owned);
    CDataAccessObjectBase* Add(CExtDatabase& db, std::unique_ptr<CDataAccessObjectBase> table, int cacheType,
                               int hashSize, int rowsetSize);
    void AddCache(CDAOCache* listener);

    // First load over the main connection; errors propagate.
    void Init(CExtDatabase& db);
    // One pass. timeoutMs < 0 waits without limit. Returns FALSE when the
    // lock was not had in time (nothing done). A pass asked for while `db`
    // has a transaction open runs once that transaction has ended (its
    // errors are logged then). Database errors propagate after the lock is
    // released.
    bool Refresh(CExtDatabase& db, int timeoutMs);
    void RefreshBlocking(CExtDatabase& db) { Refresh(db, -1); }
    void Reset(bool clear);

    // Keeps the journal small: now and then (every fold interval) the rows of
    // transactions older than what this client saw active a fold delay ago
    // are folded and pruned (JOURNAL_FOLD). The watchdog calls it after its
    // passes. Returns the journal rows that went.
    int MaintainJournal(CExtDatabase& db);
    void SetJournalFolding(int delayMs, int intervalMs)
    {
        m_foldDelayMs = delayMs;
        m_foldIntervalMs = intervalMs;
    }
    // How often a pass asks the server for its oldest active transaction.
    void SetOldestActiveInterval(int ms) { m_oldestIntervalMs = ms; }

    bool IsInitialised() const { return initialised.load(); }
    // The bucket count for a cache type and row count (0 rows count as 100);
    // 0 for type 5, which is left as registered.
    static int ComputeHashSize(int cacheType, int rows);

    // Statements run by the updater so far (for measurements).
    std::int64_t QueryCount() const { return m_queries.load(); }
    // Passes that found journal rows gone they might have needed, and read
    // every table whole instead.
    int ResyncCount() const { return m_resyncs.load(); }
    // The lock that serialises passes; always taken before a table's lock.
    std::recursive_timed_mutex& Mutex() { return mutex; }

    // The highest JDELETE ID applied.
    std::int64_t deletePosition = 0;
    std::recursive_timed_mutex mutex;
    std::atomic<bool> initialised {false};
    CDAODynamicTableList* tables;
    std::vector<s_DBUpdaterTable> entries;
    std::vector<CDAOCache*> listeners;

private:
    using Clock = std::chrono::steady_clock;
    // A journal row not applied yet: a table's counter row of one
    // transaction, or one deletion.
    struct JournalRow {
        bool deletion = false;
        std::int64_t tableID = 0;
        std::int64_t transID = 0;
        std::int64_t count = 0;    // counter rows
        CTimestamp firstTime;      // counter rows: oldest UPDATE_TIME written
        std::int64_t rowID = 0;    // deletions
        std::int64_t journalID = 0; // deletions
    };

    void InitTable(CExtDatabase& db, s_DBUpdaterTable& entry);
    // The pruning mark of the journal (JSTATE) and, when due, the oldest
    // active transaction (into m_oldest).
    std::int64_t ReadJournalHead(CExtDatabase& db, bool askOldest);
    // The journal rows of transactions numbered from `bound` on.
    std::vector<JournalRow> ReadJournal(CExtDatabase& db, std::int64_t bound);
    void ApplyDeletions(const std::vector<JournalRow>& rows);
    void ApplyChanges(CExtDatabase& db, const std::vector<JournalRow>& rows);
    // Every loaded table read whole again; cached rows no longer there go.
    void Resync(CExtDatabase& db);
    // Counted tables have their journal rows reloaded (not types 0 and 5,
    // nor a loaded type 2).
    bool Counted(const s_DBUpdaterTable& e) const;
    // Reads the table's rows stamped at or after `from` (the whole table
    // when null). With `heldOnly`, only rows the cache held are reported.
    // Returns the IDs read.
    std::vector<std::int64_t> UpdateCache(CExtDatabase& db, s_DBUpdaterTable& entry, const CTimestamp& from,
                                          bool heldOnly = false);
    s_DBUpdaterTable* Entry(std::int64_t tableID);
    void Notify(std::int64_t tableID, std::int64_t rowID, int kind, const void* row);
    // Tells the listeners that the pass has reloaded all it reads.
    void NotifyPassEnd();
    // Drops applied journal rows below the bound.
    void Forget(std::int64_t bound);
    void TrimOldestHistory(Clock::time_point now);

    std::atomic<std::int64_t> m_queries {0};
    std::atomic<int> m_resyncs {0};
    // Journal rows of transactions numbered from m_bound on may be new;
    // m_lastBound is the bound of the last journal read.
    std::int64_t m_bound = 0;
    std::int64_t m_lastBound = 0;
    // The oldest active transaction at the last look, and when that was.
    std::int64_t m_oldest = 0;
    Clock::time_point m_oldestAt {};
    int m_oldestIntervalMs = 10000;
    // Applied journal rows at or above m_bound: (transaction, table) and
    // JDELETE ID -> transaction.
    std::set<std::pair<std::int64_t, std::int64_t>> m_seenCounts;
    std::map<std::int64_t, std::int64_t> m_seenDeletes;
    // The oldest active transactions seen, for the fold delay.
    std::deque<std::pair<Clock::time_point, std::int64_t>> m_oldestHistory;
    Clock::time_point m_lastFold {};
    int m_foldDelayMs = 30 * 60 * 1000;
    int m_foldIntervalMs = 10 * 60 * 1000;
    // Shared while the updater lives: a refresh kept for the end of a
    // transaction does not run for an updater that is gone.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};
