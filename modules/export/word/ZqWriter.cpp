// The exported entry of the word-processor export module library zqWriter.
#include "modules/export/word/WriterModule.h"

ZQ_MODULE_EXPORT int Init(s_DynServices* services, s_DynModule* module, int phase)
{
    if (phase == DYNPHASE_LOAD)
        return zq::word::InitPhase1(services, module);
    if (phase == DYNPHASE_UNLOAD)
        return zq::word::InitPhase2();
    return 0;
}
