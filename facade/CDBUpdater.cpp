// The cache refresh: registration, first load, refresh passes over the
// journal, listeners.
#include "facade/CDBUpdater.h"

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDataAccessObject.h"
#include "catalogue/RowReader.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"

#include <algorithm>
#include <unordered_map>

namespace {

using Clock = std::chrono::steady_clock;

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
        zq::RootLog().Log(5, u"CDBUpdater::Add: Table '%s' is already in table list", table->GetTableName());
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
    case 1:
        return (rows / 10 + rows / 2) * 2 + 114;
    case 2:
        return (rows / 2) * 2 + 114;
    case 3:
        return rows / 10 + 111;
    case 5:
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

const s_DBUpdaterTable* CDBUpdater::FindEntry(std::int64_t tableID) const
{
    return const_cast<CDBUpdater*>(this)->Entry(tableID);
}

void CDBUpdater::Notify(std::int64_t tableID, std::int64_t rowID, int kind, const void* row)
{
    for (CDAOCache* l : listeners)
        if (l->registered.load())
            l->OnChange(tableID, rowID, kind, row);
}

void CDBUpdater::Init(CExtDatabase& db)
{
    PassLock lock(mutex, -1);
    for (auto& e : entries)
        InitTable(db, e);
    for (CDAOCache* l : listeners)
        l->Register();
    ++m_queries;
    deletePosition = db.SQL(QStringLiteral("SELECT MAX(ID) FROM JDELETE"), true);
    m_deleteHistory.clear();
    m_seenDeletes.clear();
    m_deleteHistory.emplace_back(Clock::now(), deletePosition);
    Refresh(db, -1);
    initialised = true;
}

void CDBUpdater::InitTable(CExtDatabase& db, s_DBUpdaterTable& entry)
{
    CDataAccessObjectBase* table = tables->GetBase(entry.tableID);
    zq::RootLog().Log(5, u"Initialising table %s", table->GetTableName());
    const int type = table->GetCacheType();
    int hash = entry.hashSize;
    if (hash == 0 && type != 5) {
        ++m_queries;
        hash = ComputeHashSize(type, db.GetRowCount(table->GetTableName()));
    }
    ++m_queries;
    const CTimestamp start = db.Now();
    entry.changeID = 0;
    entry.updateTime = CTimestamp();
    entry.loaded = false;
    entry.recent.clear();
    switch (type) {
    case 0:
    case 3:
        table->SetCacheType(type, hash);
        break;
    case 1:
    case 2:
    case 4:
        table->SetCacheType(type, hash);
        UpdateCache(db, entry, &start);
        break;
    case 5:
        // Read once at the start and kept from then on (deletions applied):
        // a table of this type that stayed empty would leave the export
        // pairs, and with them every record graph, without links.
        table->SetCacheType(2, hash ? hash : ComputeHashSize(2, 0));
        UpdateCache(db, entry, &start);
        break;
    default:
        return;
    }
    entry.updateTime = start;
    entry.loaded = true;
}

bool CDBUpdater::Refresh(CExtDatabase& db, int timeoutMs)
{
    PassLock lock(mutex, timeoutMs);
    if (!lock.owns())
        return false;
    ReadCounters(db);
    ApplyDeletions(db);
    for (auto& e : entries) {
        if (!e.loaded) {
            zq::RootLog().Log(5, u"Loading table %s", tables->GetTableName(e.tableID));
            UpdateCache(db, e);
            e.changeID = e.newChangeID;
            e.loaded = true;
        } else if (e.changeID != e.newChangeID) {
            if (UpdateCache(db, e))
                e.changeID = e.newChangeID;
        }
    }
    return true;
}

void CDBUpdater::ReadCounters(CExtDatabase& db)
{
    // Tables without a cache, read once, or fully cached and loaded keep
    // their counter.
    const auto counted = [this](const s_DBUpdaterTable& e) {
        const int type = tables->GetBase(e.tableID)->GetCacheType();
        return !(type == 0 || type == 5 || (type == 2 && e.loaded));
    };
    for (auto& e : entries)
        e.newChangeID = e.changeID;
    if (std::none_of(entries.begin(), entries.end(), counted))
        return;
    // One statement for every table's counter, whatever the number of tables.
    CIDPairArray pairs;
    ++m_queries;
    db.SQL(pairs, QStringLiteral("SELECT ATABLE_ID, CHANGE_ID FROM JTABLE"), true);
    std::unordered_map<std::int64_t, std::int64_t> counters;
    for (const auto& p : pairs)
        counters[p.first] = p.second;
    for (auto& e : entries) {
        if (!counted(e))
            continue;
        const auto it = counters.find(e.tableID);
        e.newChangeID = it == counters.end() ? 0 : it->second;
    }
}

void CDBUpdater::ApplyDeletions(CExtDatabase& db)
{
    // Low end of the overlap: the position of the last pass at least one
    // window ago. A deletion committed late carries an ID above it.
    const auto now = Clock::now();
    const auto windowStart = now - std::chrono::milliseconds(m_overlapMs);
    while (m_deleteHistory.size() >= 2 && m_deleteHistory[1].first <= windowStart)
        m_deleteHistory.pop_front();
    std::int64_t low = m_deleteHistory.empty() ? deletePosition : std::min(deletePosition, m_deleteHistory.front().second);
    m_seenDeletes.erase(m_seenDeletes.begin(), m_seenDeletes.upper_bound(low));

    struct Pending {
        std::int64_t journalID;
        std::int64_t rowID;
        std::int64_t tableID;
    };
    std::vector<Pending> pending;
    {
        ++m_queries;
        CRecordsetU rs(&db);
        rs.SetQueryParams({zq::db::QueryParam::Int64(low)});
        rs.Open(CRecordset::forwardOnly,
                QStringLiteral("SELECT ID, DELETE_ID, DELETE_TABLE_ID FROM JDELETE WHERE ID > ? ORDER BY ID"),
                CRecordset::readOnly);
        while (!rs.IsEOF()) {
            int column = 0;
            const std::int64_t id = zq::catalogue::ReadNumber(rs, column);
            const std::int64_t rowID = zq::catalogue::ReadNumber(rs, column);
            const std::int64_t tableID = zq::catalogue::ReadNumber(rs, column);
            if (!m_seenDeletes.count(id))
                pending.push_back({id, rowID, tableID});
            rs.MoveNext();
        }
        rs.Close();
    }
    // The position moves only past deletions that have been applied.
    for (const Pending& p : pending) {
        s_DBUpdaterTable* e = Entry(p.tableID);
        if (e) {
            CDataAccessObjectBase* table = tables->GetBase(e->tableID);
            const int type = table->GetCacheType();
            if (type != 0 && !(type == 2 && e->changeID != 0)) {
                const int kind = CDAOCache::Deleted | (e->loaded ? CDAOCache::Later : 0);
                if (type != 4)
                    table->RemoveFromCache(p.rowID);
                e->recent.erase(p.rowID);
                Notify(e->tableID, p.rowID, kind, nullptr);
            }
        }
        m_seenDeletes.insert(p.journalID);
        deletePosition = std::max(deletePosition, p.journalID);
    }
    m_deleteHistory.emplace_back(now, deletePosition);
}

bool CDBUpdater::UpdateCache(CExtDatabase& db, s_DBUpdaterTable& entry, const CTimestamp* nextMark)
{
    CDataAccessObjectBase* table = tables->GetBase(entry.tableID);
    if (!db.NoTransPending()) {
        AppMessageBox(QStringLiteral("CDBUpdater::UpdateCache: Transaction still pending. Cancel transaction first !"),
                      MB_OK);
        return false;
    }
    QString sql = QStringLiteral("SELECT ID, UPDATE_TIME, %1 FROM \"%2\"").arg(table->GetColumns(), table->GetTableName());
    if (!entry.updateTime.IsNull())
        sql += QStringLiteral(" WHERE UPDATE_TIME >= '%1'").arg(Timestamp2SQL(entry.updateTime.AddMs(-m_overlapMs)));

    const int kind = CDAOCache::Read | (entry.loaded ? CDAOCache::Later : 0);
    CTimestamp latest = entry.updateTime;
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
        if (!time.IsNull() && (latest.IsNull() || time > latest))
            latest = time;
        const std::uint64_t ms = TimeMs(time);
        const auto seen = entry.recent.find(id);
        // A row read again inside the overlap with the stamp it had is kept
        // (two writes within one millisecond look alike) but not reported again.
        const bool reported = ms != 0 && seen != entry.recent.end() && seen->second == ms;
        const std::shared_ptr<const void> row = table->DB2CacheCopy(id, rs, 2);
        if (ms != 0)
            entry.recent[id] = ms;
        if (!reported)
            Notify(entry.tableID, id, kind, row.get());
        rs.MoveNext();
    }
    rs.Close();
    entry.updateTime = nextMark ? *nextMark : latest;
    if (!entry.updateTime.IsNull()) {
        const std::uint64_t window = static_cast<std::uint64_t>(m_overlapMs) + 1000;
        const std::uint64_t mark = TimeMs(entry.updateTime);
        const std::uint64_t cutoff = mark > window ? mark - window : 0;
        for (auto it = entry.recent.begin(); it != entry.recent.end();)
            it = it->second < cutoff ? entry.recent.erase(it) : std::next(it);
    }
    return true;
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
    m_deleteHistory.clear();
    m_seenDeletes.clear();
    deletePosition = 0;
    initialised = false;
}
