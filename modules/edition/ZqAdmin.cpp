// The exported entry of the edition module library zqAdmin.
#include "modules/edition/EditionModule.h"

#include "protocol/ModuleLifeCycle.h"

namespace {

constexpr zq::dyn::ModuleLifeCycle LifeCycle {
    .loaded = zq::edition::Loaded,
    .connected = zq::edition::Connected,
    .unloading = zq::edition::Unloading,
};

// The feature modules whose views, functions and options it asks for in
// its phase 1: a request reaches only the modules loaded before.
constexpr const char* LoadedBefore[] = {"zqCodebook", "zqContacts", "zqTodo",      "zqMemo",   "zqDocs", "zqDeals",
                                        "zqCalendar", "zqGuard",    "zqAdminXfer", "zqWriter", nullptr};
constexpr s_DynModuleNeeds Needs {.needs = nullptr, .after = LoadedBefore};

} // namespace

ZQ_MODULE_ENTRY(LifeCycle, Needs);
