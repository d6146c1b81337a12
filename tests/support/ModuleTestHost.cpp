// The module test host: the program's connect and shut-down order around the
// host's registries, without the main frame.
#include "tests/support/ModuleTestHost.h"

#include "tests/support/BuildPaths.h"
#include "tests/support/LogLine.h"
#include "tests/support/ModalGuard.h"

#include "host/HostContext.h"
#include "host/recordops/RecordInfo.h"
#include "host/views/CDynViewWindows.h"
#include "host/views/CRecordNotifier.h"
#include "host/views/ViewSlots.h"

#include "ui/frames/FrameData.h"
#include "ui/frames/FrameServices.h"

#include "core/CAppLog.h"
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"
#include "core/db/ConnectionEnded.h"
#include "facade/CDBThread.h"
#include "facade/CRegistrationWatcher.h"
#include "facade/RecordChangedEvent.h"
#include "platform/qtlayer/ClipFormats.h"
#include "platform/qtlayer/ImageList.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPointer>

#include <mutex>
#include <set>

namespace zq::test {

namespace {

using zq::host::Context;
using zq::host::Reg;

// Shared between the sink that adds entries and the host's methods that read or clear them, so
// `texts` is touched only with `mutex` held.
struct CapturedLog {
    std::mutex mutex;
    std::vector<QString> texts;
};

// Made at the first call and kept to the end of the process, so one store serves every host made
// in it. That is why the constructor empties it before a new host starts to capture.
CapturedLog& Captured()
{
    static CapturedLog log;
    return log;
}

// The log takes a plain function, which cannot carry a host with it; the entries therefore go to
// the process-wide store. Each is turned into text here, while `entry` can be read.
int CaptureSink(const s_LogEntry* entry)
{
    std::lock_guard lock(Captured().mutex);
    Captured().texts.push_back(zq::test::LogLine(*entry));
    return 1;
}

void EnsureApplication()
{
    // Qt allows one application object per process, so a second host uses the one already there.
    if (QApplication::instance())
        return;
    // Qt reads the variable while the application object is built, so it must be set before that.
    // A value given from outside is kept, which lets a test be watched on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to `argc` and `argv`, which must stay valid as long as it
    // lives; locals would be gone when this function returns.
    static int argc = 1;
    static char name[] = "moduletest";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: module code and widgets may outlive a test.
    new QApplication(argc, argv);
}

// Null when the strip cannot be loaded. The host goes on without it: the context then holds 0 for
// that list.
std::unique_ptr<zq::win::ImageList> LoadStrip(const QString& file, int size)
{
    auto list = std::make_unique<zq::win::ImageList>();
    if (list->loadStrip(ProgramDir() + file, size, zq::win::rgb(255, 0, 150)) < 0)
        return nullptr;
    return list;
}

} // namespace

// What exists while modules are loaded or connected.
struct ModuleTestHost::Session {
    // Members are destroyed in reverse order, so the scratch database, declared first, goes after
    // everything that may still be connected to it.
    std::unique_ptr<ScratchDatabase> scratch;
    zq::facade::RecordChangeNotifier notifier;
    // Built on the address of `notifier`, which must therefore stay declared above it.
    CRegistrationWatcher watcher {&notifier};
    // Its updater is given the address of `watcher`, so the facade must go before the watcher
    // does. The watchdog and the frame data below take pointers to the facade and so come after
    // it.
    std::unique_ptr<CDynDatabase> facade;
    std::unique_ptr<CDBThread> watchdog;
    std::unique_ptr<zq::frames::SqlFrameData> frameData;
    std::unique_ptr<zq::win::ImageList> small, large, grid;
    QString connectString;
    // Top-level windows that were there before the host: Stop leaves them.
    std::set<QWidget*> earlierWindows;
    // The host's free windows (slot 69), as the main program lists them.
    std::vector<QPointer<QWidget>> freeWindows;
};

// Sets up what modules can see of the host before one is loaded: context, options, icon lists and
// services table. No database is opened here; Load and Connect do the rest.
ModuleTestHost::ModuleTestHost(ModuleHostOptions options) : m_options(std::move(options))
{
    EnsureApplication();
    // The context and the registries are shared by the whole process, so what an earlier host left
    // is cleared before this one fills them in.
    ResetHostState();
    {
        // Emptied before the sink is set, so that a test doesn't count entries of an earlier host.
        // The block ends the lock before SetOutput, as the sink takes the same mutex.
        std::lock_guard lock(Captured().mutex);
        Captured().texts.clear();
    }
    zq::RootLog().SetOutput(nullptr, CaptureSink, CAppLog::DefaultCapacity);
    m_answers = std::make_unique<zq::MessageAnswerer>(m_options.answer);
    m_session = std::make_unique<Session>();
    for (QWidget* w : QApplication::topLevelWidgets())
        m_session->earlierWindows.insert(w);

    auto& c = Context();
    c.appDir = ProgramDir();
    // The settings and temporary files lie in the host's own temporary folder, so a test neither
    // reads nor changes those of a user, and QTemporaryDir removes them with the host.
    c.iniPath = m_dir.filePath(QStringLiteral("zqDesk.ini"));
    c.profilePath = m_dir.filePath(QStringLiteral("zqProfile.ini"));
    c.settingsDir = m_dir.path() + u'/';
    c.guiIniPath = GuiIni();
    c.tempDir = m_dir.filePath(QStringLiteral("temp")) + u'/';
    QDir().mkpath(c.tempDir);
    c.startCache = m_options.startCache;
    c.ddrid = zq::win::ClipFormats::registerFormat(QStringLiteral("ZQRID"));
    c.ddridinfo = zq::win::ClipFormats::registerFormat(QStringLiteral("RIDINFO"));
    // The program's icon strips, as the program loads them at connect.
    m_session->small = LoadStrip(QStringLiteral("all_icons_small.bmp"), 16);
    m_session->large = LoadStrip(QStringLiteral("all_icons_large.bmp"), 32);
    // A list of its own, not a second pointer to `small`. Without the small strip there is no grid
    // list either.
    if (m_session->small)
        m_session->grid = std::make_unique<zq::win::ImageList>(m_session->small->duplicate());
    // The context holds the lists as plain integers and owns none of them: the session does. Stop
    // sets these to 0 before the session frees the lists.
    c.imageSmall = reinterpret_cast<std::intptr_t>(m_session->small.get());
    c.imageLarge = reinterpret_cast<std::intptr_t>(m_session->large.get());
    c.imageGrid = reinterpret_cast<std::intptr_t>(m_session->grid.get());
    const std::int64_t language = m_options.language;
    c.actualLanguage = [language] { return language; };
    // Reads the flag at each call, so the answer changes as Connect and Stop change it.
    c.isConnected = [this] { return m_connected; };
    c.addFreeWindow = [session = m_session.get()](QWidget* w) {
        // A QPointer turns null when its window is deleted; such entries are dropped here, so the
        // list doesn't grow with windows long gone.
        std::erase_if(session->freeWindows, [](const QPointer<QWidget>& p) { return p.isNull(); });
        session->freeWindows.emplace_back(w);
    };

    auto& registry = Reg().options;
    registry.SetDefaultFile(c.iniPath);
    registry.Set(QStringLiteral("temppath"), c.tempDir);
    registry.Set(QStringLiteral("guipath"), c.guiIniPath);
    registry.Set(QStringLiteral("ismall"), static_cast<qlonglong>(c.imageSmall));
    registry.Set(QStringLiteral("ilarge"), static_cast<qlonglong>(c.imageLarge));
    registry.Set(QStringLiteral("igrid"), static_cast<qlonglong>(c.imageGrid));

    // The views' slots go into the table before any module sees it.
    s_DynServices* services = zq::host::Services();
    zq::host::views::InstallViewSlots(services);
    zq::frames::SetServices(services);
}

ModuleTestHost::~ModuleTestHost()
{
    // Stop comes before the answerer and the log sink are taken away, so a message box or log
    // entry that closing windows or ending modules brings up is still answered or captured.
    Stop();
    Context().addFreeWindow = nullptr;
    m_answers.reset();
    zq::RootLog().SetOutput(nullptr, nullptr, CAppLog::DefaultCapacity);
}

std::vector<QWidget*> ModuleTestHost::FreeWindows() const
{
    std::vector<QWidget*> windows;
    for (const QPointer<QWidget>& w : m_session->freeWindows)
        if (w)
            windows.push_back(w.data());
    return windows;
}

// Only forgets the pointers in the context and deletes nothing behind them. ShutdownModules gets
// no callback here, unlike in Stop, as there is no facade to destroy.
void ModuleTestHost::ResetHostState()
{
    auto& c = Context();
    c.database = nullptr;
    c.isConnected = nullptr;
    c.quit = nullptr;
    c.shutdown = nullptr;
    c.mainWindow = nullptr;
    c.watchdog = nullptr;
    c.addFreeWindow = nullptr;
    zq::host::ShutdownModules();
    Reg().userJobs.Clear();
}

// Returns false in every case, so a failing step can end with `return Fail(...)`. The error is
// logged too, and so also turns up in LogTexts.
bool ModuleTestHost::Fail(const QString& error)
{
    m_error = error;
    // The text goes in as an argument and not as the format, so a percent sign in a database
    // message does no harm.
    zq::RootLog().LogSource(QStringLiteral("ModuleTestHost"), LogLevel::Error, u"%s", error);
    return false;
}

bool ModuleTestHost::Load()
{
    if (m_loaded)
        return true;
    Session& s = *m_session;
    // `connectTo` comes first and makes the other database options void. With it empty and
    // Database::None, the connect string stays empty and no facade is made, even where
    // `keptDatabase` has a name.
    if (!m_options.connectTo.isEmpty()) {
        s.connectString = m_options.connectTo;
    } else if (m_options.database != ModuleHostOptions::Database::None) {
        try {
            if (!m_options.keptDatabase.empty()) {
                s.scratch = std::make_unique<ScratchDatabase>(m_options.keptDatabase, m_options.seed);
            } else {
                s.scratch = std::make_unique<ScratchDatabase>(m_options.database == ModuleHostOptions::Database::Server
                                                                  ? ScratchDatabase::Kind::Server
                                                                  : ScratchDatabase::Kind::Embedded);
            }
            // A kept database was handed the seed when it was opened above, so it is not seeded a
            // second time here. The seeding session ends with this block, before the facade
            // connects.
            if (m_options.seed && m_options.keptDatabase.empty()) {
                auto session = s.scratch->attach();
                m_options.seed(session);
            }
        } catch (const std::exception& e) {
            return Fail(QStringLiteral("Scratch database: %1").arg(QString::fromLocal8Bit(e.what())));
        }
        s.connectString = QString::fromStdString(odbcConnectString(*s.scratch));
    }
    // The facade is made before the modules load, so they can find it in the context, but it is
    // not connected until Connect.
    if (!s.connectString.isEmpty()) {
        s.facade = std::make_unique<CDynDatabase>(CExtDatabase::Firebird);
        s.facade->m_updater.AddCache(&s.facade->m_stringLocalCache);
        s.facade->m_updater.AddCache(&s.watcher);
        Context().database = s.facade.get();
    }
    // A copy, so the options stay as given. With modules {"zqContacts"} and `edition` set, the
    // list becomes zqContacts, zqAdmin.
    QStringList modules = m_options.modules;
    if (m_options.edition)
        modules << QStringLiteral("zqAdmin");
    m_loaded = true;
    // As the program's start-up script: one load, ordered by the modules' needs.
    QStringList paths;
    for (const QString& module : modules)
        paths << ModulePath(module);
    if (!Reg().modules.LoadAll(paths))
        return Fail(QStringLiteral("Modules %1: not every one loaded").arg(modules.join(QStringLiteral(", "))));
    return true;
}

// Each step uses what the one before it made, and the first that fails ends the method with its
// reason in Error(). What was built by then stays in the session for Stop to take down.
bool ModuleTestHost::Connect()
{
    if (m_connected)
        return true;
    if (!m_loaded && !Load())
        return false;
    Session& s = *m_session;
    // So it is with Database::None and no `connectTo`.
    if (!s.facade)
        return Fail(QStringLiteral("No database: nothing to connect to"));
    try {
        s.facade->Connect(s.connectString);
        zq::RootLog().Log(LogLevel::Info, u"Connected to database");
        // Needs the open connection, so it follows Connect.
        s.facade->m_updater.Init(s.facade->m_database);
    } catch (const CException& e) {
        return Fail(QStringLiteral("Connect: %1").arg(e.GetMessage()));
    }
    // Set before the modules are signalled, so one that asks the context during its connect phase
    // hears that there is a connection.
    m_connected = true;
    if (!Reg().modules.SignalAll(DYNPHASE_CONNECT, true))
        return Fail(QStringLiteral("One of the modules couldn't be initialised"));
    if (m_options.watchdog) {
        s.watchdog = std::make_unique<CDBThread>(s.facade.get(), s.connectString, m_options.watchdogTickMs);
        if (!s.watchdog->StartWatching()) {
            // Dropped at once, so the context never gets a pointer to a watchdog that does not
            // run, and Stop has none to end.
            s.watchdog.reset();
            return Fail(QStringLiteral("Database watchdog failed"));
        }
        Context().watchdog = s.watchdog.get();
    }
    try {
        s.facade->InitCache();
    } catch (const CException& e) {
        return Fail(QStringLiteral("Cache: %1").arg(e.GetMessage()));
    }
    // With the facade, as the program has it: record texts come from the table objects.
    s.frameData = std::make_unique<zq::frames::SqlFrameData>(&s.facade->m_database, s.facade.get());
    // The database number the records' OWNER holds, as the program sets it.
    s.frameData->SetThisDatabase(s.facade->m_DBID);
    s.frameData->SetCurrentUser(s.facade->GetCurrentUserID());
    // The frames get a plain pointer; the session keeps the object. Stop therefore takes the
    // pointer back before it deletes the frame data.
    zq::frames::SetFrameData(s.frameData.get());
    zq::host::views::ConnectViews(s.facade.get());
    // The same notifier the session's watcher was built on, and the watcher is one of the
    // updater's caches: this joins the facade's updates to the views.
    zq::host::views::Notifier().Attach(&s.notifier);
    // Left until last, when the frame data, the views and the notifier are in place to take a
    // refresh.
    if (s.watchdog)
        s.watchdog->SuspendRefresh(false);
    return true;
}

void ModuleTestHost::CloseWindows()
{
    // Forms with unsaved changes are not asked: the test is over.
    zq::host::views::ViewWindows().CloseAllRecords();
    // The record information dialogs belong to the host, which keeps them
    // for reuse: it lets them go (deleting them here would leave it a
    // dangling one to delete again at the process end).
    zq::host::recordops::ReleaseRecordInfoDialogs();
    // Preference pages belong to their registry, which deletes them while
    // their modules are loaded.
    std::set<QWidget*> kept = m_session->earlierWindows;
    for (int i = 0; i < Reg().preferences.GetSize(); ++i)
        kept.insert(Reg().preferences.GetPage(i));
    // Guarded pointers, as deleting one window can delete another of the list. That one's entry is
    // then null, and deleting null does nothing.
    std::vector<QPointer<QWidget>> windows;
    // A window with a parent (a combo box's list, a menu) goes with it: its
    // owner still points to it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!kept.count(w) && !w->parentWidget())
            windows.emplace_back(w);
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    // Runs the deletions that deleteLater has put off. Left for a later event loop, they could run
    // destructors of module classes after the modules are unloaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Takes down in an order where nothing outlives what it uses: windows, watchdog, views, frame
// data, facade, modules, and last the session. It also works after a Load or Connect that stopped
// halfway, as each part is checked or may be null.
void ModuleTestHost::Stop()
{
    // The session is gone after the first call, so the destructor's call does nothing when a test
    // has already stopped the host.
    if (!m_session)
        return;
    Session& s = *m_session;
    // Windows first: their views' code lives in the modules.
    CloseWindows();
    // The watchdog holds a pointer to the facade, so it is stopped and deleted before the facade
    // is.
    if (s.watchdog) {
        s.watchdog->SuspendRefresh(true);
        s.watchdog->Stop();
        s.watchdog.reset();
    }
    Context().watchdog = nullptr;
    zq::host::views::DisconnectViews();
    zq::frames::SetFrameData(nullptr);
    s.frameData.reset();
    // Before the modules shut down, so that they no longer count on a connection while they end.
    m_connected = false;
    // The facade holds table objects the modules made: it goes while their
    // code is still loaded.
    zq::host::ShutdownModules([&s] {
        // There is no facade when Load was not run or the host has no database.
        if (s.facade) {
            try {
                // A connection already lost, as after EndConnection, may make this throw; the
                // facade must be destroyed all the same, before the modules' code goes.
                s.facade->Disconnect();
            } catch (const CException&) {
                // already closed
            }
            Context().database = nullptr;
            s.facade.reset();
        }
    });
    Reg().userJobs.Clear();
    auto& c = Context();
    c.isConnected = nullptr;
    c.actualLanguage = nullptr;
    // Cleared before the session, which owns the lists, is reset below.
    c.imageSmall = c.imageLarge = c.imageGrid = 0;
    c.guiIniPath.clear();
    m_session.reset();
    m_loaded = false;
}

// Throws rather than returning null, so a test without a database fails with a reason. After Load
// the facade can be had, though Connect has yet to open its connection.
CDynDatabase& ModuleTestHost::Facade()
{
    if (!m_session || !m_session->facade)
        throw std::logic_error("ModuleTestHost: no facade (not loaded, or without a database)");
    return *m_session->facade;
}

CExtDatabase& ModuleTestHost::Database() { return Facade().m_database; }

s_DynServices* ModuleTestHost::Services() { return zq::host::Services(); }

// Throws as well for a host made with `connectTo`, which has no scratch database of its own.
const ScratchDatabase& ModuleTestHost::Scratch() const
{
    if (!m_session || !m_session->scratch)
        throw std::logic_error("ModuleTestHost: no scratch database");
    return *m_session->scratch;
}

// Works on an attachment apart from the main connection, which ends with this call. EndConnection
// depends on that: it removes the main connection from outside.
void ModuleTestHost::Execute(const std::string& sql) const
{
    auto session = Scratch().attach();
    session.execute(sql);
}

void ModuleTestHost::EndConnection()
{
    // CURRENT_CONNECTION is the number of the attachment that asks, so this must run on the main
    // connection and not through Execute. RDB$DATABASE holds one row, so one number comes back.
    const std::int64_t mine = Database().SQL(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"), true);
    // Firebird ends an attachment whose row is deleted from this table. If the number was 12, the
    // statement ends in "= 12". Execute needs the scratch database, so with `connectTo` this
    // throws.
    Execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + std::to_string(mine));
}

QString ConnectionEndedWords()
{
    // Taken from the program's own function, so tests that look for these words follow it when its
    // wording changes.
    return zq::db::ConnectionEndedText(QStringLiteral("08S01"), QStringLiteral("connection shutdown"));
}

QString ModuleTestHost::GuiIni() const { return m_dir.filePath(QStringLiteral("gui.ini")); }

QWidget* ModuleTestHost::OpenView(int viewID) { return Services()->OpenView(viewID); }

QWidget* ModuleTestHost::OpenRecord(std::int64_t rID) { return Services()->OpenRecord(rID); }

void ModuleTestHost::Broadcast(const s_DynMessage& message) { Services()->Broadcast(&message); }

void ModuleTestHost::NotifyRecordChanged(std::int64_t rID) { Services()->NotifyRecordChanged(rID, nullptr); }

bool ModuleTestHost::Command(const QString& line) { return Reg().commands.Execute(line); }

std::vector<QString> ModuleTestHost::LogTexts() const
{
    // Flushed before the lock is taken: the sink needs the same mutex to store an entry, so
    // flushing with it held could block for ever. The result is a copy, which later entries don't
    // change.
    zq::RootLog().Flush();
    std::lock_guard lock(Captured().mutex);
    return Captured().texts;
}

// Counts entries, not occurrences: one that holds `part` twice adds 1. Case matters, and an empty
// `part` matches every entry.
int ModuleTestHost::CountLogged(const QString& part) const
{
    int n = 0;
    for (const QString& text : LogTexts())
        n += text.contains(part) ? 1 : 0;
    return n;
}

bool ModuleTestHost::Logged(const QString& part) const { return CountLogged(part) > 0; }

void ModuleTestHost::ClearLog()
{
    // Entries still on their way are brought in first and cleared with the rest; otherwise they
    // could turn up after the clearing.
    zq::RootLog().Flush();
    std::lock_guard lock(Captured().mutex);
    Captured().texts.clear();
}

QString Screenshot(QWidget* widget, const QString& name)
{
    if (!widget)
        return QString();
    const QString dir = BinaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    // grab() paints the widget into a picture, so it need not be visible on a screen. A picture of
    // the same name is overwritten.
    return widget->grab().save(path) ? path : QString();
}

QColor ShotColor(const QString& png, QWidget* shot, QWidget* child, const QPoint& at)
{
    const QImage image(png);
    if (image.isNull() || !shot || !child)
        return QColor();
    // mapTo expects `shot` to be a parent of `child`, so the widget itself is taken apart from
    // that case. For a child at (10, 20) directly in `shot`, the point (3, 4) becomes (13, 24).
    const QPoint point = child == shot ? at : child->mapTo(shot, at);
    return image.valid(point) ? image.pixelColor(point) : QColor();
}

} // namespace zq::test
