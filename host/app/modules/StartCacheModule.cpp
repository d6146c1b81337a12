// zqStartCache: registers the system tables the database facade needs in
// its cache (ATABLE, EXPORT_PAIR, REGISTRATION and the other system tables)
// while the modules load, before the connection opens. The edition module
// registers the same tables with its own start cache; whichever comes first
// wins and the other registrations are kept out (the updater answers the
// object already registered).
#include "host/DynProtocol.h"

#include "core/CAppLog.h"
#include "core/facade/CDynDatabase.h"

#include <type_traits>

namespace {

struct Entry {
    CDataAccessObjectBase* table;
    int cacheType;
    int hashSize;
    int rowsetSize;
};

void Register(CDynDatabase& f)
{
    const Entry entries[] = {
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
    for (const Entry& e : entries)
        f.m_updater.Add(f.m_database, e.table, e.cacheType, e.hashSize, e.rowsetSize, false);
}

} // namespace

ZQ_MODULE_EXPORT int Init(s_DynServices* services, s_DynModule* module, int phase)
{
    if (phase != DYNPHASE_LOAD)
        return 0;
    module->name = QStringLiteral("Start cache");
    CDynDatabase* facade = services->GetDatabase();
    if (!facade) {
        services->GetLog()->LogSource(QStringLiteral("zqStartCache"), 2, u"No database facade");
        return 1;
    }
    Register(*facade);
    return 0;
}

static_assert(std::is_same_v<decltype(&Init), DynInitProc>);
