// The exported entry of the word-processor export module library zqWriter.
#include "modules/export/word/WriterModule.h"

#include "protocol/ModuleLifeCycle.h"

namespace {

constexpr zq::dyn::ModuleLifeCycle LifeCycle {
    .loaded = zq::word::Loaded,
    .unloading = zq::word::Unloading,
};

} // namespace

ZQ_MODULE_ENTRY(LifeCycle, zq::dyn::NoNeeds);
