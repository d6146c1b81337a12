// The tasks module's state for one load (reset in phase 1), its message
// callback and the phases. Init and the exports are the library's own
// (ZqTodo.cpp).
#pragma once

#include "protocol/DynProtocol.h"

#include "core/CAppLog.h"

#include <cstdint>

class CDAOTabAccount;
class CDAOTabTask;
class CDAOTabTaskRecurrence;

namespace zq::tasks {

struct TaskState {
    s_DynServices* services = nullptr;
    CDynDatabase* facade = nullptr;
    // The table objects, found once the connection is open.
    CDAOTabTask* tasks = nullptr;
    CDAOTabTaskRecurrence* recurrences = nullptr;
    CDAOTabAccount* accounts = nullptr;
};

TaskState& State();
// The module's log, a child of the host's log.
CAppLog& ModuleLog();

void OnDynMessage(const s_DynMessage* message);

void Loaded(s_DynServices* services, s_DynModule* module);
// Throws (after the table list logged it) when a task table is missing.
void Connected();
// Before the library goes: nothing of the facade is kept.
void Unloading();

// The language of new records: the user's actual language.
std::int64_t ActualLanguage();
// WM_TASK_DATECHANGED (both parameters 0) to every window inside the
// top-level frames, after a recurrent task's DATE changed in the database.
void BroadcastDateChanged();

} // namespace zq::tasks
