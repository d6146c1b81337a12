// The host's state, the registries and the module part of the disconnect.
#include "host/HostContext.h"

#include "host/DatabaseCommands.h"

#include "catalogue/CZQDynDBUserManager.h"

#include "core/CAppLog.h"

#include <QApplication>
#include <QCoreApplication>

namespace zq::host {

HostContext& Context()
{
    static HostContext context;
    return context;
}

Registries& Reg()
{
    static Registries registries;
    return registries;
}

bool IsConnected()
{
    const HostContext& c = Context();
    return c.isConnected ? c.isConnected() : false;
}

bool IsLiveWindow(const QWidget* window)
{
    return window && qApp && QApplication::allWidgets().contains(const_cast<QWidget*>(window));
}

QString MakeAbsolutePath(const QString& path, bool appDir)
{
    if (path.contains(u':') || path.startsWith(u'/') || path.startsWith(u"\\\\"))
        return path;
    QString dir = appDir ? Context().appDir : Context().settingsDir;
    if (dir.isEmpty() && appDir && QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    return dir + path;
}

void ClearRegistries()
{
    Registries& r = Reg();
    r.commands.RemoveAll();
    r.functions.RemoveAll();
    r.views.RemoveAll();
    r.options.RemoveAll();
    r.preferences.RemoveAll();
    r.translators.RemoveAll();
    // The process objects belong to the modules: forget them before they go.
    r.processes.RemoveAll();
    DbUsers().Clear();
}

void ShutdownModules(const std::function<void()>& beforeUnload)
{
    Registries& r = Reg();
    r.modules.SignalAll(DYNPHASE_DISCONNECT, false);
    r.modules.SignalAll(DYNPHASE_UNLOAD, false);
    ClearRegistries();
    if (beforeUnload)
        beforeUnload();
    r.modules.UnloadAll();
    r.userJobs.Clear();
    // Only the host's own answer: no module is loaded now.
    RequestBuiltinCommands();
}

} // namespace zq::host
