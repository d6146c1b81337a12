// The mail module's life-cycle steps and its registration tables.
#include "modules/mail/MailModule.h"

#include "modules/mail/CEMailImportDlg.h"
#include "modules/mail/CMailImportProcess.h"
#include "modules/mail/CZQ_MSOutlook.h"
#include "modules/mail/FirstGenImport.h"

#include "moduletables/CDAOTabAccount.h"
#include "moduletables/CDAOTabFile3.h"
#include "moduletables/CDAOTabNote.h"

#include "facade/CDynDatabase.h"
#include "protocol/ModuleSetup.h"

#include <array>

namespace zq::mail {
namespace {

constexpr int MailCommandImage = 55;

// Starts from a zeroed structure, so a field not set here is zero. The name goes into a buffer of
// 64 characters, the limit passed to CopyText.
s_DynFunction MailFunction(std::int32_t id, std::int32_t flags, QStringView name, std::int32_t image, DynFunctionProc callback)
{
    s_DynFunction f {};
    f.id = id;
    f.flags = flags;
    zq::dyn::CopyText(f.name, 64, name);
    f.image = image;
    f.callback = callback;
    return f;
}

} // namespace

// One state for the whole module, created on first use. Connected fills in the table pointers, the
// finders test them before use, and Unloading puts back the defaults.
MailState& State()
{
    static MailState state;
    return state;
}

CAppLog& ModuleLog()
{
    static CAppLog log;
    return log;
}

std::span<const s_DynFunction> MailFunctions()
{
    constexpr int command = DYNFUNC_CALLBACK | DYNFUNC_QUERY;
    // Built once, on the first call. It must stay static: the returned span and the addresses
    // given to AddFunction point into it. The submenu entry has no callback because it only holds
    // the other commands.
    static const std::array<s_DynFunction, 4> functions = {
        MailFunction(FunctionImportSelection, command, u"Import selection", MailCommandImage, &CZQ_MSOutlook::ImportMail2),
        MailFunction(FunctionSync, command, u"Sync. with database", MailCommandImage, &CZQ_MSOutlook::SyncMail2),
        MailFunction(FunctionImportLastSent, command, u"Import last sent message", MailCommandImage,
                     &CZQ_MSOutlook::ImportMailLastSent2),
        MailFunction(FunctionSubmenu, DYNFUNC_SUBMENU, u"&Mail folder", -1, nullptr),
    };
    return functions;
}

// Each submenu place stands before the entries that name FunctionSubmenu as their parent, and this
// order is kept for the main menu and for both views. A command added to the popups needs a row
// per view.
std::span<const s_DynFunctionPlace> MailFunctionPlaces()
{
    // The main menu offers all three commands under "&Import/Export"; the
    // two note views offer the imports only, after a separator.
    static const s_DynFunctionPlace places[] = {
        {FunctionSubmenu, DYNPLACE_MENU, ImportExportSubmenu, 0},
        {FunctionImportSelection, DYNPLACE_MENU, FunctionSubmenu, 0},
        {FunctionImportLastSent, DYNPLACE_MENU, FunctionSubmenu, 0},
        {FunctionSync, DYNPLACE_MENU, FunctionSubmenu, 0},
        {DYNFUNCID_SEPARATOR, DYNPLACE_POPUP, 0, NoteManagerView},
        {FunctionSubmenu, DYNPLACE_POPUP, 0, NoteManagerView},
        {FunctionImportSelection, DYNPLACE_POPUP, FunctionSubmenu, NoteManagerView},
        {FunctionImportLastSent, DYNPLACE_POPUP, FunctionSubmenu, NoteManagerView},
        {DYNFUNCID_SEPARATOR, DYNPLACE_POPUP, 0, RelatedNotesView},
        {FunctionSubmenu, DYNPLACE_POPUP, 0, RelatedNotesView},
        {FunctionImportSelection, DYNPLACE_POPUP, FunctionSubmenu, RelatedNotesView},
        {FunctionImportLastSent, DYNPLACE_POPUP, FunctionSubmenu, RelatedNotesView},
    };
    return places;
}

// The state and log are set up first, then the functions are registered before the places that
// refer to them by ID.
void Loaded(s_DynServices* services, s_DynModule* module)
{
    zq::dyn::StartModuleLoad(State(), ModuleLog(), services);
    module->name = QStringLiteral("Mail folder");
    for (const s_DynFunction& f : MailFunctions())
        services->AddFunction(&f);
    for (const s_DynFunctionPlace& p : MailFunctionPlaces())
        services->AddFunctionPlace(&p);
    // The module keeps the process; the host's registry only points to it.
    static CMailImportProcess process;
    services->AddProcess(&process);
}

// Fetches the table objects the finders work with. Without a facade the pointers stay as they are.
// When one table is missing, the throw skips the assignments after it: without NOTE, accounts is
// set but notes and files are not.
void Connected()
{
    CDynDatabase* facade = State().facade;
    if (!facade)
        return;
    // A missing table is logged by the table list, which throws on to the host.
    State().accounts = facade->m_tableList.Get<CDAOTabAccount>(daoACCOUNT);
    State().notes = facade->m_tableList.Get<CDAOTabNote>(daoNOTE);
    State().files = facade->m_tableList.Get<CDAOTabFile3>(daoJFILE3);
}

// Closes the import dialogs but leaves the state alone, so the facade and table pointers remain
// set until Connected replaces the table pointers or Unloading clears them all.
void Disconnecting()
{
    CEMailImportDlg::CloseAll();
}

void Unloading()
{
    // Dialogs go before the state is reset, so code that runs while they close still finds the
    // facade and tables. CloseAll is repeated here for an unload that no Disconnecting preceded.
    // The reset also drops the cached mail columns, so the next lookup checks the option's names
    // again.
    DestroyFirstGenListDialog();
    CEMailImportDlg::CloseAll();
    // The facade goes after this: keep no pointer into it.
    State() = MailState {};
}

} // namespace zq::mail
