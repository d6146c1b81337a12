// The exported entry of the tasks module library zqTodo: Init, and the task
// exports other modules look up by name (TaskExports.h).
#include "modules/tasks/TaskActions.h"
#include "modules/tasks/TaskExports.h"
#include "modules/tasks/TaskModule.h"

#include <type_traits>

ZQ_MODULE_EXPORT int Init(s_DynServices* services, s_DynModule* module, int phase)
{
    switch (phase) {
    case DYNPHASE_LOAD:
        return zq::tasks::InitPhase1(services, module);
    case DYNPHASE_CONNECT:
        return zq::tasks::InitPhase3();
    case DYNPHASE_UNLOAD:
        // The facade goes after this: keep no pointer into it.
        zq::tasks::Unload();
        return 0;
    default:
        return 0;
    }
}

ZQ_MODULE_EXPORT int Task_Add(s_Task* task, int kind, CObjectRelation2Array* links)
{
    return zq::tasks::AddTask(task, kind, links);
}

ZQ_MODULE_EXPORT void Task_OpenRecord(CTaskItemArray* items, QWidget* caller, int noAsk)
{
    zq::tasks::OpenTasks(items, caller, noAsk);
}

ZQ_MODULE_EXPORT void Task_CompleteRecord(CTaskItemArray* items, QWidget* caller)
{
    zq::tasks::CompleteTasks(items, caller);
}

// The exports are what their callers look them up as.
static_assert(std::is_same_v<decltype(Task_Add), TaskAddFn>);
static_assert(std::is_same_v<decltype(Task_OpenRecord), TaskOpenRecordFn>);
static_assert(std::is_same_v<decltype(Task_CompleteRecord), TaskCompleteRecordFn>);
