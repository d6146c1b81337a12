// The cache refresh: registration, first load, refresh passes over the
// journal, the journal's upkeep, listeners.
#include "facade/CDBUpdater.h"

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDataAccessObject.h"
#include "catalogue/RowReader.h"

#include "core/CAppLog.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace {

// The journal read in a snapshot transaction of its own, on a connection
// with none open: a read-committed statement sees a transaction that
// commits while it runs in part (its counter row of REGISTRATION but not
// that of the record's table, say), and the pass would announce the record
// before reloading its rows, which a later pass then reloads without a word.
// With a transaction already open the read stays in it.
class SnapshotRead
{
public:
    explicit SnapshotRead(CExtDatabase& db)
        : m_db(db), m_on(db.GetDbType() == CExtDatabase::Firebird && db.NoTransPending())
    {
        if (m_on)
            Set(CDatabase::Isolation::Snapshot);
    }
    ~SnapshotRead()
    {
        if (m_on)
            Set(CDatabase::Isolation::ReadCommitted);
    }
    SnapshotRead(const SnapshotRead&) = delete;
    SnapshotRead& operator=(const SnapshotRead&) = delete;

private:
    // Takes effect from the connection's next transaction on.
    void Set(CDatabase::Isolation isolation)
    {
        if (!m_db.SetIsolation(isolation))
            zq::RootLog().LogSource(QStringLiteral("CDBUpdater::ReadJournal"), LogLevel::Error,
                                    u"the isolation of the journal read could not be set to %s",
                                    isolation == CDatabase::Isolation::Snapshot ? u"snapshot" : u"read committed");
    }
    CExtDatabase& m_db;
    bool m_on;
};

// A recursive timed lock held for one pass; a negative timeout waits forever.
class PassLock
{
public:
    PassLock(std::recursive_timed_mutex& m, int timeoutMs) : m_mutex(m)
    {
        if (timeoutMs < 0) {
            m_mutex.lock();
            m_owns = true;
        } else {
            m_owns = m_mutex.try_lock_for(std::chrono::milliseconds(timeoutMs));
        }
    }
    ~PassLock()
    {
        if (m_owns)
            m_mutex.unlock();
    }
    PassLock(const PassLock&) = delete;
    PassLock& operator=(const PassLock&) = delete;
    bool owns() const { return m_owns; }

private:
    std::recursive_timed_mutex& m_mutex;
    bool m_owns = false;
};

std::uint64_t TimeMs(const CTimestamp& ts)
{
    return ts.IsNull() ? 0 : Timestamp2Ms(ts);
}

// The oldest of two times; a null time (read everything) wins.
CTimestamp Older(const CTimestamp& a, const CTimestamp& b)
{
    if (a.IsNull() || b.IsNull())
        return CTimestamp();
    return a > b ? b : a;
}

// Where the oldest active transaction is read. Ahead of a read in a
// statement of its own, the database's. Within a snapshot, the oldest one
// active when the snapshot began: one that was active then and committed
// before the database's figure was read would lie below that figure, and
// its rows stay unseen by the snapshot.
enum class Oldest { None, OfDatabase, OfSnapshot };

// The journal's head as a row of kind 2: its pruning mark and the oldest
// transaction active (0 when not asked for), in the columns of the
// journal's rows.
QString HeadStatement(Oldest oldest)
{
    switch (oldest) {
    case Oldest::OfDatabase:
        return QStringLiteral("SELECT 2, s.PRUNED_BELOW, d.MON$OLDEST_ACTIVE, CAST(0 AS NUMERIC(18,0)), "
                              "CAST(0 AS NUMERIC(18,0)), CAST(NULL AS TIMESTAMP) "
                              "FROM JSTATE s CROSS JOIN MON$DATABASE d WHERE s.ID = 1");
    case Oldest::OfSnapshot:
        return QStringLiteral("SELECT 2, s.PRUNED_BELOW, t.MON$OLDEST_ACTIVE, CAST(0 AS NUMERIC(18,0)), "
                              "CAST(0 AS NUMERIC(18,0)), CAST(NULL AS TIMESTAMP) "
                              "FROM JSTATE s CROSS JOIN MON$TRANSACTIONS t "
                              "WHERE s.ID = 1 AND t.MON$TRANSACTION_ID = CURRENT_TRANSACTION");
    case Oldest::None:
        break;
    }
    return QStringLiteral("SELECT 2, PRUNED_BELOW, CAST(0 AS NUMERIC(18,0)), CAST(0 AS NUMERIC(18,0)), "
                          "CAST(0 AS NUMERIC(18,0)), CAST(NULL AS TIMESTAMP) FROM JSTATE WHERE ID = 1");
}

