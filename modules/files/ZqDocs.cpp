// The exported entry of the files module library zqDocs.
#include "modules/files/FilesModule.h"

ZQ_MODULE_EXPORT int Init(s_DynServices* services, s_DynModule* module, int phase)
{
    switch (phase) {
    case DYNPHASE_LOAD:
        return zq::files::InitPhase1(services, module);
    case DYNPHASE_CONNECT:
        return zq::files::InitPhase3();
    case DYNPHASE_UNLOAD:
        return zq::files::InitUnload();
    default:
        return 0;
    }
}
