// The exported entry of the accounts module library zqContacts.
#include "modules/accounts/AccountsModule.h"
#include "modules/accounts/AccountsTables.h"

ZQ_MODULE_EXPORT int Init(s_DynServices* services, s_DynModule* module, int phase)
{
    switch (phase) {
    case DYNPHASE_LOAD:
        return zq::accounts::InitPhase1(services, module);
    case DYNPHASE_CONNECT:
        return zq::accounts::InitPhase3();
    case DYNPHASE_UNLOAD:
        // The facade goes after this: keep no pointer into it.
        zq::accounts::Reset();
        return 0;
    default:
        return 0;
    }
}

// The menus the host shows with the module's views.
ZQ_MODULE_EXPORT const s_DynMenuResource* FindMenuResource(std::int32_t menuID)
{
    return zq::accounts::FindViewMenu(menuID);
}
