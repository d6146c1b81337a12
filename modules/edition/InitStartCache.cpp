// The two start-cache sets and their registration.
#include "modules/edition/InitStartCache.h"

#include "moduletables/CDAOTabAccount.h"
#include "moduletables/CDAOTabFile3.h"
#include "moduletables/CDAOTabGeographicClassification.h"
#include "moduletables/CDAOTabNote.h"
#include "moduletables/CDAOTabOpportunity.h"
#include "moduletables/CDAOTabOpportunityProduct.h"
#include "moduletables/CDAOTabProductCls.h"
#include "moduletables/CDAOTabTask.h"
#include "moduletables/CDAOTabTaskRecurrence.h"

#include "facade/CDynDatabase.h"

#include <memory>

namespace zq::edition {

namespace {

// The seven tables both sets register first.
const s_StartCacheEntry CommonTables[] = {
    {14, CacheAllOnce, 100, 0}, {15, CacheAllOnce, 100, 0}, {120, CacheNone, 10, 0}, {121, CacheNone, 10, 0},
    {122, CacheNone, 10, 0}, {67, CacheAll, 100, 0}, {73, CacheAll, 100, 0},
};

const s_StartCacheEntry CachingSet[] = {
    {112, CacheAll, 100, 500}, {63, CacheOnDemand, 1, 500}, {115, CacheAll, 100, 500}, {38, CacheOnDemand, 100, 500},
    {30, CacheAll, 100, 500}, {114, CacheOnDemand, 500, 500}, {58, CacheAsRegistered, 300, 500}, {39, CacheOnDemand, 1000, 500},
    {69, CacheOnDemand, 1000, 500}, {40, CacheOnDemand, 1000, 500}, {70, CacheOnDemand, 1000, 500}, {62, CacheNone, 1, 500},
    {102, CacheOnDemand, 1, 500}, {35, CacheOnDemand, 0, 500}, {117, CacheNone, 1, 10}, {103, CacheOnDemand, 0, 500},
    {101, CacheOnDemand, 0, 500}, {81, CacheAll, 200, 500}, {104, CacheOnDemand, 1000, 500}, {37, CacheNone, 10, 500},
    {45, CacheNone, 10, 500}, {41, CacheNone, 1, 10}, {110, CacheAll, 100, 1}, {111, CacheAll, 100, 1},
    {113, CacheAll, 100, 1}, {119, CacheOnDemand, 100, 1},
};

const s_StartCacheEntry UncachedSet[] = {
    {112, CacheNone, 100, 500}, {63, CacheNone, 1, 500}, {115, CacheNone, 100, 500}, {38, CacheNone, 100, 500},
    {30, CacheNone, 100, 500}, {114, CacheNone, 500, 500}, {58, CacheAsRegistered, 300, 500}, {39, CacheNone, 1000, 500},
    {69, CacheNone, 1000, 500}, {40, CacheNone, 1000, 500}, {70, CacheNone, 1000, 500}, {62, CacheNone, 1, 500},
    {102, CacheNone, 1, 500}, {35, CacheNone, 0, 500}, {117, CacheNone, 1, 10}, {103, CacheNone, 0, 500},
    {101, CacheNone, 0, 500}, {81, CacheNone, 200, 500}, {37, CacheNone, 10, 500}, {45, CacheNone, 10, 500},
    {104, CacheOnDemand, 1000, 500}, {41, CacheNone, 1, 10}, {110, CacheNone, 100, 1}, {111, CacheNone, 100, 1},
    {113, CacheNone, 100, 1}, {119, CacheNone, 100, 1},
};

// The facade's own object for a system table ID, or null.
CDataAccessObjectBase* FacadeMember(CDynDatabase& f, std::int64_t id)
{
    switch (id) {
    case 14: return &f.m_tabObject;
    case 15: return &f.m_tabObjectType;
    case 120: return &f.m_tabObjectRelation;
    case 121: return &f.m_tabObjectRelationAllow;
    case 122: return &f.m_tabObjectRelation2;
    case 67: return &f.m_tabLindex;
    case 73: return &f.m_tabLindexElem;
    case 112: return &f.m_tabABase;
    case 63: return &f.m_tabRegistration;
    case 115: return &f.m_tabATable;
    case 38: return &f.m_tabSpecials;
    case 30: return &f.m_tabLanguageDomain;
    case 114: return &f.m_tabAOption;
    case 58: return &f.m_tabExportPair;
    case 39: return &f.m_tabString;
    case 69: return &f.m_tabString2;
    case 40: return &f.m_tabStringLocal;
    case 70: return &f.m_tabStringLocal2;
    case 62: return &f.m_tabTransfer;
    case 102: return &f.m_tabCommon;
    case 110: return &f.m_tabAUser;
    case 111: return &f.m_tabAGroup;
    case 113: return &f.m_tabAUserGroup;
    case 119: return &f.m_tabAUserObject;
    default: return nullptr;
    }
}

// A new module-table object (row map of 17 buckets) for a module table ID.
std::unique_ptr<CDataAccessObjectBase> NewModuleTable(std::int64_t id, CDAODynamicTableList* list)
{
    switch (id) {
    case 35: return std::make_unique<CDAOTabTask>(list);
    case 117: return std::make_unique<CDAOTabTaskRecurrence>();
    case 103: return std::make_unique<CDAOTabNote>(list);
    case 101: return std::make_unique<CDAOTabFile3>(list);
    case 104: return std::make_unique<CDAOTabAccount>(list);
    case 37: return std::make_unique<CDAOTabOpportunity>(list);
    case 45: return std::make_unique<CDAOTabProductCls>(list);
    case 41: return std::make_unique<CDAOTabOpportunityProduct>();
    case 81: return std::make_unique<CDAOTabGeographicClassification>(list);
    default: return nullptr;
    }
}

} // namespace

std::vector<s_StartCacheEntry> StartCacheEntries(int startCache)
{
    std::vector<s_StartCacheEntry> entries(std::begin(CommonTables), std::end(CommonTables));
    if (startCache >= 0)
        entries.insert(entries.end(), std::begin(CachingSet), std::end(CachingSet));
    else
        entries.insert(entries.end(), std::begin(UncachedSet), std::end(UncachedSet));
    return entries;
}

void InitStartCache(CDynDatabase& facade, int startCache)
{
    CExtDatabase& db = facade.m_database;
    for (const s_StartCacheEntry& e : StartCacheEntries(startCache)) {
        if (CDataAccessObjectBase* member = FacadeMember(facade, e.tableID)) {
            facade.m_updater.Add(db, member, e.cacheType, e.hashSize, e.rowsetSize, false);
            continue;
        }
        // The unique_ptr overload frees an object whose table is already listed.
        facade.m_updater.Add(db, NewModuleTable(e.tableID, &facade.m_tableList), e.cacheType, e.hashSize,
                             e.rowsetSize);
    }
}

} // namespace zq::edition
