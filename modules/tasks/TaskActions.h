// What the exports do: add a task with its links, open tasks (a recurrent
// task at one occurrence) and complete tasks (or one occurrence).
#pragma once

#include "moduletables/CDAOTabTask.h"

#include "catalogue/CDAOTabObjectRelation2.h"

class QWidget;

namespace zq::tasks {

int AddTask(s_Task* task, int kind, CObjectRelation2Array* links);
void OpenTasks(CTaskItemArray* items, QWidget* caller, int noAsk);
// One task (a recurrent task at the DATE of `task`) opened as OpenTasks does.
void OpenTask(const s_Registration& reg, const s_Task& task, QWidget* caller, int noAsk);
void CompleteTasks(CTaskItemArray* items, QWidget* caller);

} // namespace zq::tasks