// The journal's rows of transactions numbered from a bound on (bound
// twice): one statement for the counters of every table (kind 0) and the
// deletions (kind 1), each part one range of its TRANS_ID index (the base
// rows, numbered 0, lie below every bound).
const QString JournalRowsStatement =
    QStringLiteral("SELECT 0, ATABLE_ID, TRANS_ID, CNT, CAST(0 AS NUMERIC(18,0)), FIRST_TIME FROM JCOUNT "
                   "WHERE TRANS_ID >= ? "
                   "UNION ALL "
                   "SELECT 1, DELETE_TABLE_ID, TRANS_ID, DELETE_ID, ID, CAST(NULL AS TIMESTAMP) FROM JDELETE "
                   "WHERE TRANS_ID >= ?");

struct JournalHead {
    bool read = false;
    std::int64_t prunedBelow = 0;
    std::int64_t oldest = 0;
};

// Notes the oldest active transaction seen now; returns now.
std::chrono::steady_clock::time_point RememberOldest(
    std::int64_t oldest, std::int64_t& latest,
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::int64_t>>& history,
    std::chrono::steady_clock::time_point& at)
{
    latest = oldest;
    at = std::chrono::steady_clock::now();
    history.emplace_back(at, oldest);
    return at;
}

// The journal's head and its rows from a bound on, in one statement.
QString JournalStatement(Oldest oldest)
{
    return HeadStatement(oldest) + QStringLiteral(" UNION ALL ") + JournalRowsStatement;
}

// Opens a statement of the journal's columns, kept prepared: it runs every
// few seconds for as long as the program does.
void OpenJournal(CRecordsetU& rs, const QString& sql, std::int64_t bound)
{
    const std::int64_t from = std::max<std::int64_t>(bound, 1);
    if (sql.contains(u'?'))
        rs.SetQueryParams({zq::db::QueryParam::Int64(from), zq::db::QueryParam::Int64(from)});
    rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly | CRecordset::keepPrepared);
}

// Reads the rows of an open journal statement; its head row, if any, into `head`.
template <class Row>
std::vector<Row> ReadJournalRows(CRecordsetU& rs, JournalHead& head)
{
    std::vector<Row> rows;
    while (!rs.IsEOF()) {
        int column = 0;
        const std::int32_t kind = zq::catalogue::ReadInt(rs, column);
        const std::int64_t second = zq::catalogue::ReadNumber(rs, column);
        const std::int64_t third = zq::catalogue::ReadNumber(rs, column);
        if (kind == 2) {
            head = JournalHead {true, second, third};
            rs.MoveNext();
            continue;
        }
        Row r;
        r.deletion = kind != 0;
        r.tableID = second;
        r.transID = third;
        const std::int64_t fourth = zq::catalogue::ReadNumber(rs, column);
        r.journalID = zq::catalogue::ReadNumber(rs, column);
        r.firstTime = zq::catalogue::ReadTime(rs, column);
        if (r.deletion)
            r.rowID = fourth;
        else
            r.count = fourth;
        rows.push_back(r);
        rs.MoveNext();
    }
    return rows;
}

} // namespace

CDBUpdater::CDBUpdater(CDAODynamicTableList* tableList) : tables(tableList) {}

CDBUpdater::~CDBUpdater() = default;

