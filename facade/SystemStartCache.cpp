// The start cache of the system tables.
#include "facade/SystemStartCache.h"

#include "facade/CDynDatabase.h"

namespace zq::facade {

// The entries point at table objects that are members of the facade passed in, so the list may be
// used only while that facade lives. Order matters too: the bench registers the first 10 or 20
// entries as its smaller sets.
std::vector<StartCacheEntry> SystemStartCache(CDynDatabase& f)
{
    // Each row gives table, cache type, bucket count and rowset size by position, as
    // StartCacheEntry declares them; the rows of type 3 leave both sizes at 0.
    return {
        {&f.m_tabATable, 1, 0, 100},          {&f.m_tabExportPair, 5, 300, 100},
        {&f.m_tabRegistration, 1, 0, 500},    {&f.m_tabObject, 1, 0, 100},
        {&f.m_tabObjectType, 1, 0, 100},      {&f.m_tabObjectRelation, 1, 0, 100},
        {&f.m_tabObjectRelationAllow, 1, 0, 100}, {&f.m_tabObjectRelation2, 3, 0, 0},
        {&f.m_tabAUser, 1, 0, 100},           {&f.m_tabAUserGroup, 1, 0, 100},
        {&f.m_tabAUserObject, 1, 0, 100},     {&f.m_tabAGroup, 1, 0, 100},
        {&f.m_tabABase, 1, 0, 100},           {&f.m_tabAOption, 1, 0, 100},
        {&f.m_tabLanguageDomain, 1, 0, 100},  {&f.m_tabString, 3, 0, 0},
        {&f.m_tabStringLocal, 3, 0, 0},       {&f.m_tabString2, 3, 0, 0},
        {&f.m_tabStringLocal2, 3, 0, 0},      {&f.m_tabTransfer, 3, 0, 0},
        {&f.m_tabSpecials, 1, 0, 100},        {&f.m_tabCommon, 3, 0, 0},
        {&f.m_tabLindex, 1, 0, 100},          {&f.m_tabLindexElem, 1, 0, 100},
    };
}

void RegisterSystemStartCache(CDynDatabase& facade)
{
    // Tables reach the updater in list order.
    for (const StartCacheEntry& e : SystemStartCache(facade))
        facade.m_updater.Add(facade.m_database, e.table, e.cacheType, e.hashSize, e.rowsetSize, false);
}

} // namespace zq::facade
