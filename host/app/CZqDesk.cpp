// The application object: start-up, connect, disconnect and shut-down.
#include "host/app/CZqDesk.h"

#include "host/app/AppPalette.h"
#include "host/app/CAboutDlg.h"
#include "host/app/CHelpWindow.h"
#include "host/app/CLoginDlg.h"
#include "host/app/CMainFrame.h"
#include "host/app/CProfileEditorDlg.h"
#include "host/app/CTopFrameList.h"
#include "host/app/CZQOptionsGeneralPage.h"
#include "host/app/CommandIds.h"
#include "host/app/ConsoleDialog.h"
#include "host/app/DesktopLanguage.h"
#include "host/app/ExceptionReport.h"
#include "host/app/ProgramIcon.h"
#include "host/app/SignalWatcher.h"
#include "host/app/ViewTabbing.h"
#include "host/BuiltinCommands.h"
#include "host/HostContext.h"
#include "host/views/CRecordNotifier.h"
#include "host/views/CToolWindow.h"
#include "host/views/ViewSlots.h"
#include "host/views/ViewsSupport.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/CIniFile.h"
#include "core/CZQException.h"
#include "core/FileUtil.h"
#include "core/MainThread.h"
#include "core/CurrentException.h"
#include "core/db/CDBException.h"
#include "core/db/DatabaseShut.h"
#include "facade/CDBThread.h"
#include "facade/CDynDatabase.h"
#include "facade/LoginAccess.h"
#include "facade/SchemaLevel.h"
#include "facade/WholeDatabase.h"
#include "platform/fbcreate/WholeDatabase.h"
#include "platform/qtlayer/AtRest.h"
#include "platform/qtlayer/ClipFormats.h"
#include "platform/qtlayer/CommandRouting.h"
#include "platform/qtlayer/DoubleClickGuard.h"
#include "platform/qtlayer/ExceptionGuard.h"
#include "platform/qtlayer/PasteGuard.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/CColorStatusBar.h"
#include "ui/CSelectRow2Dlg.h"
#include "ui/TitleRoom.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/CSplitFrame.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/FrameServices.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QShortcut>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>

#include <thread>

using namespace zq::app::cmd;

namespace {

CZqDesk* g_app = nullptr;
std::unique_ptr<QFile> g_logFile;

void Info(QStringView text) { zq::RootLog().Log(LogLevel::Info, u"%s", text.toString()); }

// The text of an option, empty when nobody declared it.
QString OptionText(const QString& name)
{
    const auto& options = zq::host::Reg().options;
    return options.Find(name) < 0 ? QString() : CDynOptions::ValueText(options.Get(name));
}

QString WithSlash(QString path)
{
    SetTrailingBackslash(path, true);
    return path;
}

// The option naming the language of a language button ("deflang1" to "deflang3").
QString LanguageButtonOption(int commandID)
{
    return QStringLiteral("deflang%1").arg(commandID - Language1 + 1);
}

// A strip of icons from the program directory; null (logged) when it cannot be read.
std::unique_ptr<zq::win::ImageList> LoadIconStrip(const QString& file, int size, const QString& kind)
{
    auto list = std::make_unique<zq::win::ImageList>();
    const QString path = zq::host::Context().appDir + file;
    if (list->loadStrip(path, size, zq::win::rgb(255, 0, 150)) < 0) {
        zq::RootLog().LogSource(QStringLiteral("CZqDesk::LoadIconResources"), LogLevel::Error,
                                u"Cannot load bitmap '%s' (%s icons)", path, kind);
        return nullptr;
    }
    return list;
}

// The password file of an unattended login: it must be a regular file that
// only its owner can read; the first line is the password.
bool ReadPasswordFile(const QString& path, QString& password, QString& problem)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = QStringLiteral("Password file '%1' does not exist").arg(path);
        return false;
    }
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        problem = QStringLiteral("Password file '%1' must be readable by its owner only (chmod 600)").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("Password file '%1' cannot be read").arg(path);
        return false;
    }
    QString text = QString::fromUtf8(file.readAll());
    const qsizetype end = text.indexOf(u'\n');
    if (end >= 0)
        text.truncate(end);
    if (text.endsWith(u'\r'))
        text.chop(1);
    password = text;
    return true;
}

// The application's stage of every command route (after view and frame).
class AppCommands : public zq::win::CmdTarget
{
public:
    explicit AppCommands(CZqDesk& desk) : m_desk(desk) {}
    bool onCommand(zq::win::UINT id) override { return m_desk.OnCommand(static_cast<int>(id)); }
    bool onCommandState(zq::win::UINT id, zq::win::CmdState& state) override
    {
        bool enabled = false;
        bool checked = false;
        if (!m_desk.CommandState(static_cast<int>(id), enabled, checked))
            return false;
        state = zq::win::CmdState {enabled, checked};
        return true;
    }

private:
    CZqDesk& m_desk;
};

// Hands the keys of every window to the application first (Tab between views).
class KeyFilter : public QObject
{
public:
    explicit KeyFilter(std::function<bool(QObject*, QEvent*)> handler) : m_handler(std::move(handler)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return event->type() == QEvent::KeyPress && m_handler(watched, event);
    }

private:
    std::function<bool(QObject*, QEvent*)> m_handler;
};

