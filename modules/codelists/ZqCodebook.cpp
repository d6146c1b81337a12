// The exported entry of the code-lists module library zqCodebook.
#include "modules/codelists/CodelistsModule.h"
#include "modules/codelists/CodelistsTables.h"

ZQ_MODULE_EXPORT int Init(s_DynServices* services, s_DynModule* module, int phase)
{
    switch (phase) {
    case DYNPHASE_LOAD:
        return zq::codelists::InitPhase1(services, module);
    case DYNPHASE_CONNECT:
        return zq::codelists::InitPhase3();
    case DYNPHASE_DISCONNECT:
        return zq::codelists::InitPhase4();
    default:
        return 0;
    }
}

// The menus the host shows with the module's views.
ZQ_MODULE_EXPORT const s_DynMenuResource* FindMenuResource(std::int32_t menuID)
{
    return zq::codelists::FindViewMenu(menuID);
}
