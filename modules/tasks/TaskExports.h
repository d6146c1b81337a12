// What the tasks module zqTodo exports for other modules (the diary), which
// never link it: they look the functions up by name in the loaded library,
//
//   auto* add = zq::dynload::FindFunction<TaskAddFn>(TaskLibrary, TaskAddExport);
//
// and get null while zqTodo is not loaded. The caller owns the arrays; the
// exports report their own errors, tell other windows about the records they
// changed (the caller's window is the source, so the caller is not told of its
// own change) and send the caller WM_VIEW_SHOWRECORD (2019) with the rID of
// the task it should show (zq::win::sendShowRecord).
#pragma once

#include "moduletables/CDAOTabTask.h"

#include "catalogue/CDAOTabObjectRelation2.h"

class QWidget;

extern "C" {

// Stores a new task (or updates one) with its links, in one transaction.
// A null DATE becomes now; PRIORITY becomes 1 (Normal); a new task of kind 3
// without rule gets a daily rule from DATE to the next day. Each link's side
// left 0 becomes the task's rID. 1 when stored (ID and REG_ID set); 0 after an
// error, which is shown, with the task's ID, REG_ID and the links as given.
using TaskAddFn = int(s_Task* task, int kind, CObjectRelation2Array* links);
// Opens the record window of every item; for a recurrent task (kind 3) the
// occurrence its DATE names (asking which unless noAsk is set), creating the
// occurrence's own task the first time.
using TaskOpenRecordFn = void(CTaskItemArray* items, QWidget* caller, int noAsk);
// Completes every item; for a recurrent task the occurrence its DATE names.
using TaskCompleteRecordFn = void(CTaskItemArray* items, QWidget* caller);

using PTask_Add = TaskAddFn*;
using PTask_OpenRecord = TaskOpenRecordFn*;
using PTask_CompleteRecord = TaskCompleteRecordFn*;

}  // extern "C"

inline constexpr const char* TaskLibrary = "libzqTodo.so";
inline constexpr const char* TaskAddExport = "Task_Add";
inline constexpr const char* TaskOpenRecordExport = "Task_OpenRecord";
inline constexpr const char* TaskCompleteRecordExport = "Task_CompleteRecord";
