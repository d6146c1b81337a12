// The built-in console commands: listing the registries, loading modules and
// scripts, switches, and quit. Commands that need the database facade answer
// -1 while not connected.
#include "host/BuiltinCommands.h"

#include "host/ConsoleArgs.h"
#include "host/DatabaseCommands.h"
#include "host/HostContext.h"
#include "host/HostErrors.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"

#include <QCoreApplication>

#include <link.h>

#include <array>
#include <optional>

using namespace zq::host;
using zq::dyn::Text;

namespace {

void Info(QStringView format, const QString& value)
{
    zq::RootLog().Log(LogLevel::Info, format, value);
}

int CmdTestFunc(const char16_t*) { return 0; }

// Answers 0 in every case; the hooks in the context decide how much of the closing is done
// elsewhere.
int CmdQuit(const char16_t*)
{
    // Shut the connection and the modules down before the program ends.
    HostContext& c = Context();
    // The hook runs in place of ShutdownModules(), not before it, so a hook that is set has to
    // take care of the modules as well.
    if (c.shutdown)
        c.shutdown();
    else
        ShutdownModules();
    // Without a hook the quit is queued, so it runs from the event loop after this command has
    // returned. With no application object there is nothing to post it to.
    if (c.quit)
        c.quit();
    else if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    return 0;
}

int CmdCmdList(const char16_t*)
{
    Reg().commands.List();
    return 0;
}

// Works without a connection too: it then logs the paths and settings, says that there is no
// connection, and still answers 0.
int CmdInfo(const char16_t*)
{
    const HostContext& c = Context();
    Info(u"App INI file: %s", c.iniPath);
    // The line is logged in both states, with an empty path while not connected.
    Info(u"GUI INI file: %s", IsConnected() ? c.guiIniPath : QString());
    Info(u"Profile INI file: %s", c.profilePath);
    Info(u"App main path: %s", c.appDir);
    Info(u"App path: %s", c.appPath);
    Info(u"Temp dir: %s", c.tempDir);
    Info(u"Cache size: %s", QString::number(c.startCache));
    Info(u"Autoexec script: %s", c.autoexecPath);
    Info(u"DB login script: %s", c.dbconnectPath);
    // The lines below describe the connection, so they are left out without one.
    if (!IsConnected()) {
        zq::RootLog().Log(LogLevel::Info, u"Not connected to DB");
        return 0;
    }
    zq::host::LogConnectionInfo();
    Info(u"DB updater: %s", zq::host::UpdaterState());
    return 0;
}

// The script's result becomes the command's own answer.
int CmdLoad(const char16_t* args)
{
    return Reg().commands.RunScript(Text(args));
}

int CmdDload(const char16_t* args)
{
    Reg().modules.Load(Text(args));
    return 0;
}

// With no argument the command reports the state; with a number it sets it. Text that doesn't read
// as a number answers -1 and changes nothing.
int CmdWordWrap(const char16_t* args)
{
    const QString text = Text(args);
    HostContext& c = Context();
    if (!text.isEmpty()) {
        const auto v = ReadConsoleInt(text);
        if (!v)
            return -1;
        // Only values above 0 switch wrapping on, so -1 means off here, while the developer switch
        // takes any nonzero value as on.
        c.wordWrap = *v > 0;
        // The flag is stored even when no hook is there to apply it, so a later report still shows
        // the chosen state.
        if (c.setWordWrap)
            c.setWordWrap(c.wordWrap);
        return 0;
    }
    Info(u"wordwrap %s", OnOff(c.wordWrap));
    return 0;
}

// Same pattern as wordwrap, but the flag lives only in the context and no hook is told of the
// change.
int CmdDeveloper(const char16_t* args)
{
    const QString text = Text(args);
    HostContext& c = Context();
    if (!text.isEmpty()) {
        const auto v = ReadConsoleInt(text);
        if (!v)
            return -1;
        c.developer = *v != 0;
        return 0;
    }
    Info(u"developer %s", OnOff(c.developer));
    return 0;
}

int CmdModList(const char16_t*)
{
    // Passed through the untyped data pointer of dl_iterate_phdr, as a lambda with captures can't
    // become the C callback.
    struct Collect {
        int count = 0;
    } collect;
    // The callback runs once for each loaded object, before dl_iterate_phdr returns, so handing it
    // a local is fine.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) -> int {
            auto* c = static_cast<Collect*>(data);
            // A nonzero result ends the walk, so at most 1024 names are logged.
            if (c->count >= 1024)
                return 1;
            ++c->count;
            // The main program is listed with an empty name; its own file path is shown instead.
            QString name = info->dlpi_name && *info->dlpi_name ? QString::fromLocal8Bit(info->dlpi_name)
                                                               : QCoreApplication::applicationFilePath();
            zq::RootLog().Log(LogLevel::Info, u"%s", name.left(260));
            return 0;
        },
        &collect);
    return 0;
}

