// The host's own answer to registration requests: its shared variables and
// stored options, its functions and its console commands. (Its General
// preference page comes with the program's user interface.)
#include "host/BuiltinCommands.h"
#include "host/HostContext.h"
#include "host/views/CUserJobDialogs.h"
#include "protocol/DynMessageTables.h"

#include <QCoreApplication>

#include <unistd.h>

using zq::dyn::Text;

namespace {

// Answers one registration request at a time. OnDynMessage switches on the message's type, looks
// the requested key up in the matching table or option list, and registers what it finds through
// the services table; shared variables go straight into the option registry. Their values come
// from the host context when the request arrives. RequestBuiltinCommands is the asking side: it
// broadcasts the startup requests for the console commands.
s_DynFunction HostFunction(int id, int flags, QStringView name)
{
    // Value-initialised, so fields not set below, such as callback, start as null or zero.
    s_DynFunction f {};
    f.id = id;
    f.flags = flags;
    zq::dyn::CopyText(f.name, 64, name);
    f.image = -1;
    return f;
}

// The user-job manager dialog comes with the views layer.
void OpenUserJobManager(s_DynFunctionParam* param) { ShowUserJobManager(param); }

const std::vector<s_DynFunction>& HostFunctions()
{
    // Built on the first call and kept for the whole run, so the entry addresses handed to
    // AddFunction stay valid.
    static const std::vector<s_DynFunction> table = [] {
        std::vector<s_DynFunction> t = {
            HostFunction(33051, 0, u"Refresh"),
            HostFunction(33060, 0, u"Save"),
            HostFunction(33076, 0, u"Close"),
            HostFunction(33064, 0, u"Save and close"),
            HostFunction(33083, 0, u"Save user interface"),
            HostFunction(33050, 0, u"&New"),
            HostFunction(33055, 0, u"&Open"),
            HostFunction(33052, 0, u"&Delete"),
            HostFunction(33063, 0, u"&Copy"),
            HostFunction(33086, DYNFUNC_SUBMENU, u"&New"),
            HostFunction(33062, 0, u"&Add existing"),
            HostFunction(DYNFUNCID_SEPARATOR, 0, u""),
            HostFunction(DYNFUNCID_MODULES, 0, u"&Modules"),
            HostFunction(33074, 0, u"&Hide selection"),
            HostFunction(DYNFUNCID_USERJOBS_MODIFY, DYNFUNC_CALLBACK, u"&Modify..."),
        };
        // Relies on the "Modify..." entry being last: an entry appended after it would get the
        // callback instead.
        t.back().callback = OpenUserJobManager;
        return t;
    }();
    return table;
}

// Shared variables: set with their value at the moment of the request.
bool AnswerSharedVariable(const QString& name)
{
    using zq::host::Context;
    const auto& c = Context();
    QVariant value;
    if (name == u"temppath")
        value = c.tempDir;
    else if (name == u"mainpath")
        value = c.appPath;
    else if (name == u"inipath")
        value = c.iniPath;
    else if (name == u"listspath")
        value = QString();
    else if (name == u"profilepath")
        value = c.profilePath;
    else if (name == u"grid_true_check")
        value = QVariant::fromValue<short>(static_cast<short>(0x221A));
    else if (name == u"grid_true_lock")
        value = QVariant::fromValue<short>(static_cast<short>(u'x'));
    else if (name == u"grid_true_link")
        value = QVariant::fromValue<short>(static_cast<short>(0x2192));
    else if (name == u"ddridinfo")
        value = c.ddridinfo;
    else if (name == u"ddrid")
        value = c.ddrid;
    else if (name == u"thread")
        value = static_cast<int>(::getpid());
    else if (name == u"startcache")
        value = c.startCache;
    else if (name == u"ismall")
        value = static_cast<qlonglong>(c.imageSmall);
    else if (name == u"ilarge")
        value = static_cast<qlonglong>(c.imageLarge);
    else if (name == u"igrid")
        value = static_cast<qlonglong>(c.imageGrid);
    else
        return false;
    // Reached only for a known name; an unknown one has already returned false and stores nothing.
    zq::host::Reg().options.Set(name, value);
    return true;
}

void AnswerOption(const QString& name)
{
    // Shared variables come first: a name found there never reaches the settings file.
    if (AnswerSharedVariable(name))
        return;
    // The host's own options live in the default section of its GUI settings file.
    static const char16_t* const guiOptions[] = {u"deflang", u"langdiffcolor_bkg", u"noaccesscolor_bkg"};
    zq::dyn::InitListedOptions(zq::host::Services(), name, guiOptions, zq::host::Context().guiIniPath, nullptr);
}

} // namespace

namespace zq::host {

void OnDynMessage(const s_DynMessage* message)
{
    // The type decides which part of the key is read: the name for options and commands, the id
    // for functions and preference pages.
    switch (message->type) {
    case DYNMSG_OPTION:
        AnswerOption(Text(message->key.name));
        break;
    case DYNMSG_FUNCTION:
        for (const auto& f : HostFunctions()) {
            // The scan goes on after a match, so entries sharing an id would each be added. Id
            // 33060, for example, adds "Save".
            if (f.id == message->key.id)
                Services()->AddFunction(&f);
        }
        break;
    case DYNMSG_COMMAND: {
        const QString name = Text(message->key.name);
        for (const auto& cmd : BuiltinCommandTable()) {
            // Entries with an empty name are passed over, so a request with an empty name cannot
            // match them.
            if (cmd.name[0] != 0 && Text(cmd.name) == name)
                Services()->AddCommand(cmd.name, cmd.description, cmd.handler);
        }
        break;
    }
    case DYNMSG_PREFPAGE:
        // The General page comes with the program's windows.
        if (message->key.id == 33110 && Context().createGeneralPage) {
            // The hook may return null; then no page is registered.
            if (QWidget* page = Context().createGeneralPage())
                Services()->AddPreferencePage(33110, page);
        }
        break;
    default:
        break; // no views or translators of its own
    }
}

// Needed again each time the command registry has been emptied: ShutdownModules calls it last,
// after ClearRegistries.
void RequestBuiltinCommands()
{
    for (const auto& request : StartupCommandRequests()) {
        // DYNMSG_END closes the list; anything behind it is not sent.
        if (request.type == DYNMSG_END)
            break;
        Services()->Broadcast(&request);
    }
}

} // namespace zq::host