// Whether some stage of the target window's route handles a command (for
// the items of plain functions in the dynamic menus).
bool RouteCommandState(QWidget* target, int id, bool& enabled)
{
    zq::win::CmdState state;
    bool owned = true;
    if (auto* frame = qobject_cast<CMainFrame*>(target))
        state = frame->CommandState(id);
    else if (auto* record = qobject_cast<CRecordSplitFrame*>(target))
        state = record->CommandState(static_cast<zq::win::UINT>(id));
    else if (auto* split = qobject_cast<CSplitFrame*>(target))
        state = split->CommandState(static_cast<zq::win::UINT>(id));
    else if (auto* cmd = dynamic_cast<zq::win::CmdTarget*>(target))
        owned = zq::win::targetState(*cmd, static_cast<zq::win::UINT>(id), state);
    else
        owned = false;
    enabled = owned && state.enabled;
    return owned;
}

// The window whose views Tab walks through: the current MDI child of the
// main frame, or the main window when that is another frame (a record window).
QWidget* TabFrame(CMainFrame* frame)
{
    QWidget* main = zq::app::TopFrames().MainWindow();
    if (main && main != frame)
        return main;
    return frame ? frame->ActiveChild() : nullptr;
}

} // namespace

CZqDesk::CZqDesk()
{
    g_app = this;
}

CZqDesk::~CZqDesk()
{
    if (m_db || m_thread)
        Shutdown();
    auto& c = zq::host::Context();
    if (m_keyFilter)
        qApp->removeEventFilter(m_keyFilter.get());
    if (m_threadMessages)
        zq::win::removeUiThreadMsgHandler(m_threadMessages);
    zq::win::CommandRouter::setApplicationTarget(nullptr);
    zq::win::setExceptionReporter({});
    zq::win::setExceptionLogger({});
    zq::host::Reg().functions.SetCommandStateQuery({});
    c.mainFrame = nullptr;
    c.addTopFrame = nullptr;
    c.isConnected = nullptr;
    c.shutdown = nullptr;
    c.quit = nullptr;
    c.clearConsole = nullptr;
    c.setWordWrap = nullptr;
    c.mainWindow = nullptr;
    c.actualLanguage = nullptr;
    c.showConsole = nullptr;
    c.updateLanguageBar = nullptr;
    c.addFreeWindow = nullptr;
    c.setModalWindow = nullptr;
    c.copyProfile = nullptr;
    c.createGeneralPage = nullptr;
    c.profileSetting = nullptr;
    c.watchdog = nullptr;
    zq::host::views::SetActualLanguageHook({});
    if (qApp)
        qApp->removeEventFilter(this);
    zq::RootLog().SetOutput(nullptr, nullptr, CAppLog::DefaultCapacity);
    m_console.reset();
    m_frame.reset();
    g_logFile.reset();
    if (g_app == this)
        g_app = nullptr;
}

bool CZqDesk::eventFilter(QObject* watched, QEvent* event)
{
    // Every key press is offered as a shortcut first, once: F8 is seen there.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == Qt::Key_F8 && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat())
            ShowConsole(1);
    }
    // Every window's title fits its title bar: a dialog that its content
    // would keep narrow widens for a long title, also when it changes. A
    // record window opens as wide as its title needs and keeps the size it
    // has when the title changes (a saved name).
    const bool titleChanged = event->type() == QEvent::WindowTitleChange && !qobject_cast<CRecordSplitFrame*>(watched);
    if (event->type() == QEvent::Show || titleChanged) {
        auto* window = qobject_cast<QWidget*>(watched);
        if (window && window->isWindow() && window != m_frame.get()
            && (window->windowType() == Qt::Dialog || window->windowType() == Qt::Window))
            zq::ui::FitTitle(window);
    }
    return QObject::eventFilter(watched, event);
}

bool CZqDesk::IsConnected() const
{
    return m_db && m_db->m_database.IsOpen();
}

int CZqDesk::ConsoleLogSink(const s_LogEntry* entry)
{
    if (!zq::IsMainThread())
        return 0;  // kept until the next flush on the main thread
    CZqDesk* app = g_app;
    // The console shows sources in developer mode; the log file always does.
    const auto lineOf = [entry](bool withSource) {
        if (entry->level == LogLevel::Plain)
            return entry->text;
        QString line = entry->time.Format(0) + QStringLiteral(": ");
        if (withSource)
            line += entry->source + QStringLiteral(": ");
        return line + entry->text + QStringLiteral("\r\n");
    };
    if (app && app->m_consoleFlag && app->m_console)
        app->m_console->AppendText(lineOf(zq::host::Context().developer));
    if (g_logFile) {
        QString fileLine = lineOf(!entry->source.isEmpty());
        fileLine.remove(u'\r');
        g_logFile->write(fileLine.toUtf8());
        g_logFile->flush();
    }
    return 1;
}

