// The opportunities module's life-cycle steps and its answers to requests.
#include "modules/opportunities/DealsModule.h"

#include "modules/opportunities/DealsTables.h"

#include "moduletables/CDAOTabAccount.h"
#include "moduletables/CDAOTabOpportunity.h"
#include "moduletables/CDAOTabOpportunityProduct.h"
#include "moduletables/CDAOTabProductCls.h"

#include "facade/CDynDatabase.h"
#include "protocol/DynMessageTables.h"
#include "protocol/ModuleSetup.h"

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

// Both this and Db() dereference the facade without a test, so a caller has to know that it is
// set.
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

void Loaded(s_DynServices* services, s_DynModule* module)
{
    zq::dyn::StartModuleLoad(State(), ModuleLog(), services);
    module->name = QStringLiteral("ZQ Business, version 1");
    module->onMessage = OnDynMessage;
}

// Needs the facade in the state; without it the four table pointers stay null, which is what the
// product class view tests before it uses its table.
void Connected()
{
    DealsState& state = State();
    if (!state.facade) {
        ModuleLog().LogSource(QStringLiteral("zqDeals::Init"), LogLevel::Error, u"No database facade");
        return;
    }
    CDAODynamicTableList& list = state.facade->m_tableList;
    state.opportunities = list.Get<CDAOTabOpportunity>(daoOPPORTUNITY);
    state.productClasses = list.Get<CDAOTabProductCls>(daoPRODUCT_CLS);
    state.opportunityProducts = list.Get<CDAOTabOpportunityProduct>(daoOPPORTUNITY_PRODUCT);
    state.accounts = list.Get<CDAOTabAccount>(daoACCOUNT);
}

void Unloading()
{
    // Drops the pointers without deleting what they point to. From here on the facade is null, so
    // Facade() and Db() must not be called until the next load.
    State() = DealsState {};
}

} // namespace zq::deals
