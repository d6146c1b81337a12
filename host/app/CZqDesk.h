// CZqDesk: the application object of zqDesk. It owns the main frame, the
// console window, the current profile, the database facade and the watchdog
// while connected; it starts the program, connects (login, scripts, modules,
// connection, caches, watchdog, menus) and takes all of it down again.
#pragma once

#include "host/app/CommandLine.h"
#include "host/app/Profile.h"

#include "facade/CRegistrationWatcher.h"
#include "facade/RecordChangedEvent.h"
#include "platform/qtlayer/ImageList.h"
#include "core/SelectRow.h"

#include <QList>
#include <QPointer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CDBThread;
class CDynDatabase;
class CSignalWatcher;
class CToolFrameBkg;
namespace zq::win {
class CmdTarget;
}
namespace zq::frames {
class SqlFrameData;
}
class CHelpWindow;
class CLoginDlg;
class CMainFrame;
class ConsoleDialog;
struct s_LogEntry;
namespace zq::win {
class CmdTarget;
}

class CZqDesk : public QObject
{
    Q_OBJECT
public:
    // Plays the login dialog's part: QDialog::Accepted once it loaded a
    // profile, else Rejected. Default: the dialog, or the unattended login.
    using LoginRunner = std::function<int(CLoginDlg& dialog)>;

    CZqDesk();
    ~CZqDesk() override;

    // Start-up up to the connect; FALSE ends the program (after a message).
    // `appDir` is the program directory (the executable's by default).
    bool InitInstance(const QStringList& arguments, const QString& appDir = QString());

    void OnConnect();
    bool Connect();
    void StartDBIfNotRunning();
    // Runs a start-up script as `load` does; unattended, one that cannot be
    // run at all fails the connect.
    void RunStartScript(const QString& path);
    bool LoadIconResources();
    void FreeIconResources();
    void OnDisconnect();
    // TRUE when the program is to end (the question was answered OK and
    // every window closed).
    bool ExitApplication();
    void Shutdown();

    int ShowConsole(int show);
    void ChangeActualLanguage();
    // The desktop's language, when the database has it active, becomes the
    // actual language; FALSE when none fits.
    bool TakeDesktopLanguage();
    void SetActualLanguage();
    void UpdateLanguageButtons();
    bool OnCommand(int id);
    bool CommandState(int id, bool& enabled, bool& checked);
    void OnAbout();
    void OnProfileEditor();
    void OnHelp();
    // Thread message 2015: "CLIP" in status pane 3 for a second.
    void OnShowClip();
    // The help file in the program's own window.
    void ShowHelpHere(const QString& path);
    // SIGTERM or SIGINT: open dialogs end, then the program shuts down in
    // order (after a connect that is under way) and ends with exit code 0.
    void OnTerminateSignal(int signalNumber);

    bool IsConnected() const;
    bool IsConnecting() const { return m_connecting; }
    std::int64_t ActualLanguage() const { return m_actualLanguage; }
    const s_Profile& CurrentProfile() const { return m_profile; }
    CMainFrame* MainFrame() const { return m_frame.get(); }
    ConsoleDialog* Console() const { return m_console.get(); }
    CDynDatabase* Database() const { return m_db.get(); }
    CDBThread* Watchdog() const { return m_thread.get(); }
    bool ConsoleFlag() const { return m_consoleFlag; }
    const zq::app::CommandLine& Arguments() const { return m_args; }

    void SetLoginRunner(LoginRunner runner) { m_loginRunner = std::move(runner); }
    // Plays the language selection's part: TRUE with the chosen row ticked.
    using LanguageChooser = std::function<bool(QList<s_SelectRow>& rows)>;
    void SetLanguageChooser(LanguageChooser chooser) { m_languageChooser = std::move(chooser); }
    // Unattended runs: the exit code when the program ends by itself.
    int ExitCode() const { return m_exitCode; }

    static int ConsoleLogSink(const s_LogEntry* entry);

protected:
    // F8 shows the console in every window; the key goes on (a record
    // window has a command of its own on it).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the program is not at rest: `again` runs once it is.
    bool PostponedUntilRest(std::function<void()> again);
    int RunLogin(CLoginDlg& dialog);
    int UnattendedLogin(CLoginDlg& dialog);
    void InstallHooks();
    void InstallViews();
    void ConnectViews();
    void DisconnectViews();
    void SetIconOptions();
    void RequestQuit(int code);
    void OpenLogFile();
    void FinishOnSignal();
    bool OnKey(QObject* watched, QEvent* event);

    std::unique_ptr<CMainFrame> m_frame;
    QPointer<CHelpWindow> m_helpWindow;
    std::unique_ptr<ConsoleDialog> m_console;
    s_Profile m_profile;
    zq::app::CommandLine m_args;
    std::unique_ptr<CDynDatabase> m_db;
    std::unique_ptr<CDBThread> m_thread;
    zq::facade::RecordChangeNotifier m_notifier;
    CRegistrationWatcher m_watcher {&m_notifier};
    bool m_notifierAttached = false;
    std::unique_ptr<zq::frames::SqlFrameData> m_frameData;
    QPointer<CToolFrameBkg> m_toolFrame;
    std::unique_ptr<zq::win::ImageList> m_small;
    std::unique_ptr<zq::win::ImageList> m_large;
    std::unique_ptr<zq::win::ImageList> m_grid;
    std::int64_t m_actualLanguage = 0;
    bool m_consoleFlag = false;
    bool m_connecting = false;
    bool m_quitPending = false;
    bool m_unattended = false;
    int m_exitCode = 0;
    LoginRunner m_loginRunner;
    LanguageChooser m_languageChooser;
    bool m_terminating = false;
    CSignalWatcher* m_signals = nullptr;
    std::unique_ptr<zq::win::CmdTarget> m_appTarget;
    std::unique_ptr<QObject> m_keyFilter;
    int m_threadMessages = 0;  // the handle of the thread-message handler
};