CDataAccessObjectBase* CDBUpdater::Add(CExtDatabase&, CDataAccessObjectBase* table, int cacheType, int hashSize,
                                       int rowsetSize, bool owned)
{
    if (!table)
        return nullptr;
    const std::int64_t id = table->GetTableID();
    if (tables->Exists(id)) {
        zq::RootLog().LogSource(QStringLiteral("CDBUpdater::Add"), LogLevel::Info, u"Table '%s' is already in table list", table->GetTableName());
        return tables->GetBase(id);
    }
    tables->Add(table, owned);
    table->SetCacheType(cacheType, hashSize ? hashSize : 1);
    s_DBUpdaterTable entry;
    entry.tableID = id;
    entry.hashSize = hashSize;
    entry.rowsetSize = rowsetSize;
    entries.push_back(std::move(entry));
    return table;
}

CDataAccessObjectBase* CDBUpdater::Add(CExtDatabase& db, std::unique_ptr<CDataAccessObjectBase> table, int cacheType,
                                       int hashSize, int rowsetSize)
{
    if (!table)
        return nullptr;
    if (tables->Exists(table->GetTableID()))
        return Add(db, table.get(), cacheType, hashSize, rowsetSize, false); // logs; `table` goes
    CDataAccessObjectBase* raw = table.release();
    return Add(db, raw, cacheType, hashSize, rowsetSize, true);
}

void CDBUpdater::AddCache(CDAOCache* listener)
{
    if (listener)
        listeners.push_back(listener);
}

int CDBUpdater::ComputeHashSize(int cacheType, int rows)
{
    if (rows <= 0)
        rows = 100;
    switch (cacheType) {
    case CacheAll:
        return (rows / 10 + rows / 2) * 2 + 114;
    case CacheAllOnce:
        return (rows / 2) * 2 + 114;
    case CacheOnDemand:
        return rows / 10 + 111;
    case CacheAllAtStart:
        return 0;
    default:
        return 3;
    }
}

s_DBUpdaterTable* CDBUpdater::Entry(std::int64_t tableID)
{
    for (auto& e : entries)
        if (e.tableID == tableID)
            return &e;
    return nullptr;
}

void CDBUpdater::Notify(std::int64_t tableID, std::int64_t rowID, int kind, const void* row)
{
    for (CDAOCache* l : listeners)
        if (l->registered.load())
            l->OnChange(tableID, rowID, kind, row);
}

void CDBUpdater::NotifyPassEnd()
{
    for (CDAOCache* l : listeners)
        if (l->registered.load())
            l->OnPassEnd();
}

void CDBUpdater::Init(CExtDatabase& db)
{
    PassLock lock(mutex, -1);
    // What the journal holds before the tables are read is in what is read:
    // it counts as applied. Later commits are numbered from the oldest
    // transaction active now on.
    ReadJournalHead(db, true);
    m_bound = m_lastBound = m_oldest;
    m_seenCounts.clear();
    m_seenDeletes.clear();
    for (const JournalRow& r : ReadJournal(db, m_bound)) {
        if (r.deletion)
            m_seenDeletes.emplace(r.journalID, r.transID);
        else
            m_seenCounts.emplace(r.transID, r.tableID);
    }
    ++m_queries;
    deletePosition = db.SQL(QStringLiteral("SELECT MAX(ID) FROM JDELETE"), true);
    for (auto& e : entries)
        InitTable(db, e);
    for (CDAOCache* l : listeners)
        l->Register();
    Refresh(db, -1);
    initialised = true;
}

