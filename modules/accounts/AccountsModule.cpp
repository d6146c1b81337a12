// The accounts module's phases and its answers to requests.
#include "modules/accounts/AccountsModule.h"

#include "modules/accounts/AccountsTables.h"
#include "modules/accounts/ManagerViews.h"

#include "moduletables/CDAOTabAccount.h"
#include "moduletables/CDAOTabGeographicClassification.h"

#include "facade/CDynDatabase.h"
#include "protocol/DynMessageTables.h"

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
    // glibc may keep the library mapped between loads: start from a clean state.
    State() = AccountsState {};
    State().services = services;
    State().facade = services->GetDatabase();
    ModuleLog().SetOutput(services->GetLog(), nullptr, 100000);
    module->name = QStringLiteral("ZQ Account, version 1");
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
    AccountsState& state = State();
    if (!state.facade) {
        ModuleLog().LogSource(QStringLiteral("zqContacts::Init"), 2, u"No database facade");
        return 0;
    }
    CDAODynamicTableList& list = state.facade->m_tableList;
    state.geography = TableObject<CDAOTabGeographicClassification>(list, GeographyTable);
    state.accounts = TableObject<CDAOTabAccount>(list, AccountTable);
    return 0;
}

void Reset()
{
    State() = AccountsState {};
}

} // namespace zq::accounts
