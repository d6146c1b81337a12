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
    {daoOBJECT, CacheAllOnce, 100, 0}, {daoOBJECT_TYPE, CacheAllOnce, 100, 0},
    {daoOBJECT_RELATION, CacheNone, 10, 0}, {daoOBJECT_RELATION_ALLOW, CacheNone, 10, 0},
    {daoOBJECT_RELATION2, CacheNone, 10, 0}, {daoLINDEX, CacheAll, 100, 0}, {daoLINDEX_ELEM, CacheAll, 100, 0},
};

// Each row is read by position as table ID, cache type, hash size and rowset size, so two swapped
// numbers still compile. These rows follow the common ones when startcache is 0 or more. Not every
// table here is cached: TRANSFER, TASK_RECURRENCE, OPPORTUNITY, PRODUCT_CLS and
// OPPORTUNITY_PRODUCT carry CacheNone here as well.
const s_StartCacheEntry CachingSet[] = {
    {daoABASE, CacheAll, 100, 500}, {daoREGISTRATION, CacheOnDemand, 1, 500}, {daoATABLE, CacheAll, 100, 500},
    {daoSPECIALS, CacheOnDemand, 100, 500}, {daoLANGUAGE_DOMAIN, CacheAll, 100, 500},
    {daoAOPTION, CacheOnDemand, 500, 500}, {daoEXPORT_PAIR, CacheAllAtStart, 300, 500},
    {daoSTRING, CacheOnDemand, 1000, 500}, {daoSTRING2, CacheOnDemand, 1000, 500},
    {daoSTRING_LOCAL, CacheOnDemand, 1000, 500}, {daoSTRING_LOCAL2, CacheOnDemand, 1000, 500},
    {daoTRANSFER, CacheNone, 1, 500}, {daoCOMMON, CacheOnDemand, 1, 500}, {daoTASK, CacheOnDemand, 0, 500},
    {daoTASK_RECURRENCE, CacheNone, 1, 10}, {daoNOTE, CacheOnDemand, 0, 500}, {daoJFILE3, CacheOnDemand, 0, 500},
    {daoGEOGRAPHIC_CLASSIFICATION, CacheAll, 200, 500}, {daoACCOUNT, CacheOnDemand, 1000, 500},
    {daoOPPORTUNITY, CacheNone, 10, 500}, {daoPRODUCT_CLS, CacheNone, 10, 500},
    {daoOPPORTUNITY_PRODUCT, CacheNone, 1, 10}, {daoAUSER, CacheAll, 100, 1}, {daoAGROUP, CacheAll, 100, 1},
    {daoAUSER_GROUP, CacheAll, 100, 1}, {daoAUSER_OBJECT, CacheOnDemand, 100, 1},
};

// The same 26 tables as in CachingSet with the same hash and rowset sizes, so a table added to one
// set or resized there has to be changed here too. Two rows keep a cache type other than
// CacheNone: EXPORT_PAIR stays CacheAllAtStart and ACCOUNT stays CacheOnDemand. ACCOUNT also
// stands after PRODUCT_CLS here, not before OPPORTUNITY, which shifts its turn in the
// registration.
const s_StartCacheEntry UncachedSet[] = {
    {daoABASE, CacheNone, 100, 500}, {daoREGISTRATION, CacheNone, 1, 500}, {daoATABLE, CacheNone, 100, 500},
    {daoSPECIALS, CacheNone, 100, 500}, {daoLANGUAGE_DOMAIN, CacheNone, 100, 500},
    {daoAOPTION, CacheNone, 500, 500}, {daoEXPORT_PAIR, CacheAllAtStart, 300, 500},
    {daoSTRING, CacheNone, 1000, 500}, {daoSTRING2, CacheNone, 1000, 500}, {daoSTRING_LOCAL, CacheNone, 1000, 500},
    {daoSTRING_LOCAL2, CacheNone, 1000, 500}, {daoTRANSFER, CacheNone, 1, 500}, {daoCOMMON, CacheNone, 1, 500},
    {daoTASK, CacheNone, 0, 500}, {daoTASK_RECURRENCE, CacheNone, 1, 10}, {daoNOTE, CacheNone, 0, 500},
    {daoJFILE3, CacheNone, 0, 500}, {daoGEOGRAPHIC_CLASSIFICATION, CacheNone, 200, 500},
    {daoOPPORTUNITY, CacheNone, 10, 500}, {daoPRODUCT_CLS, CacheNone, 10, 500},
    {daoACCOUNT, CacheOnDemand, 1000, 500}, {daoOPPORTUNITY_PRODUCT, CacheNone, 1, 10},
    {daoAUSER, CacheNone, 100, 1}, {daoAGROUP, CacheNone, 100, 1}, {daoAUSER_GROUP, CacheNone, 100, 1},
    {daoAUSER_OBJECT, CacheNone, 100, 1},
};

