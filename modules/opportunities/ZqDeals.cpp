// The exported entry of the opportunities module library zqDeals.
#include "modules/opportunities/DealsModule.h"

#include "protocol/ModuleLifeCycle.h"

namespace {

constexpr zq::dyn::ModuleLifeCycle LifeCycle {
    .loaded = zq::deals::Loaded,
    .connected = zq::deals::Connected,
    .unloading = zq::deals::Unloading,
};

} // namespace

ZQ_MODULE_ENTRY(LifeCycle, zq::dyn::NoNeeds);
