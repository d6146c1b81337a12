// The exported entry of the opportunities module library zqDeals.
#include "modules/opportunities/DealsModule.h"

ZQ_MODULE_EXPORT int Init(s_DynServices* services, s_DynModule* module, int phase)
{
    switch (phase) {
    case DYNPHASE_LOAD:
        return zq::deals::InitPhase1(services, module);
    case DYNPHASE_CONNECT:
        return zq::deals::InitPhase3();
    case DYNPHASE_UNLOAD:
        // The facade goes after this: keep no pointer into it.
        zq::deals::Reset();
        return 0;
    default:
        return 0;
    }
}