void CDBUpdater::InitTable(CExtDatabase& db, s_DBUpdaterTable& entry)
{
    CDataAccessObjectBase* table = tables->GetBase(entry.tableID);
    zq::RootLog().Log(LogLevel::Info, u"Initialising table %s", table->GetTableName());
    const int type = table->GetCacheType();
    // A table registered without a size is not counted: a count reads the
    // whole table, which for a table of hundreds of thousands of rows costs
    // seconds at every start. Its cache starts at the size for an empty
    // table and grows with the rows it takes in, loaded whole or on demand.
    int hash = entry.hashSize;
    if (hash == 0 && type != CacheAllAtStart)
        hash = ComputeHashSize(type, 0);
    entry.changeID = 0;
    entry.updateTime = CTimestamp();
    entry.loaded = false;
    entry.recent.clear();
    switch (type) {
    case CacheNone:
    case CacheOnDemand:
        table->SetCacheType(type, hash);
        break;
    case CacheAll:
    case CacheAllOnce:
    case CacheListenOnly:
        table->SetCacheType(type, hash);
        UpdateCache(db, entry, CTimestamp());
        break;
    case CacheAllAtStart:
        // Read once at the start and kept from then on (deletions applied):
        // a table of this type that stayed empty would leave the export
        // pairs, and with them every record graph, without links.
        table->SetCacheType(CacheAllOnce, hash ? hash : ComputeHashSize(CacheAllOnce, 0));
        UpdateCache(db, entry, CTimestamp());
        break;
    default:
        return;
    }
    entry.loaded = true;
}

bool CDBUpdater::Refresh(CExtDatabase& db, int timeoutMs)
{
    // What an open transaction of this connection sees may yet be rolled
    // back: the pass waits for its end.
    if (!db.NoTransPending()) {
        db.AfterTransaction(m_alive, 0, [this](CExtDatabase& d, bool) {
            try {
                Refresh(d, -1);
            } catch (const CDBException& e) {
                zq::RootLog().LogSource(QStringLiteral("CDBUpdater::Refresh"), LogLevel::Error, u"%s", e.m_strError);
            }
        });
        return true;
    }
    PassLock lock(mutex, timeoutMs);
    if (!lock.owns())
        return false;
    const bool askOldest =
        m_oldestAt == Clock::time_point {} || Clock::now() - m_oldestAt >= std::chrono::milliseconds(m_oldestIntervalMs);
    // The head and the rows of the journal in one statement, one snapshot:
    // an idle pass costs the program one statement every few seconds.
    JournalHead head;
    std::vector<JournalRow> rows;
    {
        ++m_queries;
        const SnapshotRead snapshot(db);
        CRecordsetU rs(&db);
        OpenJournal(rs, JournalStatement(askOldest ? Oldest::OfSnapshot : Oldest::None), m_bound);
        rows = ReadJournalRows<JournalRow>(rs, head);
    }
    if (askOldest && head.read)
        TrimOldestHistory(RememberOldest(head.oldest, m_oldest, m_oldestHistory, m_oldestAt));
    if (head.prunedBelow > m_lastBound) {
        // Journal rows of transactions a journal read was still looking for
        // have been folded away: only reading everything is sure. The
        // oldest active transaction is asked afresh, so the new bound is
        // past what was folded.
        if (!askOldest)
            ReadJournalHead(db, true);
        Resync(db);
        m_bound = m_lastBound = m_oldest;
        Forget(m_bound);
        m_passAt = Clock::now();
        NotifyPassEnd();
        return true;
    }
    ApplyDeletions(rows);
    ApplyChanges(db, rows);
    // Every transaction that commits from now on is numbered at or above
    // the oldest one active before this journal read.
    m_lastBound = m_bound;
    m_bound = std::max(m_bound, m_oldest);
    Forget(m_bound);
    m_passAt = Clock::now();
    // Only now does every table hold this pass's rows: a record told of
    // earlier could be read from a table not reloaded yet and shown old.
    NotifyPassEnd();
    return true;
}