int CmdClr(const char16_t*)
{
    // The hook is optional; without one the command does nothing and still answers 0.
    if (Context().clearConsole)
        Context().clearConsole();
    return 0;
}

int CmdDList(const char16_t*)
{
    Reg().modules.List();
    return 0;
}

int CmdFList(const char16_t*)
{
    Reg().functions.Info();
    return 0;
}

int CmdVList(const char16_t*)
{
    Reg().views.Info();
    return 0;
}

int CmdOList(const char16_t*)
{
    Reg().options.Info();
    return 0;
}

int CmdPPList(const char16_t*)
{
    Reg().preferences.Info();
    return 0;
}

// A number sets the trace mode, and no argument dumps the trace. Unreadable text answers -1 and
// leaves the mode alone.
int CmdDebug(const char16_t* args)
{
    const QString text = Text(args);
    if (!text.isEmpty()) {
        const auto v = ReadConsoleInt(text);
        if (!v)
            return -1;
        Reg().trace.SetMode(*v);
        return 0;
    }
    Reg().trace.Dump();
    return 0;
}

// A constant form of a command, turned into an s_DynCmd by BuiltinCommandTable().
struct Row {
    const char16_t* name;
    const char16_t* description;
    DynCmdHandler handler;
};

// Handlers from zq::host are mixed with the local ones; a new command needs a row here to get into
// the table.
constexpr Row Rows[] = {
    {u"testfunc", u"For debug only", CmdTestFunc},
    {u"quit", u"Close application", CmdQuit},
    {u"dbusage", u"Table usage", zq::host::CmdDbUsage},
    {u"dbrefresh", u"Database cache refresh", zq::host::CmdDbRefresh},
    {u"cmdlist", u"Command list", CmdCmdList},
    {u"info", u"Application info", CmdInfo},
    {u"dblog", u"Log DB commands", zq::host::CmdDbLog},
    {u"load", u"Load commands from file", CmdLoad},
    {u"ropen", u"Edit record", zq::host::CmdROpen},
    {u"dload", u"load ZQ module", CmdDload},
    {u"wordwrap", u"Wrap status window text", CmdWordWrap},
    {u"developer", u"developer mode", CmdDeveloper},
    {u"modlist", u"list loaded modules", CmdModList},
    {u"vopen", u"open window", zq::host::CmdVOpen},
    {u"clr", u"Clear log", CmdClr},
    {u"dlist", u"list loaded ZQ modules", CmdDList},
    {u"flist", u"list loaded functions", CmdFList},
    {u"vlist", u"list loaded views", CmdVList},
    {u"olist", u"list loaded options", CmdOList},
    {u"pplist", u"list loaded property pages", CmdPPList},
    {u"uplist", u"list loaded user permissions", zq::host::CmdUPList},
    {u"debug", u"set debug mode", CmdDebug},
};

// Names must match those in Rows, as nothing here checks them. Five rows have no request: dbusage,
// dbrefresh, dblog, ropen and vopen.
constexpr const char16_t* StartupNames[] = {
    u"load", u"dload", u"modlist", u"developer", u"wordwrap", u"info", u"cmdlist", u"quit", u"testfunc",
    u"clr", u"dlist", u"flist", u"vlist", u"olist", u"pplist", u"uplist", u"debug",
};

} // namespace

namespace zq::host {

// Built once, on the first call, and kept in static storage, so the span stays valid afterwards.
std::span<const s_DynCmd> BuiltinCommandTable()
{
    static const auto table = [] {
        // One element more than the rows stays zeroed at the end, and the span counts it: 22 rows
        // give 23 entries.
        std::array<s_DynCmd, std::size(Rows) + 1> t {};
        for (std::size_t i = 0; i < std::size(Rows); ++i)
            t[i] = MakeCommand(Rows[i].name, Rows[i].description, Rows[i].handler);
        return t;
    }();
    return table;
}

// Same scheme as the command table: 17 names give 18 entries, the last one zeroed. Each request
// carries only a name, not the handler.
std::span<const s_DynMessage> StartupCommandRequests()
{
    static const auto table = [] {
        std::array<s_DynMessage, std::size(StartupNames) + 1> t {};
        for (std::size_t i = 0; i < std::size(StartupNames); ++i)
            t[i] = zq::dyn::NameRequest(DYNMSG_COMMAND, StartupNames[i]);
        return t;
    }();
    return table;
}

} // namespace zq::host
