// The exported entry of the diary module library zqCalendar.
#include "modules/diary/DiaryModule.h"

#include "protocol/ModuleLifeCycle.h"

namespace {

constexpr zq::dyn::ModuleLifeCycle LifeCycle {
    .loaded = zq::diary::Loaded,
    .connected = zq::diary::Connected,
    .unloading = zq::diary::Unloading,
};

// Its task commands use the tasks module's exports; without it they stay
// disabled.
constexpr const char* LoadedBefore[] = {"zqTodo", nullptr};
constexpr s_DynModuleNeeds Needs {.needs = nullptr, .after = LoadedBefore};

} // namespace

ZQ_MODULE_ENTRY(LifeCycle, Needs);