void CZqDesk::OpenLogFile()
{
    const QString path = qEnvironmentVariable("ZQDESK_LOG");
    if (path.isEmpty())
        return;
    g_logFile = std::make_unique<QFile>(path);
    if (!g_logFile->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        g_logFile.reset();
}

void CZqDesk::InstallHooks()
{
    auto& c = zq::host::Context();
    c.isConnected = [this] { return IsConnected(); };
    c.database = nullptr;
    // `quit` inside a script that the connect runs waits until the connect is done.
    c.shutdown = [this] {
        if (m_connecting)
            m_quitPending = true;
        else if (!PostponedUntilRest([this] { Shutdown(); }))
            Shutdown();
    };
    c.quit = [this] { RequestQuit(0); };
    c.clearConsole = [this] { m_console->Clear(); };
    c.setWordWrap = [this](bool on) { m_console->WordWrap(&on); };
    c.mainWindow = [] { return zq::app::TopFrames().MainWindow(); };
    c.mainFrame = [this]() -> QWidget* { return m_frame.get(); };
    c.addTopFrame = [](QWidget* w) { zq::app::TopFrames().Add(w); };
    c.actualLanguage = [this] { return m_actualLanguage; };
    c.showConsole = [this](int show) { return ShowConsole(show); };
    c.updateLanguageBar = [this] { UpdateLanguageButtons(); };
    c.addFreeWindow = [](QWidget* w) { zq::app::TopFrames().AddFreeWindow(w); };
    c.setModalWindow = [](QWidget* w) { return zq::app::TopFrames().SetModalWindow(w); };
    c.copyProfile = [this](s_Profile* out) {
        *out = m_profile;
        out->password.clear();
    };
    c.createGeneralPage = []() -> QWidget* { return new CZQOptionsGeneralPage; };
    c.profileSetting = [this](const QString& key) {
        if (key == QLatin1String("DBUSR"))
            return m_profile.user;
        if (key == QLatin1String("DBPWD"))
            return m_profile.dbPassword;
        if (key == QLatin1String("DBOTHER"))
            return m_profile.other;
        if (key == QLatin1String("DBFILE"))
            return m_profile.file;
        return QString();
    };
}

// The views layer: its slots in the services table before any module sees
// the table, the frames' services and tool panes, the language hook.
void CZqDesk::InstallViews()
{
    s_DynServices* services = zq::host::Services();
    zq::host::views::InstallViewSlots(services);
    zq::frames::SetServices(services);
    CSplitFrame::SetToolPaneClasses([](QWidget* parent) -> QWidget* { return new CToolView(parent); },
                                    [](QWidget* parent) -> QWidget* { return new CToolViewExt(parent); });
    zq::host::views::SetActualLanguageHook([this](std::int64_t language) {
        m_actualLanguage = language;
        SetActualLanguage();
    });
}

// After the connection opened: the views read records through it and the
// watchdog's change notices reach the views' notifier.
void CZqDesk::ConnectViews()
{
    // Records are read through the facade: its caches, titles and texts.
    m_frameData = std::make_unique<zq::frames::SqlFrameData>(&m_db->m_database, m_db.get());
    // Record owners are database numbers (DBID), not ABASE rows.
    m_frameData->SetThisDatabase(m_db->m_DBID);
    m_frameData->SetCurrentUser(m_db->GetCurrentUserID());
    zq::frames::SetFrameData(m_frameData.get());
    zq::host::views::ConnectViews(m_db.get());
    if (!m_notifierAttached) {
        zq::host::views::Notifier().Attach(&m_notifier);
        m_notifierAttached = true;
    }
}

void CZqDesk::DisconnectViews()
{
    // Windows left open (a `quit` from a script, the program object going)
    // must not outlive the code of their views.
    if (m_frame)
        m_frame->DestroyAllWindows();
    if (m_toolFrame) {
        m_toolFrame->Destroy();
        m_toolFrame = nullptr;
    }
    zq::host::views::DisconnectViews();
    zq::frames::SetFrameData(nullptr);
    m_frameData.reset();
}

void CZqDesk::RequestQuit(int code)
{
    m_exitCode = code;
    if (m_connecting) {
        m_quitPending = true;
        return;
    }
    QMetaObject::invokeMethod(qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

bool CZqDesk::InitInstance(const QStringList& arguments, const QString& appDir)
{
    auto& c = zq::host::Context();
    c.appPath = QApplication::applicationFilePath();
    c.appDir = WithSlash(appDir.isEmpty() ? QApplication::applicationDirPath() : appDir);
    c.profilePath = c.appDir + QStringLiteral("zqProfile.ini");
    c.autoexecPath = c.appDir + QStringLiteral("autoexec.cmd");
    c.dbconnectPath = c.appDir + QStringLiteral("dbconnect.cmd");
    c.iniPath = c.appDir + QStringLiteral("zqDesk.ini");
    QApplication::setApplicationName(QStringLiteral("zqDesk"));
    QApplication::setWindowIcon(zq::app::ProgramIcon());
    zq::InstallAnswerFromEnvironment();
    // What a command, a message or an event handler throws is reported here;
    // it never reaches Qt's event loop.
    zq::win::setExceptionReporter(&zq::app::ReportException);
    zq::win::setExceptionLogger(&zq::app::LogException);
    m_appTarget = std::make_unique<AppCommands>(*this);
    zq::win::CommandRouter::setApplicationTarget(m_appTarget.get());
    zq::host::Reg().functions.SetCommandStateQuery(&RouteCommandState);
    m_signals = new CSignalWatcher(this);
    connect(m_signals, &CSignalWatcher::terminateRequested, this, &CZqDesk::OnTerminateSignal);
    zq::app::InstallReadablePalette();
    zq::win::GuardPaste(*qApp);
    zq::win::GuardDoubleClicks(*qApp);
    m_keyFilter = std::make_unique<KeyFilter>([this](QObject* watched, QEvent* event) { return OnKey(watched, event); });
    qApp->installEventFilter(m_keyFilter.get());
    m_threadMessages = zq::win::addUiThreadMsgHandler([this](zq::win::UINT msg, zq::win::WPARAM, zq::win::LPARAM) {
        if (msg != zq::win::WM_SHOW_CLIP)
            return false;
        OnShowClip();
        return true;
    });
    m_unattended = !qEnvironmentVariable("ZQDESK_PASSWORD_FILE").isEmpty();
    OpenLogFile();
    InstallHooks();

    m_frame = std::make_unique<CMainFrame>();
    m_frame->SetCommandHandler([this](int id) { return OnCommand(id); });
    m_frame->SetStateQuery([this](int id, bool& enabled, bool& checked) { return CommandState(id, enabled, checked); });
    m_frame->SetCloseHandler([this] {
        if (!ExitApplication())
            return false;
        RequestQuit(m_exitCode);
        return true;
    });
    // F1 and F8 work in every window of the program.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), m_frame.get());
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, [this] { OnHelp(); });
    qApp->installEventFilter(this);
    m_frame->resize(1100, 720);
    m_frame->ResetGUI();
    m_frame->showMaximized();

    if (!zq::app::ReadCommandLine(arguments, m_args)) {
        AppMessageBox(QStringLiteral("Command-line error"));
        m_exitCode = 1;
        // The log file gets what was kept so far.
        zq::RootLog().SetOutput(nullptr, &CZqDesk::ConsoleLogSink, CAppLog::DefaultCapacity);
        zq::RootLog().Flush();
        return false;
    }
    if (!m_args.profilePath.isEmpty())
        c.profilePath = m_args.profilePath;
    if (!m_args.autoexec.isEmpty())
        c.autoexecPath = m_args.autoexec;
    if (!m_args.dbconnect.isEmpty())
        c.dbconnectPath = m_args.dbconnect;
    c.startCache = m_args.startCache;
    m_consoleFlag = m_args.console;
    m_profile.name = m_args.profileName;

    m_console = std::make_unique<ConsoleDialog>();
    zq::app::TopFrames().AddFreeWindow(m_console.get());
    ShowConsole(1);
    zq::RootLog().SetOutput(nullptr, &CZqDesk::ConsoleLogSink, CAppLog::DefaultCapacity);

    CVersionInfo version;
    version.Open(c.appPath);
    zq::RootLog().Log(LogLevel::Info, u"%s, Version %s  %s", version.GetValue(QStringLiteral("FileDescription")),
                      version.GetValue(QStringLiteral("ProductVersion")), version.GetValue(QStringLiteral("LegalCopyright")));

    InstallViews();
    zq::host::RequestBuiltinCommands();
    QTimer::singleShot(0, this, [this] { OnConnect(); });
    return true;
}

int CZqDesk::ShowConsole(int show)
{
    if (!m_consoleFlag || !m_console)
        return 0;
    if (!show) {
        m_console->hide();
        return 1;
    }
    m_console->show();
    m_console->raise();
    m_console->repaint();
    m_console->CommandLine()->setFocus();
    return 1;
}

int CZqDesk::UnattendedLogin(CLoginDlg& dialog)
{
    QString password;
    QString problem;
    if (!ReadPasswordFile(qEnvironmentVariable("ZQDESK_PASSWORD_FILE"), password, problem)) {
        AppMessageBox(problem);
        return QDialog::Rejected;
    }
    dialog.Prepare();
    if (!m_args.profileName.isEmpty()) {
        const int at = dialog.ProfileList()->findText(m_args.profileName, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at < 0) {
            AppMessageBox(QStringLiteral("Profile \"%1\", load failed from %2").arg(m_args.profileName, zq::host::Context().profilePath));
            return QDialog::Rejected;
        }
        dialog.ProfileList()->setCurrentIndex(at);
    }
    dialog.PasswordEdit()->setText(password);
    return dialog.TryLogin() ? QDialog::Accepted : QDialog::Rejected;
}

int CZqDesk::RunLogin(CLoginDlg& dialog)
{
    if (m_loginRunner)
        return m_loginRunner(dialog);
    if (m_unattended)
        return UnattendedLogin(dialog);
    return dialog.exec();
}

void CZqDesk::OnConnect()
{
    if (IsConnected() || m_connecting || m_terminating)
        return;
    const QString profileFile = zq::host::Context().profilePath;
    if (!QFileInfo::exists(profileFile))
        AppMessageBox(QStringLiteral("Profile file '%1' does not exist").arg(profileFile));
    // A FIFO, a device or a file of junk: no login can come from it.
    if (const QString problem = zq::profile::CheckFile(profileFile); !problem.isEmpty()) {
        AppMessageBox(problem);
        if (m_unattended && !m_loginRunner)
            RequestQuit(2);
        return;
    }
    // One dialog for the rounds of this connect: after a failed connect it
    // comes back with the password typed. It goes when the connect ends, and
    // the password and the loaded profile with it: the next connect asks again.
    const auto login = std::make_unique<CLoginDlg>(m_frame.get());
    login->SetProfileFile(profileFile);
    for (;;) {
        if (RunLogin(*login) != QDialog::Accepted) {
            if (m_terminating)
                return;  // the signal's shutdown follows
            // Unattended, nobody can try again: the program ends.
            if (m_unattended && !m_loginRunner)
                RequestQuit(2);
            return;
        }
        const s_Profile& loaded = login->Profile();
        if (loaded.configDir.isEmpty()) {
            AppMessageBox(QStringLiteral("Profile error: Configuration directory must be set\r\nOpen profile editor and update the profile"));
            if (m_unattended && !m_loginRunner) {
                RequestQuit(2);
                return;
            }
            continue;
        }
        bool failed = false;
        {
            CExtWaitCursor wait;
            m_connecting = true;
            try {
                ShowConsole(1);
                m_profile = loaded;
                m_profile.password.clear();
                Info(u"Login succesfull");
                Connect();
                m_connecting = false;
                ShowConsole(0);
            } catch (const std::exception&) {
                m_connecting = false;
                const QString text = zq::DescribeCurrentException();
                zq::RootLog().Log(LogLevel::Error, u"%s", text.left(1024));
                // The database is let go before the message waits for the
                // user: a database shut to one connection would otherwise
                // stay held by this program meanwhile, the administrator's
                // upgrade refused.
                Shutdown();
                AppMessageBox(text, MB_ICONEXCLAMATION);
                failed = true;
            }
        }
        if (failed) {
            if (m_quitPending || m_unattended) {
                m_quitPending = false;
                RequestQuit(m_unattended ? 3 : m_exitCode);
                return;
            }
            continue;
        }
        if (m_quitPending) {
            m_quitPending = false;
            Shutdown();
            RequestQuit(m_exitCode);
            return;
        }
        // A first login takes the desktop's language when the database has
        // it; otherwise the user is asked which language the texts are shown in.
        if (m_actualLanguage == 0 && !TakeDesktopLanguage())
            ChangeActualLanguage();
        return;
    }
}

bool CZqDesk::Connect()
{
    auto& c = zq::host::Context();
    auto& reg = zq::host::Reg();
    const s_Profile& p = m_profile;

    c.tempDir = WithSlash(p.tempDir);
    reg.options.Set(QStringLiteral("temppath"), c.tempDir);
    c.settingsDir = WithSlash(p.configDir);
    c.guiIniPath = c.settingsDir + QStringLiteral("gui.ini");
    QDir().mkpath(p.configDir);
    reg.options.Set(QStringLiteral("guipath"), c.guiIniPath);

    Info(u"Loading icons");
    if (!LoadIconResources())
        throw CZQException(QStringLiteral("Icons couldn't be loaded"));
    Info(u"Loading fonts");
    c.ddrid = zq::win::ClipFormats::registerFormat(QStringLiteral("ZQRID"));
    c.ddridinfo = zq::win::ClipFormats::registerFormat(QStringLiteral("RIDINFO"));

    m_db = std::make_unique<CDynDatabase>(p.dbType == 1 ? CExtDatabase::SqlAnywhere : CExtDatabase::Firebird);
    c.database = m_db.get();
    m_db->m_updater.AddCache(&m_db->m_stringLocalCache);
    m_db->m_updater.AddCache(&m_watcher);

    {
        // Its dload lines load together, in the order the modules' needs give.
        CDynModules::Batch modules(reg.modules);
        RunStartScript(c.autoexecPath);
        modules.Load();
    }

    if (p.autostart)
        StartDBIfNotRunning();
    // The database as the profile names it: its data source, else its file or server path.
    const QString database = p.sid.isEmpty() ? p.file : p.sid;
    zq::RootLog().Log(LogLevel::Info, u"Connecting to %s@%s", p.user, database);
    const QString connect = p.BuildConnectString();
    const QString profileFile = zq::host::Context().profilePath;
    // A file a creation cut short, or an engine's empty database, is never
    // opened: the user is told what it is and how to start again.
    for (int tries = 1;; ++tries) {
        try {
            m_db->Connect(connect);
            break;
        } catch (const CDBException& e) {
            if (!zq::facade::ConnectMetNoWholeDatabase(e))
                throw;
            // Said so every time: a connect its administrator's forced
            // shutdown ended under way says the same once.
            if (tries == zq::fb::WholenessTries)
                throw CZQException(zq::facade::NoWholeDatabaseText(database, profileFile));
        }
        std::this_thread::sleep_for(zq::fb::WholenessPause);
    }
    zq::facade::RefuseUnlessWhole(m_db->m_database, database, profileFile);
    // A database at another schema step than the program's scripts, or one
    // whose upgrade has not finished, would fail later, in the middle of
    // someone's work: refused here, saying why.
    zq::facade::CheckSchemaLevel(m_db->m_database);
    // SYSDBA or its owner gets into a database shut to one connection, which
    // refuses the program's next ones: refused here as for everyone else.
    zq::db::RefuseDatabaseShutToOne(m_db->m_database);
    // A login the database gives no rights (a profile naming a user it does
    // not know) would fail at its first read with the server's words.
    zq::facade::CheckLoginMayUse(m_db->m_database, database);
    Info(u"Connected to database");
    zq::RootLog().Log(LogLevel::Info, u"DB user is '%s'", m_db->m_database.GetUser());

    Info(u"Starting database cache");
    m_db->m_updater.Init(m_db->m_database);

    Info(u"Initializing modules");
    if (!reg.modules.SignalAll(DYNPHASE_CONNECT, true))
        throw CZQException(QStringLiteral("One of the modules couldn't be initialised"));

    Info(u"Starting database watchdog");
    m_thread = std::make_unique<CDBThread>(m_db.get(), connect);
    if (!m_thread->StartWatching()) {
        m_thread.reset();
        throw CZQException(QStringLiteral("Database watchdog failed"));
    }
    c.watchdog = m_thread.get();
    m_db->InitCache();
    Info(u"Initialising database watchdog");
    ConnectViews();
    // The title names the database the program works on (the data source, or
    // the file or server path): the ABASE row of this database is named
    // "Local database" in every database.
    m_frame->ShowLoggedOn(m_db->m_database.GetUser(), database);

    Info(u"Loading script: dbconnect.cmd");
    RunStartScript(c.dbconnectPath);
    reg.userJobs.Load(c.guiIniPath);
    if (m_thread)
        m_thread->SuspendRefresh(false);

    Info(u"Updating application GUI");
    if (!m_frame->InitGUI())
        throw CZQException(QStringLiteral("GUI initialization failed"));
    m_toolFrame = CToolFrameBkg::Create();

    const QString deflang = OptionText(QStringLiteral("deflang"));
    const std::int64_t language = deflang.isEmpty() ? 0 : m_db->RID2ID(deflang, true);
    if (language != 0) {
        m_actualLanguage = language;
        SetActualLanguage();
    }
    UpdateLanguageButtons();
    return true;
}

void CZqDesk::RunStartScript(const QString& path)
{
    // The same as the line `load <path>`, with the script's own answer.
    zq::RootLog().Log(LogLevel::Info, u"load %s", path);
    const bool ran = zq::host::Reg().commands.RunScript(path) == 0;
    // Unattended, nothing but the script can end the run: a script that cannot
    // run at all (missing, not a regular file, too large) fails the connect,
    // which shuts down and ends the program with the connect's exit code.
    // A user at the screen reads the log line and goes on.
    if (!ran && m_unattended && !m_loginRunner)
        throw CZQException(QStringLiteral("Script '%1' could not be run").arg(path));
}

void CZqDesk::StartDBIfNotRunning()
{
    const QString source = QStringLiteral("CZqDesk::StartDBIfNotRunning");
    zq::RootLog().LogSource(source, LogLevel::Info, u"Test if database engine is running");
    {
        CExtDatabase probe(m_profile.dbType == 1 ? CExtDatabase::SqlAnywhere : CExtDatabase::Firebird);
        try {
            if (probe.OpenEx(m_profile.BuildConnectString(), 0)) {
                probe.Close();
                return;
            }
        } catch (const CDBException& e) {
            zq::RootLog().Log(LogLevel::Info, u"%i, %s, %s", int(e.m_nRetCode), e.GetMessage(), e.m_strStateNativeOrigin);
            // A shut database (an upgrade's, or its administrator's) is
            // refused by a running engine with the same failed attach: the
            // connect says it is shut, nothing is started.
            if (!zq::db::DatabaseShutText(e.m_strSqlState, e.m_strError).isEmpty())
                return;
            // Nor is a file that is no whole database (the connect says so).
            if (zq::facade::ConnectMetNoWholeDatabase(e))
                return;
            // Firebird reports an engine that does not answer as a failed
            // attach (08001) or a network error (08006).
            const bool down = m_profile.dbType == 3
                           && (e.m_strStateNativeOrigin.contains(QStringLiteral("08001"))
                               || e.m_strStateNativeOrigin.contains(QStringLiteral("08006"))
                               || e.GetMessage().contains(QStringLiteral("unavailable database")));
            if (!down)
                return;
        }
    }
    zq::RootLog().LogSource(source, LogLevel::Info, u"Database engine is not running, try to start it");
    QString command;
    CIniFile(zq::host::Context().iniPath).GetString(QStringLiteral("DBSTART"), command);
    const QString absolute = zq::host::MakeAbsolutePath(command, true);
    if (!command.isEmpty() && command != u"ERROR" && RunProcess(absolute, false)) {
        QThread::msleep(1000);
        return;
    }
    zq::RootLog().LogSource(source, LogLevel::Warning, u"Spawn failed '%s'", zq::host::Context().appDir + command);
    AppMessageBox(QStringLiteral("Database engine couldn't be started"));
}

bool CZqDesk::LoadIconResources()
{
    auto small = LoadIconStrip(QStringLiteral("all_icons_small.bmp"), 16, QStringLiteral("small"));
    if (!small)
        return false;
    auto large = LoadIconStrip(QStringLiteral("all_icons_large.bmp"), 32, QStringLiteral("large"));
    if (!large)
        return false;
    m_grid = std::make_unique<zq::win::ImageList>(small->duplicate());
    m_small = std::move(small);
    m_large = std::move(large);
    auto& ctx = zq::host::Context();
    ctx.imageSmall = reinterpret_cast<std::intptr_t>(m_small.get());
    ctx.imageLarge = reinterpret_cast<std::intptr_t>(m_large.get());
    ctx.imageGrid = reinterpret_cast<std::intptr_t>(m_grid.get());
    SetIconOptions();
    return true;
}

// The views and frames read the icon lists as handle options.
void CZqDesk::SetIconOptions()
{
    const auto& ctx = zq::host::Context();
    auto& options = zq::host::Reg().options;
    options.Set(QStringLiteral("ismall"), static_cast<qlonglong>(ctx.imageSmall));
    options.Set(QStringLiteral("ilarge"), static_cast<qlonglong>(ctx.imageLarge));
    options.Set(QStringLiteral("igrid"), static_cast<qlonglong>(ctx.imageGrid));
}

void CZqDesk::FreeIconResources()
{
    auto& ctx = zq::host::Context();
    ctx.imageSmall = ctx.imageLarge = ctx.imageGrid = 0;
    SetIconOptions();
    m_small.reset();
    m_large.reset();
    m_grid.reset();
}

bool CZqDesk::PostponedUntilRest(std::function<void()> again)
{
    // A window's command may wait under an open message, menu or pending
    // operation (this command came from its loop): the windows go once it
    // has returned.
    if (zq::win::AtRest())
        return false;
    zq::win::WhenAtRest(this, std::move(again));
    return true;
}

void CZqDesk::OnDisconnect()
{
    if (PostponedUntilRest([this] { OnDisconnect(); }))
        return;
    if (AppMessageBox(QStringLiteral("Do you really want to disconnect ?"), MB_OKCANCEL) != IDOK)
        return;
    if (m_frame->CloseAllWindows())
        Shutdown();
}

bool CZqDesk::ExitApplication()
{
    if (PostponedUntilRest([this] { m_frame->close(); }))
        return false;
    if (AppMessageBox(QStringLiteral("Exit application ?"), MB_OKCANCEL) != IDOK)
        return false;
    if (!m_frame->CloseAllWindows())
        return false;
    Shutdown();
    return true;
}

void CZqDesk::Shutdown()
{
    CExtWaitCursor wait;
    auto& c = zq::host::Context();
    auto& reg = zq::host::Reg();
    zq::RootLog().LogSource(QStringLiteral("CZqDesk::Shutdown"), LogLevel::Info, u"Shutting down");
    c.watchdog = nullptr;
    if (m_thread) {
        // Cooperative: the thread's running statement is cancelled, it is never killed.
        m_thread->SuspendRefresh(true);
        m_thread->Stop();
        m_thread.reset();
    }
    DisconnectViews();
    reg.modules.SignalAll(DYNPHASE_DISCONNECT, false);
    reg.modules.SignalAll(DYNPHASE_UNLOAD, false);
    zq::host::ClearRegistries();
    // The facade holds table objects that modules created: it goes while
    // their code is still loaded.
    if (m_db) {
        try {
            m_db->Disconnect();
        } catch (const CException& e) {
            zq::RootLog().LogSource(QStringLiteral("CZqDesk::Shutdown"), LogLevel::Error, u"%s", e.GetMessage());
        }
        c.database = nullptr;
        m_db.reset();
    }
    // Deferred deletes of module widgets run before their code goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reg.modules.UnloadAll();
    reg.userJobs.Clear();
    FreeIconResources();
    c.guiIniPath.clear();
    c.settingsDir.clear();
    c.tempDir.clear();
    const QString name = m_profile.name;
    m_profile = s_Profile();
    m_profile.name = name;  // the editor preselects it
    if (m_frame)
        m_frame->ResetGUI();
    zq::host::RequestBuiltinCommands();
}

void CZqDesk::UpdateLanguageButtons()
{
    if (!m_db || !m_frame)
        return;
    QStringList texts;
    for (const char16_t* option : {u"deflang1", u"deflang2", u"deflang3"}) {
        const QString rid = OptionText(QString::fromUtf16(option));
        QString text;
        try {
            const std::int64_t id = rid.isEmpty() ? 0 : m_db->RID2ID(rid, true);
            if (id != 0)
                text = m_db->m_tabLanguageDomain.GetDomain(m_db->m_database, id);
        } catch (const CException& e) {
            // The button stays without its language; the others still show theirs.
            zq::RootLog().LogSource(QStringLiteral("CZqDesk::UpdateLanguageButtons"), LogLevel::Error,
                                    u"the language of option %s: %s", QString::fromUtf16(option), e.GetMessage());
        }
        texts << text;
    }
    m_frame->UpdateLanguageButtons(texts);
}

void CZqDesk::ChangeActualLanguage()
{
    if (!m_db)
        return;
    QList<s_SelectRow> rows;
    try {
        CExtIDArray ids;
        m_db->m_tabLanguageDomain.GetIDs(m_db->m_database, ids, true);
        for (int i = 0; i < ids.GetSize(); ++i) {
            const std::int64_t id = ids.GetAt(i);
            const QString text = m_db->m_tabLanguageDomain.GetDisplayValue(m_db->m_database, id, m_actualLanguage, 0).GetText();
            rows.append(s_SelectRow(id, text, id == m_actualLanguage ? 1 : 0, 0, 0));
        }
    } catch (const CException& e) {
        e.ReportError();
        return;
    }
    if (m_languageChooser) {
        if (!m_languageChooser(rows))
            return;
    } else if (!qEnvironmentVariable("ZQDESK_ANSWER").isEmpty()) {
        // Unattended runs take the first language instead of asking.
        if (rows.isEmpty())
            return;
        rows.first().ticked = 1;
    } else {
        CSelectRow2Dlg dialog(m_frame.get());
        dialog.SetCaption(QStringLiteral("Language of records and code lists"));
        if (dialog.Select(rows, 1, 1, nullptr, 1) != 1)
            return;
    }
    for (const s_SelectRow& row : rows) {
        if (row.ticked) {
            m_actualLanguage = row.ID;
            SetActualLanguage();
            return;
        }
    }
}

bool CZqDesk::TakeDesktopLanguage()
{
    if (!m_db)
        return false;
    const QStringList wanted = zq::app::DesktopLanguages();
    if (wanted.isEmpty())
        return false;
    QList<QPair<std::int64_t, QString>> languages;
    try {
        CExtIDArray ids;
        m_db->m_tabLanguageDomain.GetIDs(m_db->m_database, ids, true);
        for (int i = 0; i < ids.GetSize(); ++i)
            languages.append({ids.GetAt(i), m_db->m_tabLanguageDomain.GetDomain(m_db->m_database, ids.GetAt(i))});
    } catch (const CException& e) {
        e.ReportError();
        return false;
    }
    const std::int64_t language = zq::app::LanguageForDesktop(wanted, languages);
    if (language == 0)
        return false;
    zq::RootLog().LogSource(QStringLiteral("CZqDesk::TakeDesktopLanguage"), LogLevel::Info,
                            u"The actual language is taken from the desktop's locale %s", wanted.last());
    m_actualLanguage = language;
    SetActualLanguage();
    return true;
}

void CZqDesk::SetActualLanguage()
{
    if (!m_db)
        return;
    try {
        const QString rid = m_db->ID2RID(m_db->m_tabLanguageDomain.GetTableName(), m_actualLanguage, true);
        const QString domain = m_db->m_tabLanguageDomain.GetDomain(m_db->m_database, m_actualLanguage);
        const QString text = m_db->m_tabLanguageDomain.GetDisplayValue(m_db->m_database, m_actualLanguage, m_actualLanguage, 0).GetText();
        m_frame->SetStatusText(2, QStringLiteral("actual=%1 (%2)").arg(text, domain));
        const QVariant value = rid;
        zq::host::Services()->SetOption(u"deflang", &value);
    } catch (const CException& e) {
        e.ReportError();
    }
}

bool CZqDesk::CommandState(int id, bool& enabled, bool& checked)
{
    switch (id) {
    case zq::app::cmd::Connect: enabled = !IsConnected(); return true;
    case Disconnect:
    case 33912: enabled = IsConnected(); return true;
    case ProfileEditor:
    case Help:
    case About:
    case ChangeLanguage:
    case Preferences:
    case RecordInfo: enabled = true; return true;
    case ToggleRefresh:
        enabled = m_thread != nullptr;
        checked = m_thread && m_thread->IsRefreshSuspended();
        return true;
    case ToggleChangeNotices:
        enabled = true;
        checked = zq::host::views::Notifier().Enable(nullptr) == 0;  // checked while notices are held back
        return true;
    case Language1:
    case Language2:
    case Language3: {
        enabled = !OptionText(LanguageButtonOption(id)).isEmpty();
        return true;
    }
    default: return false;
    }
}

bool CZqDesk::OnCommand(int id)
{
    try {
        switch (id) {
        case zq::app::cmd::Connect: OnConnect(); return true;
        case Disconnect: OnDisconnect(); return true;
        case ProfileEditor: OnProfileEditor(); return true;
        case Help: OnHelp(); return true;
        case About: OnAbout(); return true;
        case ChangeLanguage: ChangeActualLanguage(); return true;
        case Preferences: zq::host::Reg().preferences.ShowSheet(m_frame.get()); return true;
        case RecordInfo: zq::host::Services()->ShowRecordInfo(0, 1); return true;
        case ToggleChangeNotices: {
            const int on = zq::host::views::Notifier().Enable(nullptr) ? 0 : 1;
            zq::host::views::Notifier().Enable(&on);
            return true;
        }
        case ToggleRefresh:
            if (m_thread)
                m_thread->SuspendRefresh(!m_thread->IsRefreshSuspended());
            return true;
        case Language1:
        case Language2:
        case Language3: {
            if (!m_db)
                return true;
            const QString rid = OptionText(LanguageButtonOption(id));
            const std::int64_t language = rid.isEmpty() ? 0 : m_db->RID2ID(rid, true);
            if (language > 0) {
                m_actualLanguage = language;
                SetActualLanguage();
            }
            return true;
        }
        default: return false;
        }
    } catch (const CException& e) {
        zq::RootLog().LogSource(QStringLiteral("CZqDesk::ProcessWndProcException"), LogLevel::Error, u"%s", e.GetMessage().left(1024));
        e.ReportError();
        return true;
    }
}

void CZqDesk::OnShowClip()
{
    CColorStatusBar* status = m_frame ? m_frame->Status() : nullptr;
    if (!status)
        return;  // not connected: no status bar
    status->SetPaneText(3, QStringLiteral("CLIP"), zq::win::rgb(128, 128, 128));
    status->StartClearTimer(1000);
}

void CZqDesk::OnAbout()
{
    CAboutDlg dialog(m_frame.get());
    dialog.exec();
}

void CZqDesk::OnProfileEditor()
{
    CProfileEditorDlg dialog(zq::host::Context().profilePath, m_profile.name, IsConnected(), m_frame.get());
    dialog.exec();
}

void CZqDesk::OnHelp()
{
    CExtWaitCursor wait;
    QString file;
    // A missing key is reported as such rather than opening a file named ERROR.
    if (!CIniFile(zq::host::Context().iniPath).GetString(QStringLiteral("HELPFILE"), file) || file.isEmpty()) {
        AppMessageBox(QStringLiteral("Help couldn't be started: no help file is set (HELPFILE in %1)")
                          .arg(zq::host::Context().iniPath));
        return;
    }
    const QString path = QDir::cleanPath(zq::host::MakeAbsolutePath(file, true));
    if (!QFileInfo(path).isFile() || !QFileInfo(path).isReadable()) {
        zq::RootLog().LogSource(QStringLiteral("CZqDesk::OnHelp"), LogLevel::Warning, u"Help '%s' couldn't be started", path);
        AppMessageBox(QStringLiteral("Help '%1' couldn't be started: the file is missing").arg(path));
        return;
    }
    // The program's own help window; the desktop's viewer is offered there.
    // Handing the file to xdg-open directly could start a terminal editor
    // for Markdown in the terminal the program came from.
    ShowHelpHere(path);
}

void CZqDesk::ShowHelpHere(const QString& path)
{
    if (!m_helpWindow)
        m_helpWindow = new CHelpWindow(m_frame.get());
    if (!m_helpWindow->ShowFile(path))
        AppMessageBox(QStringLiteral("Help '%1' couldn't be started: the file cannot be read").arg(path));
}

void CZqDesk::OnTerminateSignal(int signalNumber)
{
    zq::RootLog().LogSource(QStringLiteral("CZqDesk::OnTerminateSignal"), LogLevel::Info, u"Signal %i: shutting down",
                            signalNumber);
    if (m_terminating)
        return;
    m_terminating = true;
    m_exitCode = 0;
    FinishOnSignal();
}

void CZqDesk::FinishOnSignal()
{
    // Open dialogs and menus end first, so that the code that opened them
    // returns before anything is taken down under it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(10, this, [this] { FinishOnSignal(); });
        return;
    }
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        QTimer::singleShot(10, this, [this] { FinishOnSignal(); });
        return;
    }
    if (!zq::win::AtRest()) {
        zq::win::WhenAtRest(this, [this] { FinishOnSignal(); });
        return;
    }
    if (m_connecting) {
        m_quitPending = true;  // the connect ends first, then shuts down
        return;
    }
    Shutdown();
    RequestQuit(0);
}

bool CZqDesk::OnKey(QObject* watched, QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // Only the first delivery, to the widget with the focus (a key that is
    // passed on to the parents comes by again).
    if (watched != QApplication::focusWidget())
        return false;
    const bool backwards = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
    return zq::app::TabToNextView(TabFrame(m_frame.get()), backwards);
}
