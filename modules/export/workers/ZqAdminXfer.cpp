// The exported entry of the export worker module library zqAdminXfer.
#include "modules/export/workers/XferModule.h"

ZQ_MODULE_EXPORT int Init(s_DynServices* services, s_DynModule* module, int phase)
{
    if (phase == DYNPHASE_LOAD)
        return zq::xfer::InitPhase1(services, module);
    return 0;
}
