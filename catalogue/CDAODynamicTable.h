// CDAODynamicTable<D>: a table object over row record D with its cache of
// rows by ID. The cache type decides what reads by ID consult:
//   0, 4 and unknown types: the database only;  1, 2: the map only;
//   3: the map, and on a miss the database (a found row is kept);
//   5: the map only, which nothing fills.
// The concrete table class supplies columns, name, table ID, display value
// and the row reader DB2Row.
#pragma once

#include "catalogue/CDataAccessObject.h"

#include "core/CAppLog.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"

#include <unordered_map>
#include <utility>

template <class D>
class CDAODynamicTable : public CDataAccessObject<D>
{
public:
    using Row = D;
    using Map = std::unordered_map<std::int64_t, D>;

    CDAODynamicTable() { m_map.rehash(17); }

    bool IsCached(std::int64_t id) const override
    {
        std::lock_guard lock(this->m_lock);
        return m_map.find(id) != m_map.end();
    }

    using CDataAccessObjectBase::RemoveFromCache;
    void RemoveFromCache(std::int64_t id) override
    {
        std::lock_guard lock(this->m_lock);
        m_map.erase(id);
    }

    bool CheckElement(CExtDatabase& db, std::int64_t& id) override
    {
        D row;
        if (!GetElement(db, id, row))
            return false;
        return CheckRow(db, id, row);
    }

    const void* DB2Cache(std::int64_t id, CRecordsetU& rs, int firstColumn) override
    {
        std::lock_guard lock(this->m_lock);
        ReadIntoBuffer(id, rs, firstColumn);
        return &m_row;
    }

    std::shared_ptr<const void> DB2CacheCopy(std::int64_t id, CRecordsetU& rs, int firstColumn) override
    {
        std::lock_guard lock(this->m_lock);
        ReadIntoBuffer(id, rs, firstColumn);
        return std::make_shared<const D>(m_row);
    }

    void SetCacheType(int type, int buckets) override
    {
        CDataAccessObjectBase::SetCacheType(type, buckets);
        std::lock_guard lock(this->m_lock);
        Map fresh;
        fresh.rehash(static_cast<std::size_t>(this->m_bucketCount.load()));
        m_map.swap(fresh);
    }

    void GetUsage(CExtDatabase& db, s_DAOUsage& usage) override
    {
        usage.cacheType = this->GetCacheType();
        usage.dbRows = usage.cacheType == CacheAllAtStart ? 0 : db.GetRowCount(this->GetTableName());
        usage.cachedRows = GetCachedCount();
        usage.rowSize = static_cast<std::int32_t>(sizeof(D));
        usage.getElementCount = this->GetElementCount();
        usage.directAccessCount = this->GetDirectAccessCount();
    }

    void GetCachedIDs(CExtIDArray& out) const override
    {
        std::lock_guard lock(this->m_lock);
        out.RemoveAll();
        out.reserve(m_map.size());
        for (const auto& entry : m_map)
            out.push_back(entry.first);
    }

    int GetCachedCount() const override
    {
        std::lock_guard lock(this->m_lock);
        return static_cast<int>(m_map.size());
    }

    // Reads the table's columns of the current row, from `column` on.
    virtual void DB2Row(D& row, CRecordsetU& rs, int& column) = 0;

    virtual D Get(CExtDatabase& db, std::int64_t id)
    {
        D row;
        GetElement(db, id, row);
        return row;
    }

    virtual bool GetElement(CExtDatabase& db, std::int64_t id, D& out)
    {
        if (id == 0)
            return false;
        std::lock_guard lock(this->m_lock);
        switch (this->GetCacheType()) {
        case CacheAll:
        case CacheAllOnce:
        case CacheAllAtStart: {
            ++this->m_getElementCount;
            const auto it = m_map.find(id);
            if (it == m_map.end())
                return false;
            out = it->second;
            return true;
        }
        case CacheOnDemand: {
            ++this->m_getElementCount;
            const auto it = m_map.find(id);
            if (it != m_map.end()) {
                out = it->second;
                return true;
            }
            if (!DirectAccess(db, id, out))
                return false;
            this->RepairAtRollback(db, id);
            m_map.insert_or_assign(id, out);
            return true;
        }
        default:
            return DirectAccess(db, id, out);
        }
    }

    void GetIDs(CExtDatabase& db, CExtIDArray& out) override
    {
        out.RemoveAll();
        switch (this->GetCacheType()) {
        case CacheAll:
        case CacheAllOnce:
        case CacheAllAtStart: {
            std::lock_guard lock(this->m_lock);
            out.reserve(m_map.size());
            for (const auto& [id, row] : m_map)
                out.push_back(id);
            break;
        }
        default:
            db.SQL(out, QStringLiteral("SELECT ID FROM \"%1\"").arg(this->GetTableName()), true);
        }
    }

