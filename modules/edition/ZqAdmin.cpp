// The exported entry of the edition module library zqAdmin.
#include "modules/edition/EditionModule.h"

ZQ_MODULE_EXPORT int Init(s_DynServices* services, s_DynModule* module, int phase)
{
    switch (phase) {
    case DYNPHASE_LOAD:
        return zq::edition::InitPhase1(services, module);
    case DYNPHASE_CONNECT:
        return zq::edition::InitPhase3();
    case DYNPHASE_UNLOAD:
        // The facade goes after this: keep no pointer into it.
        zq::edition::State() = {};
        return 0;
    default:
        return 0;
    }
}
