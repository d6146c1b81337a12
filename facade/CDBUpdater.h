// CDBUpdater: keeps the cached table objects of one connection in step with
// the shared database. It registers the cached tables, loads them at the
// start and, on every pass, reads the journal (JTABLE counters of all tables
// in one query, JDELETE rows) and reloads the rows stamped since a table's
// mark, telling the listeners (CDAOCache) of every row read or dropped.
//
// UPDATE_TIME and JDELETE IDs are stamped when a row is written, not when its
// transaction commits. A pass therefore re-reads an overlap window behind
// each mark (rows and deletions already seen unchanged are passed over), so
// a change committed late by a transaction that began before an earlier pass
// still arrives.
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
#include <vector>

class CDAODynamicTableList;
class CDataAccessObjectBase;
class CExtDatabase;

struct s_DBUpdaterTable {
    std::int64_t tableID = 0;
    std::int64_t changeID = 0;
    CTimestamp updateTime; // null: the next reload reads the whole table
    bool loaded = false;
    std::int32_t rowsetSize = 0;
    std::int32_t hashSize = 0;
    std::int64_t newChangeID = 0;
    // Rows read inside the overlap window: ID -> UPDATE_TIME (ms), so that a
    // re-read of an unchanged row is not reported again.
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
    // lock was not had in time (nothing done). Database errors propagate
    // after the lock is released.
    bool Refresh(CExtDatabase& db, int timeoutMs);
    void RefreshBlocking(CExtDatabase& db) { Refresh(db, -1); }
    void Reset(bool clear);

    bool IsInitialised() const { return initialised.load(); }
    // The bucket count for a cache type and row count (0 rows count as 100);
    // 0 for type 5, which is left as registered.
    static int ComputeHashSize(int cacheType, int rows);

    // How far behind its mark a reload reads again (default 120 s).
    void SetOverlapWindow(int ms) { m_overlapMs = ms; }
    int OverlapWindow() const { return m_overlapMs; }

    // Statements run by the updater so far (for measurements).
    std::int64_t QueryCount() const { return m_queries.load(); }
    const s_DBUpdaterTable* FindEntry(std::int64_t tableID) const;
    // The lock that serialises passes; always taken before a table's lock.
    std::recursive_timed_mutex& Mutex() { return mutex; }

    std::int64_t deletePosition = 0;
    std::recursive_timed_mutex mutex;
    std::atomic<bool> initialised {false};
    CDAODynamicTableList* tables;
    std::vector<s_DBUpdaterTable> entries;
    std::vector<CDAOCache*> listeners;

private:
    void InitTable(CExtDatabase& db, s_DBUpdaterTable& entry);
    void ReadCounters(CExtDatabase& db);
    void ApplyDeletions(CExtDatabase& db);
    // FALSE when it refused to read (a transaction is open).
    bool UpdateCache(CExtDatabase& db, s_DBUpdaterTable& entry, const CTimestamp* nextMark = nullptr);
    s_DBUpdaterTable* Entry(std::int64_t tableID);
    void Notify(std::int64_t tableID, std::int64_t rowID, int kind, const void* row);

    int m_overlapMs = 120000;
    std::atomic<std::int64_t> m_queries {0};
    // JDELETE positions of earlier passes (client clock), for the overlap.
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::int64_t>> m_deleteHistory;
    // JDELETE IDs above the window's low end that were already applied.
    std::set<std::int64_t> m_seenDeletes;
};
