// The accounts module's phases and its answers to requests.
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

int InitPhase1(s_DynServices* services, s_DynModule* module)
{
    zq::dyn::StartModuleLoad(State(), ModuleLog(), services);
    module->name = QStringLiteral("ZQ Account, version 1");
    module->onMessage = OnDynMessage;
    return 0;
}

int InitPhase3()
{
    AccountsState& state = State();
    if (!state.facade) {
        ModuleLog().LogSource(QStringLiteral("zqContacts::Init"), LogLevel::Error, u"No database facade");
        return 0;
    }
    CDAODynamicTableList& list = state.facade->m_tableList;
    state.geography = list.Get<CDAOTabGeographicClassification>(daoGEOGRAPHIC_CLASSIFICATION);
    state.accounts = list.Get<CDAOTabAccount>(daoACCOUNT);
    return 0;
}

void Reset()
{
    State() = AccountsState {};
}

} // namespace zq::accounts
