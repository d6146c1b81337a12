// The exported entry of the code-lists module library zqCodebook.
#include "modules/codelists/CodelistsModule.h"
#include "modules/codelists/CodelistsTables.h"

#include "protocol/ModuleLifeCycle.h"

namespace {

constexpr zq::dyn::ModuleLifeCycle LifeCycle {
    .loaded = zq::codelists::Loaded,
    .connected = zq::codelists::Connected,
    .disconnecting = zq::codelists::Disconnecting,
};

} // namespace

ZQ_MODULE_ENTRY(LifeCycle, zq::dyn::NoNeeds);

// The menus the host shows with the module's views.
ZQ_MODULE_EXPORT const s_DynMenuResource* FindMenuResource(std::int32_t menuID)
{
    return zq::codelists::FindViewMenu(menuID);
}
