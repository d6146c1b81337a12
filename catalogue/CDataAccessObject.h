// CDataAccessObjectBase: what every table object offers whatever its row type
// (name, table ID, columns, cache type, counters, loads, delete, usage), so
// the table list and the cache refresh can hold tables of many row types.
// CDataAccessObject<D> is the first template level over it.
#pragma once

#include "catalogue/CacheType.h"
#include "catalogue/TableIds.h"
#include "core/CSegmentedText.h"
#include "core/ExtArrays.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class CExtDatabase;
class CRecordsetU;

// The usage figures of one table object (the dbusage console line).
struct s_DAOUsage {
    std::int32_t cacheType = 0;
    std::int32_t dbRows = 0;
    std::int32_t cachedRows = 0;
    std::int32_t rowSize = 0;
    std::int32_t getElementCount = 0;
    std::int32_t directAccessCount = 0;
};

// One column offered for a text search; a list ends with an entry of id 0.
// kind: 1 plain text, 2 text in the stored-text encoding, 3 multi-language
// text held in STRING, 4 multi-language text held in STRING2 (0 not given).
struct s_SearchColumn {
    std::int64_t id = 0;
    char16_t column[64] = {};
    char16_t label[64] = {};
    std::int64_t kind = 0;
};

class CDataAccessObjectBase
{
public:
    CDataAccessObjectBase() = default;
    virtual ~CDataAccessObjectBase() = default;
    CDataAccessObjectBase(const CDataAccessObjectBase&) = delete;
    CDataAccessObjectBase& operator=(const CDataAccessObjectBase&) = delete;

    virtual QString GetColumns() const = 0;
    virtual QString GetTableName() const = 0;
    virtual std::int64_t GetTableID() const = 0;
    virtual bool IsCached(std::int64_t id) const = 0;
    virtual void RemoveFromCache(std::int64_t id) = 0;
    virtual CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) = 0;
    // No list unless the table offers columns for a text search.
    virtual const s_SearchColumn* GetSearchColumns() const { return nullptr; }
    virtual bool CheckElement(CExtDatabase& db, std::int64_t& id) = 0;
    // Reads every row meeting the condition (SQL text written by the program).
    virtual void DBLoad(CExtDatabase& db, const QString& condition);
    virtual void DBLoad(CExtDatabase& db, std::int64_t id);
    virtual bool Delete(CExtDatabase& db, std::int64_t id);
    // Reads the current row into the row buffer, keeps it when the cache type
    // asks for it, and returns the row buffer (overwritten by the next call).
    virtual const void* DB2Cache(std::int64_t id, CRecordsetU& rs, int firstColumn) = 0;
    // As DB2Cache, but hands back a copy of the row made under the table's
    // lock: what listeners on another thread are given.
    virtual std::shared_ptr<const void> DB2CacheCopy(std::int64_t id, CRecordsetU& rs, int firstColumn) = 0;
    virtual void SetCacheType(int type, int buckets);
    // Drops everything the object keeps about the row (its cached copy and
    // any index entry pointing to it).
    virtual void ForgetRow(std::int64_t id) { RemoveFromCache(id); }
    // A change of the cache made inside the connection's open transaction
    // (a row read from it, or dropped): should the transaction be rolled
    // back, the row is forgotten and read again from what is committed.
    // Does nothing when no transaction is open.
    void RepairAtRollback(CExtDatabase& db, std::int64_t id);
    // RemoveFromCache, kept right should the open transaction roll back.
    void RemoveFromCache(CExtDatabase& db, std::int64_t id);
    virtual void GetUsage(CExtDatabase& db, s_DAOUsage& usage) = 0;
    virtual void GetIDs(CExtDatabase& db, CExtIDArray& out) = 0;
    // The IDs of the rows the cache holds (whatever the cache type).
    virtual void GetCachedIDs(CExtIDArray& out) const = 0;

    int GetCacheType() const { return m_cacheType.load(); }
    int GetElementCount() const { return m_getElementCount.load(); }
    int GetDirectAccessCount() const { return m_directAccessCount.load(); }
    virtual int GetCachedCount() const = 0;
    // The bucket count given with the last SetCacheType (17 at construction).
    int GetBucketCount() const { return m_bucketCount.load(); }
    // The table's lock (re-entrant), for walks over the cache.
    std::recursive_mutex& Lock() const { return m_lock; }

protected:
    // A display value of plain text; an empty text gives the empty value.
    static CSegmentedText PlainDisplay(const QString& text)
    {
        return text.isEmpty() ? CSegmentedText() : CSegmentedText(text);
    }

    // Types 1 and 2 keep every row; type 3 only rows it already holds.
    bool ShouldCache(std::int64_t id) const;

    std::atomic<int> m_cacheType {0};
    std::atomic<int> m_getElementCount {0};
    std::atomic<int> m_directAccessCount {0};
    std::atomic<int> m_bucketCount {17};
    mutable std::recursive_mutex m_lock;

private:
    // Work kept for a transaction's end checks it: the object may be gone.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

template <class D>
class CDataAccessObject : public CDataAccessObjectBase
{
};
