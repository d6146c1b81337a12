// The exported entry of the files module library zqDocs.
#include "modules/files/DocumentOpen.h"
#include "modules/files/FilesModule.h"
#include "modules/files/FilesTables.h"

#include "protocol/ModuleLifeCycle.h"

namespace {

constexpr zq::dyn::ModuleLifeCycle LifeCycle {
    .loaded = zq::files::Loaded,
    .connected = zq::files::Connected,
    .unloading = zq::files::Unloading,
};

} // namespace

ZQ_MODULE_ENTRY(LifeCycle, zq::dyn::NoNeeds);

// Replaces the program that shows extracted documents for this load of the
// module (null: the desktop's again). Embedding programs and tests that must
// not start desktop programs hand their own.
ZQ_MODULE_EXPORT void Docs_SetDocumentOpener(const zq::files::DocumentOpener* opener)
{
    zq::files::SetDocumentOpener(opener ? *opener : zq::files::DocumentOpener {});
}

// The menus the host shows with the module's views.
ZQ_MODULE_EXPORT const s_DynMenuResource* FindMenuResource(std::int32_t menuID)
{
    return zq::files::FindViewMenu(menuID);
}
