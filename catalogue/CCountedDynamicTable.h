// CCountedDynamicTable: a cached table object that counts its cache changes.
#pragma once

#include "catalogue/CDAODynamicTable.h"

#include <atomic>
#include <cstdint>
#include <memory>

// Changes() grows with every row the object takes in or drops and every cache
// type set: readers that keep an answer read from the table (an option's
// value, a user's defaults) ask again once it has moved.
template <typename ROW>
class CCountedDynamicTable : public CDAODynamicTable<ROW>
{
public:
    unsigned Changes() const { return m_changes.load(); }

    const void* DB2Cache(std::int64_t id, CRecordsetU& rs, int firstColumn) override
    {
        ++m_changes;
        return CDAODynamicTable<ROW>::DB2Cache(id, rs, firstColumn);
    }
    std::shared_ptr<const void> DB2CacheCopy(std::int64_t id, CRecordsetU& rs, int firstColumn) override
    {
        ++m_changes;
        return CDAODynamicTable<ROW>::DB2CacheCopy(id, rs, firstColumn);
    }
    using CDAODynamicTable<ROW>::RemoveFromCache;
    void RemoveFromCache(std::int64_t id) override
    {
        ++m_changes;
        CDAODynamicTable<ROW>::RemoveFromCache(id);
    }
    void SetCacheType(int type, int buckets) override
    {
        ++m_changes;
        CDAODynamicTable<ROW>::SetCacheType(type, buckets);
    }

protected:
    // For writes the cache does not see (an option written through Add).
    void CountChange() { ++m_changes; }

private:
    std::atomic<unsigned> m_changes {0};
};
