// The opportunities module's phases and its answers to requests.
#include "modules/opportunities/DealsModule.h"

#include "modules/opportunities/DealsTables.h"

#include "moduletables/CDAOTabAccount.h"
#include "moduletables/CDAOTabOpportunity.h"
#include "moduletables/CDAOTabOpportunityProduct.h"
#include "moduletables/CDAOTabProductCls.h"

#include "facade/CDynDatabase.h"
#include "protocol/DynMessageTables.h"

namespace zq::deals {

DealsState& State()
{
    static DealsState state;
    return state;
}

CAppLog& ModuleLog()
{
    static CAppLog log;
    return log;
}

CDynDatabase& Facade()
{
    return *State().facade;
}

CExtDatabase& Db()
{
    return State().facade->m_database;
}

void OnDynMessage(const s_DynMessage* message)
{
    zq::dyn::AnswerTableRequest(State().services, message, DealsFunctions, DealsViews);
}

int InitPhase1(s_DynServices* services, s_DynModule* module)
{
    // glibc may keep the library mapped between loads: start from a clean state.
    State() = DealsState {};
    State().services = services;
    State().facade = services->GetDatabase();
    ModuleLog().SetOutput(services->GetLog(), nullptr, 100000);
    module->name = QStringLiteral("ZQ Business, version 1");
    module->onMessage = OnDynMessage;
    return 0;
}

template <class T>
static T* TableObject(CDAODynamicTableList& list, std::int64_t tableID)
{
    // GetBase raises (and logs) for a table the list does not hold.
    return dynamic_cast<T*>(list.GetBase(tableID));
}

int InitPhase3()
{
    DealsState& state = State();
    if (!state.facade) {
        ModuleLog().LogSource(QStringLiteral("zqDeals::Init"), 2, u"No database facade");
        return 0;
    }
    CDAODynamicTableList& list = state.facade->m_tableList;
    state.opportunities = TableObject<CDAOTabOpportunity>(list, OpportunityTable);
    state.productClasses = TableObject<CDAOTabProductCls>(list, ProductClassTable);
    state.opportunityProducts = TableObject<CDAOTabOpportunityProduct>(list, OpportunityProductTable);
    state.accounts = TableObject<CDAOTabAccount>(list, AccountTable);
    return 0;
}

void Reset()
{
    State() = DealsState {};
}

} // namespace zq::deals
