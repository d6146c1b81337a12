// The access administration module's phase 1 and its answers to requests.
#include "modules/access/GuardModule.h"

#include "modules/access/GuardTables.h"

#include "core/CAppLog.h"
#include "protocol/DynMessageTables.h"
#include "protocol/ModuleSetup.h"

namespace zq::guard {

// Holds the one state object that the module's functions share during a load. Loaded fills it and
// registers OnDynMessage, which answers requests with the services kept there.
GuardState& State()
{
    static GuardState state;
    return state;
}

CAppLog& ModuleLog()
{
    static CAppLog log;
    return log;
}

CDynDatabase* Facade()
{
    return State().facade;
}

void OnDynMessage(const s_DynMessage* message)
{
    zq::dyn::AnswerTableRequest(State().services, message, GuardFunctions(), GuardViews());
}

void Loaded(s_DynServices* services, s_DynModule* module)
{
    zq::dyn::StartModuleLoad(State(), ModuleLog(), services);
    module->name = QStringLiteral("ZQ Secure Base Small, version 1");
    module->onMessage = OnDynMessage;
}

void Unloading()
{
    // A fresh state nulls both pointers, so Facade() returns null until the next load.
    State() = {};
}

} // namespace zq::guard
