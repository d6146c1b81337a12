// The exported entry of the accounts module library zqContacts.
#include "modules/accounts/AccountsModule.h"
#include "modules/accounts/AccountsTables.h"

#include "protocol/ModuleLifeCycle.h"

namespace {

constexpr zq::dyn::ModuleLifeCycle LifeCycle {
    .loaded = zq::accounts::Loaded,
    .connected = zq::accounts::Connected,
    .unloading = zq::accounts::Unloading,
};

} // namespace

ZQ_MODULE_ENTRY(LifeCycle, zq::dyn::NoNeeds);

// The menus the host shows with the module's views.
ZQ_MODULE_EXPORT const s_DynMenuResource* FindMenuResource(std::int32_t menuID)
{
    return zq::accounts::FindViewMenu(menuID);
}