bool CDBUpdater::NothingNew(CExtDatabase& db, int passEveryMs)
{
    PassLock lock(mutex, 0);
    if (!lock.owns() || !initialised.load() || m_passAt == Clock::time_point {}
        || Clock::now() - m_passAt >= std::chrono::milliseconds(passEveryMs))
        return false;
    ++m_queries;
    // The applied rows are exactly the journal's rows from the bound on that
    // this client has read (a counter row per transaction and table, a
    // deletion per row; none of them goes before the pruning mark passes
    // the last bound): as many rows there as applied means nothing new.
    // Read committed, the statement may see a transaction committing
    // meanwhile in part: any part of it seen calls for a pass, which reads
    // the journal in a snapshot; none seen, the next look finds it.
    CRecordsetU rs(&db);
    OpenJournal(rs,
                QStringLiteral("SELECT PRUNED_BELOW, (SELECT COUNT(*) FROM JCOUNT WHERE TRANS_ID >= ?), "
                               "(SELECT COUNT(*) FROM JDELETE WHERE TRANS_ID >= ?) FROM JSTATE WHERE ID = 1"),
                m_bound);
    if (rs.IsEOF())
        return false;
    int column = 0;
    const std::int64_t prunedBelow = zq::catalogue::ReadNumber(rs, column);
    const std::int64_t counts = zq::catalogue::ReadNumber(rs, column);
    const std::int64_t deletions = zq::catalogue::ReadNumber(rs, column);
    return prunedBelow <= m_lastBound && counts == static_cast<std::int64_t>(m_seenCounts.size())
           && deletions == static_cast<std::int64_t>(m_seenDeletes.size());
}

std::int64_t CDBUpdater::ReadJournalHead(CExtDatabase& db, bool askOldest)
{
    ++m_queries;
    JournalHead head;
    CRecordsetU rs(&db);
    OpenJournal(rs, HeadStatement(askOldest ? Oldest::OfDatabase : Oldest::None), 0);
    ReadJournalRows<JournalRow>(rs, head);
    if (askOldest && head.read)
        TrimOldestHistory(RememberOldest(head.oldest, m_oldest, m_oldestHistory, m_oldestAt));
    return head.prunedBelow;
}

std::vector<CDBUpdater::JournalRow> CDBUpdater::ReadJournal(CExtDatabase& db, std::int64_t bound)
{
    ++m_queries;
    JournalHead none;
    const SnapshotRead snapshot(db);
    CRecordsetU rs(&db);
    OpenJournal(rs, JournalRowsStatement, bound);
    return ReadJournalRows<JournalRow>(rs, none);
}

void CDBUpdater::ApplyDeletions(const std::vector<JournalRow>& rows)
{
    std::vector<const JournalRow*> pending;
    for (const JournalRow& r : rows)
        if (r.deletion && !m_seenDeletes.count(r.journalID))
            pending.push_back(&r);
    std::sort(pending.begin(), pending.end(),
              [](const JournalRow* a, const JournalRow* b) { return a->journalID < b->journalID; });
    for (const JournalRow* p : pending) {
        if (s_DBUpdaterTable* e = Entry(p->tableID)) {
            CDataAccessObjectBase* table = tables->GetBase(e->tableID);
            const int type = table->GetCacheType();
            if (type != CacheNone) {
                const int kind = CDAOCache::Deleted | (e->loaded ? CDAOCache::Later : 0);
                if (type != CacheListenOnly)
                    table->RemoveFromCache(p->rowID);
                e->recent.erase(p->rowID);
                Notify(e->tableID, p->rowID, kind, nullptr);
            }
        }
        m_seenDeletes.emplace(p->journalID, p->transID);
        deletePosition = std::max(deletePosition, p->journalID);
    }
}

