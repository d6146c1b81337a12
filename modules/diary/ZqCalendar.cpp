// The exported entry of the diary module library zqCalendar.
#include "modules/diary/DiaryModule.h"

#include <type_traits>

ZQ_MODULE_EXPORT int Init(s_DynServices* services, s_DynModule* module, int phase)
{
    switch (phase) {
    case DYNPHASE_LOAD:
        return zq::diary::InitPhase1(services, module);
    case DYNPHASE_CONNECT:
        return zq::diary::InitPhase3();
    case DYNPHASE_UNLOAD:
        // The facade goes after this: keep no pointer into it.
        zq::diary::Unload();
        return 0;
    default:
        return 0;
    }
}

static_assert(std::is_same_v<decltype(&Init), DynInitProc>);
