// The host's process-wide state: its paths and switches, the hooks the program
// and the user-interface layer fill in, and the one instance of each registry.
#pragma once

#include "host/CDynCmd.h"
#include "host/CDynFunctions.h"
#include "host/CDynModules.h"
#include "host/CDynOptions.h"
#include "host/CDynPreferences.h"
#include "host/CDynTranslators.h"
#include "host/CDynUserJobUI.h"
#include "host/CDynView.h"
#include "host/CZQProcessManager.h"
#include "host/CZQUserJobManager.h"

#include "core/CDebugTrace.h"

#include <functional>

class CDBThread;

namespace zq::host {

struct HostContext {
    // Paths (appDir ends with '/'); guiIniPath is empty while not connected.
    QString appDir;
    QString appPath;
    QString iniPath;
    QString guiIniPath;
    QString profilePath;
    QString settingsDir;  // the logged-in profile's APPINI directory
    QString tempDir;
    QString autoexecPath;
    QString dbconnectPath;
    int startCache = 0;
    int ddrid = 0;
    int ddridinfo = 0;
    std::intptr_t imageSmall = 0;
    std::intptr_t imageLarge = 0;
    std::intptr_t imageGrid = 0;

    bool developer = false;
    bool wordWrap = false;

    // The database facade (null while disconnected) and whether its main
    // connection is open.
    CDynDatabase* database = nullptr;
    std::function<bool()> isConnected;
    // The watchdog thread while it runs (null otherwise), and the current
    // profile's connection settings by key (DBUSR, DBPWD, DBOTHER) for the
    // database users' administration; never logged.
    CDBThread* watchdog = nullptr;
    std::function<QString(const QString& key)> profileSetting;

    // Filled by the program: the console, the end of the message loop, the
    // full disconnect sequence (defaults: ShutdownModules, then quitting the
    // application's event loop).
    std::function<void()> clearConsole;
    std::function<void(bool)> setWordWrap;
    std::function<void()> shutdown;
    std::function<void()> quit;
    // The application's main window (the most recently activated top-level
    // frame: the main frame or a record window) and the main frame itself,
    // whose MDI area holds the views.
    std::function<QWidget*()> mainWindow;
    std::function<QWidget*()> mainFrame;
    // A record window joins the top-level frames.
    std::function<void(QWidget*)> addTopFrame;

    // Filled by the program for the services of the application object
    // (slots 62, 64, 65, 69, 71, 100) and the General preference page.
    std::function<std::int64_t()> actualLanguage;
    std::function<int(int)> showConsole;
    std::function<void()> updateLanguageBar;
    std::function<void(QWidget*)> addFreeWindow;
    std::function<QWidget*(QWidget*)> setModalWindow;
    std::function<void(s_Profile*)> copyProfile;
    std::function<QWidget*()> createGeneralPage;
};

struct Registries {
    CDynModules modules;
    CDynCmd commands;
    CDynOptions options;
    CDynView views;
    CDynFunctions functions {views};
    CDynPreferences preferences;
    CZQProcessManager processes;
    CZQUserJobManager userJobs;
    CDynUserJobUI userJobUI {userJobs, processes, functions};
    CDynTranslators translators;
    CDebugTrace trace;
};

HostContext& Context();
Registries& Reg();
bool IsConnected();

// The one services table, filled on first use (InitDynServices) and wired to
// the module registry.
s_DynServices* Services();

// The host's own answer to a request, given before any module's.
void OnDynMessage(const s_DynMessage* message);
// Asks for the 17 built-in console commands (through slot 102).
void RequestBuiltinCommands();
// Empties every registry; module-owned objects (pages, translators) are
// deleted here, while their libraries are still loaded.
void ClearRegistries();
// The module part of a disconnect: phases 4 and 2 to every module, registries
// emptied, `beforeUnload` (objects made by module code, such as the facade
// with its module tables, go there), libraries unloaded, the built-in
// commands registered again.
void ShutdownModules(const std::function<void()>& beforeUnload = {});

// True when `window` is a widget that exists now (a slot may be handed the
// pointer of a window that was closed and deleted). Null is not a window.
bool IsLiveWindow(const QWidget* window);

// Slot 74: a name without ':' that does not begin with '/' or two backslashes
// is put behind the program's (appDir) or the profile's settings directory.
QString MakeAbsolutePath(const QString& path, bool appDir);

} // namespace zq::host
