// The exports of the mail module library zqMailLink: Init and the finders.
#include "modules/mail/FirstGenImport.h"
#include "modules/mail/MailExports.h"
#include "modules/mail/MailFinders.h"
#include "modules/mail/MailModule.h"

#include "protocol/ModuleLifeCycle.h"

#include <type_traits>

namespace {

constexpr zq::dyn::ModuleLifeCycle LifeCycle {
    .loaded = zq::mail::Loaded,
    .connected = zq::mail::Connected,
    .disconnecting = zq::mail::Disconnecting,
    .unloading = zq::mail::Unloading,
};

// It places its functions under the edition's submenus and finds the
// edition's table objects.
constexpr const char* Needed[] = {"zqAdmin", nullptr};
constexpr s_DynModuleNeeds Needs {.needs = Needed, .after = nullptr};

} // namespace

ZQ_MODULE_ENTRY(LifeCycle, Needs);

ZQ_MODULE_EXPORT int FindOldMessage(const char16_t* entryID, s_IDPair* out)
{
    return zq::mail::FindOldMessage(zq::dyn::Text(entryID), out) ? 1 : 0;
}

ZQ_MODULE_EXPORT int ResolveAddress(const char16_t* address, s_IDPair* out)
{
    return zq::mail::ResolveAddress(zq::dyn::Text(address), out) ? 1 : 0;
}

ZQ_MODULE_EXPORT int ResolveAttachment(std::uint32_t crc, std::int64_t size, s_IDPair* out)
{
    return zq::mail::ResolveAttachment(crc, size, out) ? 1 : 0;
}

static_assert(std::is_same_v<decltype(&FindOldMessage), FindOldMessageFn*>);
static_assert(std::is_same_v<decltype(&ResolveAddress), ResolveAddressFn*>);
static_assert(std::is_same_v<decltype(&ResolveAttachment), ResolveAttachmentFn*>);

// The first-generation import: no menu offers these; other programs call them.
ZQ_MODULE_EXPORT void DragDropImport()
{
    zq::mail::DragDropImport();
}

ZQ_MODULE_EXPORT void ImportMail(s_DynFunctionParam* param)
{
    zq::mail::ImportMail(param);
}

ZQ_MODULE_EXPORT void ImportMailLastSent(s_DynFunctionParam* param)
{
    zq::mail::ImportMailLastSent(param);
}

static_assert(std::is_same_v<decltype(&DragDropImport), DragDropImportFn*>);
static_assert(std::is_same_v<decltype(&ImportMail), FirstGenCommandFn*>);
static_assert(std::is_same_v<decltype(&ImportMailLastSent), FirstGenCommandFn*>);