// The facade's own object for a system table ID, or null.
CDataAccessObjectBase* FacadeMember(CDynDatabase& f, std::int64_t id)
{
    // The addresses point into the facade itself, so they are valid only as long as it lives and
    // must not be deleted. Null is no error here: it tells InitStartCache that the ID belongs to a
    // module table, which has to be created.
    switch (id) {
    case daoOBJECT: return &f.m_tabObject;
    case daoOBJECT_TYPE: return &f.m_tabObjectType;
    case daoOBJECT_RELATION: return &f.m_tabObjectRelation;
    case daoOBJECT_RELATION_ALLOW: return &f.m_tabObjectRelationAllow;
    case daoOBJECT_RELATION2: return &f.m_tabObjectRelation2;
    case daoLINDEX: return &f.m_tabLindex;
    case daoLINDEX_ELEM: return &f.m_tabLindexElem;
    case daoABASE: return &f.m_tabABase;
    case daoREGISTRATION: return &f.m_tabRegistration;
    case daoATABLE: return &f.m_tabATable;
    case daoSPECIALS: return &f.m_tabSpecials;
    case daoLANGUAGE_DOMAIN: return &f.m_tabLanguageDomain;
    case daoAOPTION: return &f.m_tabAOption;
    case daoEXPORT_PAIR: return &f.m_tabExportPair;
    case daoSTRING: return &f.m_tabString;
    case daoSTRING2: return &f.m_tabString2;
    case daoSTRING_LOCAL: return &f.m_tabStringLocal;
    case daoSTRING_LOCAL2: return &f.m_tabStringLocal2;
    case daoTRANSFER: return &f.m_tabTransfer;
    case daoCOMMON: return &f.m_tabCommon;
    case daoAUSER: return &f.m_tabAUser;
    case daoAGROUP: return &f.m_tabAGroup;
    case daoAUSER_GROUP: return &f.m_tabAUserGroup;
    case daoAUSER_OBJECT: return &f.m_tabAUserObject;
    default: return nullptr;
    }
}

// A new module-table object (row map of 17 buckets) for a module table ID.
std::unique_ptr<CDataAccessObjectBase> NewModuleTable(std::int64_t id, CDAODynamicTableList* list)
{
    // An ID in the start-cache sets needs a case either here or in FacadeMember. With neither,
    // this returns an empty pointer and InitStartCache passes it on to the refresh. The recurrence
    // and opportunity-product tables are built without the table list; the other seven receive it
    // in their constructor.
    switch (id) {
    case daoTASK: return std::make_unique<CDAOTabTask>(list);
    case daoTASK_RECURRENCE: return std::make_unique<CDAOTabTaskRecurrence>();
    case daoNOTE: return std::make_unique<CDAOTabNote>(list);
    case daoJFILE3: return std::make_unique<CDAOTabFile3>(list);
    case daoACCOUNT: return std::make_unique<CDAOTabAccount>(list);
    case daoOPPORTUNITY: return std::make_unique<CDAOTabOpportunity>(list);
    case daoPRODUCT_CLS: return std::make_unique<CDAOTabProductCls>(list);
    case daoOPPORTUNITY_PRODUCT: return std::make_unique<CDAOTabOpportunityProduct>();
    case daoGEOGRAPHIC_CLASSIFICATION: return std::make_unique<CDAOTabGeographicClassification>(list);
    default: return nullptr;
    }
}

} // namespace

// Returns a fresh vector that the caller may change without touching the constant tables. Either
// choice gives 33 entries, the 7 common ones and then 26 of the chosen set.
std::vector<s_StartCacheEntry> StartCacheEntries(int startCache)
{
    std::vector<s_StartCacheEntry> entries(std::begin(CommonTables), std::end(CommonTables));
    // Only the sign counts: 0 and 5 both choose the caching set, -1 the uncached one. The common
    // tables keep their own cache types in both cases, so a negative value does not turn caching
    // off for OBJECT or LINDEX.
    if (startCache >= 0)
        entries.insert(entries.end(), std::begin(CachingSet), std::end(CachingSet));
    else
        entries.insert(entries.end(), std::begin(UncachedSet), std::end(UncachedSet));
    return entries;
}

// Walks the chosen entries once and registers each table in list order. IDs that FacadeMember
// knows use the object inside the facade; for the others a new object is made and its ownership
// handed over.
void InitStartCache(CDynDatabase& facade, int startCache)
{
    CExtDatabase& db = facade.m_database;
    // The vector is a temporary, but the range-for keeps it alive until the loop ends, so the
    // reference e stays valid in every round.
    for (const s_StartCacheEntry& e : StartCacheEntries(startCache)) {
        if (CDataAccessObjectBase* member = FacadeMember(facade, e.tableID)) {
            // The member goes in as a plain pointer because it is part of the facade. Wrapped in a
            // unique_ptr it would be deleted although it was never allocated on its own. The
            // continue keeps such an ID from reaching NewModuleTable.
            facade.m_updater.Add(db, member, e.cacheType, e.hashSize, e.rowsetSize, false);
            continue;
        }
        // The unique_ptr overload frees an object whose table is already listed.
        facade.m_updater.Add(db, NewModuleTable(e.tableID, &facade.m_tableList), e.cacheType, e.hashSize,
                             e.rowsetSize);
    }
}

} // namespace zq::edition
