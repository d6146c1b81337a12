// The diary module's state for one load (reset in phase 1), its log, its
// message callback and the phases. Init itself is the library's export
// (ZqCalendar.cpp).
#pragma once

#include "modules/tasks/TaskExports.h"

#include "protocol/DynProtocol.h"

#include "core/CAppLog.h"

#include <cstdint>

class CDAOTabNote;
class CDAOTabTask;
class CDAOTabOpportunity;
class CDAOTabTaskRecurrence;

namespace zq::diary {

inline constexpr const char16_t* DiarySection = u"ZQCALENDAR";
inline constexpr int DiaryOptionsPageID = 43009;

struct DiaryState {
    s_DynServices* services = nullptr;
    CDynDatabase* facade = nullptr;
    // The table objects, found once the connection is open; null for a
    // table the edition does not register (that kind is then never loaded).
    CDAOTabNote* notes = nullptr;
    CDAOTabTask* tasks = nullptr;
    CDAOTabOpportunity* opportunities = nullptr;
    CDAOTabTaskRecurrence* recurrences = nullptr;
    // The tasks module's exports, looked up by name once the connection is
    // open; null without zqTodo (the task commands stay disabled).
    PTask_Add taskAdd = nullptr;
    PTask_OpenRecord taskOpen = nullptr;
    PTask_CompleteRecord taskComplete = nullptr;
    int debugOverride = 0;
};

DiaryState& State();
CAppLog& ModuleLog();

void OnDynMessage(const s_DynMessage* message);
// The console command "diarydebugoverride [n]".
int OnDebugOverride(const char16_t* args);

void Loaded(s_DynServices* services, s_DynModule* module);
void Connected();
void Unloading();

// The logged-in user's account as (ACCOUNT ID, rID); zeros when the user has none.
void CurrentUserAccount(std::int64_t* id, std::int64_t* rID);

} // namespace zq::diary