void CDBUpdater::ApplyChanges(CExtDatabase& db, const std::vector<JournalRow>& rows)
{
    // Per table: the oldest time its new transactions wrote, and their counts.
    struct Change {
        CTimestamp from;
        bool any = false;
        std::int64_t count = 0;
        std::vector<std::pair<std::int64_t, std::int64_t>> keys;
    };
    std::map<std::int64_t, Change> changes;
    for (const JournalRow& r : rows) {
        if (r.deletion || m_seenCounts.count({r.transID, r.tableID}))
            continue;
        const s_DBUpdaterTable* e = Entry(r.tableID);
        if (!e || !Counted(*e)) {
            m_seenCounts.emplace(r.transID, r.tableID);
            continue;
        }
        Change& c = changes[r.tableID];
        c.from = c.any ? Older(c.from, r.firstTime) : r.firstTime;
        c.any = true;
        c.count += r.count;
        c.keys.emplace_back(r.transID, r.tableID);
    }
    for (auto& e : entries) {
        if (!e.loaded) {
            zq::RootLog().Log(LogLevel::Info, u"Loading table %s", tables->GetTableName(e.tableID));
            UpdateCache(db, e, CTimestamp());
            e.loaded = true;
        }
        const auto it = changes.find(e.tableID);
        if (it == changes.end())
            continue;
        e.newChangeID = e.changeID + it->second.count;
        UpdateCache(db, e, it->second.from);
        e.changeID = e.newChangeID;
        m_seenCounts.insert(it->second.keys.begin(), it->second.keys.end());
    }
}

void CDBUpdater::Resync(CExtDatabase& db)
{
    ++m_resyncs;
    zq::RootLog().LogSource(QStringLiteral("CDBUpdater::Resync"), LogLevel::Warning,
                            u"journal rows this client had not read yet were folded; reading every table again");
    for (auto& e : entries) {
        CDataAccessObjectBase* table = tables->GetBase(e.tableID);
        const int type = table->GetCacheType();
        if (!e.loaded || type == CacheNone || type == CacheAllAtStart)
            continue;
        CExtIDArray before;
        table->GetCachedIDs(before);
        const std::vector<std::int64_t> read = UpdateCache(db, e, CTimestamp(), type == CacheOnDemand);
        const std::unordered_set<std::int64_t> still(read.begin(), read.end());
        for (const std::int64_t id : before)
            if (!still.count(id)) {
                table->RemoveFromCache(id);
                e.recent.erase(id);
                Notify(e.tableID, id, CDAOCache::Deleted | CDAOCache::Later, nullptr);
            }
    }
}

bool CDBUpdater::Counted(const s_DBUpdaterTable& e) const
{
    const int type = tables->GetBase(e.tableID)->GetCacheType();
    return !(type == CacheNone || type == CacheAllAtStart || (type == CacheAllOnce && e.loaded));
}

void CDBUpdater::Forget(std::int64_t bound)
{
    m_seenCounts.erase(m_seenCounts.begin(), m_seenCounts.lower_bound({bound, std::numeric_limits<std::int64_t>::min()}));
    for (auto it = m_seenDeletes.begin(); it != m_seenDeletes.end();)
        it = it->second < bound ? m_seenDeletes.erase(it) : std::next(it);
}

std::vector<std::int64_t> CDBUpdater::UpdateCache(CExtDatabase& db, s_DBUpdaterTable& entry, const CTimestamp& from,
                                                  bool heldOnly)
{
    CDataAccessObjectBase* table = tables->GetBase(entry.tableID);
    QString sql = QStringLiteral("SELECT ID, UPDATE_TIME, %1 FROM \"%2\"").arg(table->GetColumns(), table->GetTableName());
    if (!from.IsNull())
        sql += QStringLiteral(" WHERE UPDATE_TIME >= '%1'").arg(Timestamp2SQL(from));

    const int kind = CDAOCache::Read | (entry.loaded ? CDAOCache::Later : 0);
    std::vector<std::int64_t> ids;
    ++m_queries;
    CRecordsetU rs(&db);
    unsigned options = CRecordset::readOnly;
    if (entry.rowsetSize > 0) {
        rs.SetRowsetSize(static_cast<SQLULEN>(entry.rowsetSize));
        options |= CRecordset::useMultiRowFetch;
    }
    rs.Open(CRecordset::useDefaultType, sql, options);
    while (!rs.IsEOF()) {
        int column = 0;
        const std::int64_t id = zq::catalogue::ReadNumber(rs, column);
        const CTimestamp time = zq::catalogue::ReadTime(rs, column);
        if (!time.IsNull() && (entry.updateTime.IsNull() || time > entry.updateTime))
            entry.updateTime = time;
        const std::uint64_t ms = TimeMs(time);
        const auto seen = entry.recent.find(id);
        // A row read again with the stamp it had is kept (two writes within
        // one millisecond look alike) but not reported again.
        bool report = !(ms != 0 && seen != entry.recent.end() && seen->second == ms);
        if (heldOnly && !table->IsCached(id))
            report = false;
        const std::shared_ptr<const void> row = table->DB2CacheCopy(id, rs, 2);
        if (ms != 0)
            entry.recent[id] = ms;
        if (report)
            Notify(entry.tableID, id, kind, row.get());
        ids.push_back(id);
        rs.MoveNext();
    }
    rs.Close();
    // Rows stamped before this read's start are read again only by a later
    // commit of an older transaction, which reports them anew at worst.
    if (!from.IsNull()) {
        const std::uint64_t cutoff = TimeMs(from);
        for (auto it = entry.recent.begin(); it != entry.recent.end();)
            it = it->second < cutoff ? entry.recent.erase(it) : std::next(it);
    }
    return ids;
}

