// The accounts module's life-cycle steps and its answers to requests.
#include "modules/accounts/AccountsModule.h"

#include "modules/accounts/AccountsTables.h"
#include "modules/accounts/ManagerViews.h"

#include "moduletables/CDAOTabAccount.h"
#include "moduletables/CDAOTabGeographicClassification.h"

#include "facade/CDynDatabase.h"
#include "protocol/DynMessageTables.h"
#include "protocol/ModuleSetup.h"

namespace zq::accounts {

AccountsState& State()
{
    static AccountsState state;
    return state;
}

CAppLog& ModuleLog()
{
    static CAppLog log;
    return log;
}

void OnDynMessage(const s_DynMessage* message)
{
    // The manager, the accounts page and the geographic lists with their window classes.
    if (AnswerManagerViewRequest(State().services, message))
        return;
    zq::dyn::AnswerTableRequest(State().services, message, AccountsFunctions, AccountsViews);
}

void Loaded(s_DynServices* services, s_DynModule* module)
{
    zq::dyn::StartModuleLoad(State(), ModuleLog(), services);
    module->name = QStringLiteral("ZQ Account, version 1");
    module->onMessage = OnDynMessage;
}

void Connected()
{
    AccountsState& state = State();
    if (!state.facade) {
        ModuleLog().LogSource(QStringLiteral("zqContacts::Init"), LogLevel::Error, u"No database facade");
        return;
    }
    CDAODynamicTableList& list = state.facade->m_tableList;
    state.geography = list.Get<CDAOTabGeographicClassification>(daoGEOGRAPHIC_CLASSIFICATION);
    state.accounts = list.Get<CDAOTabAccount>(daoACCOUNT);
}

void Unloading()
{
    State() = AccountsState {};
}

} // namespace zq::accounts