    virtual bool DirectAccess(CExtDatabase& db, std::int64_t id, D& out)
    {
        if (id == 0)
            return false;
        ++this->m_directAccessCount;
        try {
            CRecordsetU rs(&db);
            rs.Open(CRecordset::useDefaultType,
                    QStringLiteral("SELECT %1 FROM \"%2\" WHERE ID = %3").arg(this->GetColumns(), this->GetTableName()).arg(id),
                    CRecordset::readOnly);
            if (rs.IsEOF()) {
                rs.Close();
                return false;
            }
            int column = 0;
            DB2Row(out, rs, column);
            rs.Close();
            return true;
        } catch (const CDBException& e) {
            zq::RootLog().LogSource(QStringLiteral("CDAODynamicTable<D>::DirectAccess"), LogLevel::Error, u"%s", e.m_strError);
            return false;
        }
    }

    virtual bool CheckRow(CExtDatabase&, std::int64_t&, const D&) { return false; }

    // Calls f(id, row) for every cached row under the table's lock, in the
    // map's order, until f answers false. Counts each visit as a GetElement
    // when `count` is set.
    template <class F>
    void ForEachCached(F&& f, bool count = false)
    {
        std::lock_guard lock(this->m_lock);
        for (const auto& [id, row] : m_map) {
            if (count)
                ++this->m_getElementCount;
            if (!f(id, row))
                break;
        }
    }

    // Calls f(id, row) for every row the table lists (GetIDs, then Get per ID:
    // from the cache or the database by the cache type) until f answers false.
    template <class F>
    void WalkRows(CExtDatabase& db, F&& f)
    {
        CExtIDArray ids;
        GetIDs(db, ids);
        for (const std::int64_t id : ids)
            if (!f(id, Get(db, id)))
                break;
    }

    // The ID of the first row (in GetIDs order) that `match` accepts; 0 for none.
    template <typename F>
    std::int64_t FindFirst(CExtDatabase& db, F&& match)
    {
        std::int64_t found = 0;
        FindFirstRow(db, match, nullptr, &found);
        return found;
    }

    // 1 when `match` accepted a row (in GetIDs order; copied into `out` and
    // its ID into `id` when given), else 0.
    template <typename F>
    int FindFirstRow(CExtDatabase& db, F&& match, D* out, std::int64_t* id = nullptr)
    {
        int found = 0;
        WalkRows(db, [&](std::int64_t rowID, const D& row) {
            if (!match(row))
                return true;
            found = 1;
            if (out)
                *out = row;
            if (id)
                *id = rowID;
            return false;
        });
        return found;
    }

    // As FindFirstRow over the cached rows only (in the map's order).
    template <typename F>
    int FindCachedRow(F&& match, D* out)
    {
        int found = 0;
        ForEachCached([&](std::int64_t, const D& row) {
            if (!match(row))
                return true;
            *out = row;
            found = 1;
            return false;
        });
        return found;
    }

    // Reads the rows of "SELECT <columns> FROM <table> WHERE <condition>" (the
    // condition written by the program, its values bound from `params`) and
    // calls f(row) for each until f answers false. `rowsetSize` > 0 fetches
    // that many rows a call. Database errors reach the caller.
    template <class F>
    void ReadWhere(CExtDatabase& db, const QString& condition, F&& f, zq::db::QueryParams params = {},
                   int rowsetSize = 0)
    {
        CRecordsetU rs(&db);
        rs.SetQueryParams(std::move(params));
        unsigned options = CRecordset::none;
        if (rowsetSize > 0) {
            rs.SetRowsetSize(static_cast<SQLULEN>(rowsetSize));
            options = CRecordset::useMultiRowFetch;
        }
        rs.Open(CRecordset::useDefaultType,
                QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(this->GetColumns(), this->GetTableName(), condition),
                options);
        while (!rs.IsEOF()) {
            D row;
            int column = 0;
            DB2Row(row, rs, column);
            if (!f(row))
                break;
            rs.MoveNext();
        }
    }

    // The first row ReadWhere gives, into `out`; false when there is none.
    bool ReadFirstWhere(CExtDatabase& db, const QString& condition, D& out, zq::db::QueryParams params = {})
    {
        bool found = false;
        ReadWhere(db, condition, [&](const D& row) {
            out = row;
            found = true;
            return false;
        }, std::move(params));
        return found;
    }

    // The row buffer of the last DB2Cache (for checks; not locked).
    const D& RowBuffer() const { return m_row; }

protected:
    void ReadIntoBuffer(std::int64_t id, CRecordsetU& rs, int firstColumn)
    {
        m_row = D();
        int column = firstColumn;
        DB2Row(m_row, rs, column);
        if (this->ShouldCache(id))
            m_map.insert_or_assign(id, m_row);
    }

    D m_row;
    Map m_map;
};
