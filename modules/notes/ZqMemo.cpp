// The exports of the notes module library zqMemo: Init and the reminder queries.
#include "modules/notes/NoteExports.h"
#include "modules/notes/NotesModule.h"
#include "modules/notes/ReminderQueries.h"

#include <type_traits>

ZQ_MODULE_EXPORT int Init(s_DynServices* services, s_DynModule* module, int phase)
{
    switch (phase) {
    case DYNPHASE_LOAD:
        return zq::notes::InitPhase1(services, module);
    case DYNPHASE_CONNECT:
        return zq::notes::InitPhase3();
    case DYNPHASE_UNLOAD:
        zq::notes::InitUnload();
        return 0;
    default:
        return 0;
    }
}

ZQ_MODULE_EXPORT int GetOverdue(const CExtStringArray* owners, CTimestamp from, CTimestamp to, CNoteArray* result)
{
    return zq::notes::GetOverdue(owners, from, to, result);
}

ZQ_MODULE_EXPORT int GetReminders(const CExtStringArray* owners, const char16_t* text, CNoteArray* result)
{
    return zq::notes::GetReminders(owners, zq::dyn::Text(text), result);
}

static_assert(std::is_same_v<decltype(&Init), DynInitProc>);
static_assert(std::is_same_v<decltype(&GetOverdue), GetOverdueFn*>);
static_assert(std::is_same_v<decltype(&GetReminders), GetRemindersFn*>);
