// The exported entry of the tasks module library zqTodo: Init, and the task
// exports other modules look up by name (TaskExports.h).
#include "modules/tasks/TaskActions.h"
#include "modules/tasks/TaskExports.h"
#include "modules/tasks/TaskModule.h"

#include "protocol/ModuleLifeCycle.h"

#include <type_traits>

namespace {

constexpr zq::dyn::ModuleLifeCycle LifeCycle {
    .loaded = zq::tasks::Loaded,
    .connected = zq::tasks::Connected,
    .unloading = zq::tasks::Unloading,
};

} // namespace

ZQ_MODULE_ENTRY(LifeCycle, zq::dyn::NoNeeds);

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
