// The exports of the notes module libzqMemo.so besides Init: the reminder
// queries. Other modules never link the library; they find the functions by
// name in the loaded library (platform/dynload/ModuleExports.h):
//
//   auto* overdue = zq::dynload::FindFunction<GetOverdueFn>(zq::notes::NotesLibrary, zq::notes::GetOverdueExport);
//
// Both append to the caller's array (never clearing it), on the user-interface
// thread and the main connection, and answer 1 when the query ran, 0 after a
// database error (logged and shown; rows read before it stay).
#pragma once

#include "moduletables/CDAOTabNote.h"

#include "core/CTimestamp.h"
#include "core/ExtArrays.h"

using CNoteArray = CArrayEx<s_Note>;

extern "C" {
// The reminders (SET0 bit 1) of the notes that the owners (RID texts of
// users) own, due from `from` to `to` (both inclusive; a bound whose year is
// 0 is absent, and only without bounds are reminders without a date found).
using GetOverdueFn = int(const CExtStringArray* owners, CTimestamp from, CTimestamp to, CNoteArray* result);
// The reminders of the owners' notes whose text contains `text` (its % and _
// work as wildcards); an empty text finds them all.
using GetRemindersFn = int(const CExtStringArray* owners, const char16_t* text, CNoteArray* result);
}

namespace zq::notes {

inline constexpr const char* NotesLibrary = "libzqMemo.so";
inline constexpr const char* GetOverdueExport = "GetOverdue";
inline constexpr const char* GetRemindersExport = "GetReminders";

} // namespace zq::notes
