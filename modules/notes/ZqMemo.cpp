// The exports of the notes module library zqMemo: Init and the reminder queries.
#include "modules/notes/NoteExports.h"
#include "modules/notes/NotesModule.h"
#include "modules/notes/ReminderQueries.h"

#include "protocol/ModuleLifeCycle.h"

#include <type_traits>

namespace {

// Hooks the module's life cycle into the host protocol and forwards the two exports to the query
// functions of the same names in zq::notes, which do the null checks.
constexpr zq::dyn::ModuleLifeCycle LifeCycle {
    .loaded = zq::notes::Loaded,
    .connected = zq::notes::Connected,
    .unloading = zq::notes::Unloading,
};

} // namespace

ZQ_MODULE_ENTRY(LifeCycle, zq::dyn::NoNeeds);

ZQ_MODULE_EXPORT int GetOverdue(const CExtStringArray* owners, CTimestamp from, CTimestamp to, CNoteArray* result)
{
    return zq::notes::GetOverdue(owners, from, to, result);
}

ZQ_MODULE_EXPORT int GetReminders(const CExtStringArray* owners, const char16_t* text, CNoteArray* result)
{
    return zq::notes::GetReminders(owners, zq::dyn::Text(text), result);
}

// An export whose signature drifts from the type its callers look it up by stops the build here.
static_assert(std::is_same_v<decltype(&GetOverdue), GetOverdueFn*>);
static_assert(std::is_same_v<decltype(&GetReminders), GetRemindersFn*>);