void CDBUpdater::TrimOldestHistory(Clock::time_point now)
{
    // Keeps the newest entry at least a fold delay old and all after it.
    const auto old = now - std::chrono::milliseconds(m_foldDelayMs);
    while (m_oldestHistory.size() >= 2 && m_oldestHistory[1].first <= old)
        m_oldestHistory.pop_front();
}

int CDBUpdater::MaintainJournal(CExtDatabase& db)
{
    if (!initialised.load() || !db.NoTransPending())
        return 0;
    std::int64_t upto = 0;
    {
        // Only the choice is made under the pass lock: passes need not wait
        // for the fold.
        PassLock lock(mutex, 0);
        if (!lock.owns())
            return 0;
        const auto now = Clock::now();
        if (m_lastFold != Clock::time_point {} && now - m_lastFold < std::chrono::milliseconds(m_foldIntervalMs))
            return 0;
        // The newest oldest-active number seen at least a fold delay ago:
        // every reader that looked at the journal since then has read past it.
        TrimOldestHistory(now);
        if (m_oldestHistory.empty() || m_oldestHistory.front().first > now - std::chrono::milliseconds(m_foldDelayMs))
            return 0;
        // Never past what this client's own journal reads have covered.
        upto = std::min(m_oldestHistory.front().second, m_lastBound);
        m_lastFold = now;
    }
    try {
        CIDPairArray result;
        ++m_queries;
        db.SQL(result, QStringLiteral("SELECT FOLDED, PRUNED FROM JOURNAL_FOLD(?)"), true,
               {zq::db::QueryParam::Int64(upto)});
        const int gone = result.empty() ? 0 : static_cast<int>(result.front().first + result.front().second);
        if (gone > 0)
            zq::RootLog().Log(LogLevel::Info, u"Journal folded: %I64i counter rows, %I64i deletions", result.front().first,
                              result.front().second);
        return gone;
    } catch (const CDBException& e) {
        // Another client folding at the same moment, or no right to: the
        // journal only stays a little longer.
        zq::RootLog().LogSource(QStringLiteral("CDBUpdater::MaintainJournal"), LogLevel::Info, u"%s", e.m_strError);
        return 0;
    }
}

void CDBUpdater::Reset(bool clear)
{
    PassLock lock(mutex, -1);
    for (CDAOCache* l : listeners)
        if (l->registered.load())
            l->Unregister();
    if (clear) {
        entries.clear();
        listeners.clear();
    }
    m_seenCounts.clear();
    m_seenDeletes.clear();
    m_oldestHistory.clear();
    m_bound = m_lastBound = m_oldest = 0;
    m_oldestAt = Clock::time_point {};
    m_lastFold = Clock::time_point {};
    m_passAt = Clock::time_point {};
    deletePosition = 0;
    initialised = false;
}
