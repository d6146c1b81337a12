// The exported entry of the access administration module library zqGuard.
#include "modules/access/GuardModule.h"

#include "protocol/ModuleLifeCycle.h"

namespace {

constexpr zq::dyn::ModuleLifeCycle LifeCycle {
    .loaded = zq::guard::Loaded,
    .unloading = zq::guard::Unloading,
};

} // namespace

ZQ_MODULE_ENTRY(LifeCycle, zq::dyn::NoNeeds);
