// The exported entry of the export worker module library zqAdminXfer.
#include "modules/export/workers/XferModule.h"

#include "protocol/ModuleLifeCycle.h"

namespace {

constexpr zq::dyn::ModuleLifeCycle LifeCycle {
    .loaded = zq::xfer::Loaded,
};

} // namespace

ZQ_MODULE_ENTRY(LifeCycle, zq::dyn::NoNeeds);
