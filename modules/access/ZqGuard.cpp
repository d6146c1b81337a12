// The exported entry of the access administration module library zqGuard.
#include "modules/access/GuardModule.h"

ZQ_MODULE_EXPORT int Init(s_DynServices* services, s_DynModule* module, int phase)
{
    switch (phase) {
    case DYNPHASE_LOAD:
        return zq::guard::InitPhase1(services, module);
    case DYNPHASE_UNLOAD:
        // The facade goes after this: keep no pointer into it.
        zq::guard::State() = {};
        return 0;
    default:
        // The views take the facade's table objects when they run.
        return 0;
    }
}
