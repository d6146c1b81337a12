// ModuleTestHost: the host as a module sees it, for the tests of module
// libraries. It runs the program's own pieces (services table, registries,
// module loader, database facade, views, record windows, notifier) on a
// scratch database, offscreen, without the main frame:
//
//   - an application object, a temporary gui.ini and temporary folder;
//   - the services table with the view slots, the registries and the host's
//     own answers (built-in commands, shared variables, host functions);
//   - the given module libraries loaded in order, then zqAdmin (Load);
//   - the connection, the start of the cache, phase 3, the frames' services
//     and data, the views and the record-change notifier (Connect);
//   - every message box and pending-operation question answered and
//     recorded (Answers), and the root log captured (LogTexts, Logged);
//   - an orderly end (Stop, also run by the destructor): windows closed,
//     phases 4 and 2, registries emptied, the facade (with the table objects
//     the modules made) destroyed, then the modules unloaded.
//
// One host at a time per process. Example:
//
//   #include "tests/support/ModuleTestHost.h"
//
//   TEST(AccountsModule, ManagerListsTheAccounts)
//   {
//       zq::test::ModuleTestHost host({.modules = {"zqContacts"},
//                                      .seed = [](zq::fb::FbSession& s) {
//                                          s.execute("INSERT INTO ACCOUNT (ID, NAME) VALUES (1, 'Smith')");
//                                      }});
//       ASSERT_TRUE(host.Start()) << host.Error().toStdString();
//       QWidget* manager = host.OpenView(41514);
//       ASSERT_NE(manager, nullptr);
//       EXPECT_TRUE(zq::test::WaitFor([&] { return manager->isVisible(); }));
//       zq::test::Screenshot(manager, "accounts-manager");
//   }
#pragma once

#include "tests/support/ScratchDatabase.h"
#include "tests/support/WaitForLayout.h"

#include "core/AppMessageBox.h"
#include "protocol/DynProtocol.h"

#include <QColor>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDynDatabase;
class CExtDatabase;
class QWidget;

namespace zq::test {

struct ModuleHostOptions {
    enum class Database { Embedded, Server, None };

    // Module libraries in load order: names ("zqFixtureFeature" is
    // <program directory>/libzqFixtureFeature.so) or paths.
    QStringList modules;
    // zqAdmin comes after them: it declares the installation (asking the
    // modules for their views, functions, options ...) and registers the
    // start cache with the module-table objects.
    bool edition = true;
    // Where the scratch database lives; None: no database and no facade
    // (registration only; Connect fails).
    Database database = Database::Embedded;
    // Runs on the scratch database before anything connects.
    std::function<void(zq::fb::FbSession&)> seed;
    // Not empty: the server database kept between runs under this name
    // (ScratchDatabase's kept database; the benchmarks' large data), seeded
    // only when it is made; `database` is then Server.
    std::string keptDatabase;
    // The start-cache setting (the program's -f): >= 0 caching, < 0 mostly uncached.
    int startCache = 0;
    // Runs the watchdog thread: changes of other connections arrive as notices.
    bool watchdog = false;
    // Its tick: shorter than the program's (CDBThread::DefaultTickMs) unless
    // a test measures what a user waits for.
    int watchdogTickMs = 500;
    // Another client of a database that exists already (an ODBC connect
    // string, e.g. another host's, in another process): no scratch database
    // is made, `database` and `seed` are not used and Scratch() throws.
    QString connectTo;
    // The answer to every message box and question: IDOK, IDCANCEL, IDYES, IDNO.
    int answer = IDOK;
    // The session's actual language (a LANGUAGE_DOMAIN ID).
    std::int64_t language = 1021;
};

class ModuleTestHost
{
public:
    explicit ModuleTestHost(ModuleHostOptions options = {});
    ~ModuleTestHost();
    ModuleTestHost(const ModuleTestHost&) = delete;
    ModuleTestHost& operator=(const ModuleTestHost&) = delete;

    // The scratch database and the facade, then the modules (phase 1).
    bool Load();
    // The connection, the cache, phase 3, views, frames and the notifier.
    bool Connect();
    bool Start() { return Load() && Connect(); }
    // The orderly end; the destructor runs it too. Safe to call twice.
    void Stop();
    // What failed in Load or Connect.
    const QString& Error() const { return m_error; }

    CDynDatabase& Facade();
    CExtDatabase& Database();  // the main connection
    s_DynServices* Services();
    const ScratchDatabase& Scratch() const;
    // A statement on a session of its own (committed).
    void Execute(const std::string& sql) const;
    // The server ends the main connection, as the database administrator's
    // removal of the login does (what a lost connection is to the program):
    // whatever it reads or writes then fails. The host's Stop still ends it.
    void EndConnection();
    QString GuiIni() const;
    zq::MessageAnswerer& Answers() { return *m_answers; }

    // A table object of the facade's table list, null when missing or of
    // another class: Table<CDAOTabAccount>(104).
    template <class T>
    T* Table(std::int64_t tableID);

    // As modules call them through the services table.
    QWidget* OpenView(int viewID);
    QWidget* OpenRecord(std::int64_t rID);
    void Broadcast(const s_DynMessage& message);
    void NotifyRecordChanged(std::int64_t rID);
    // The windows modules put into the host's free-window list (slot 69)
    // that still exist.
    std::vector<QWidget*> FreeWindows() const;
    // A console command line ("flist", "dbusage"); FALSE when unknown.
    bool Command(const QString& line);

    // The root log since the host started (or since ClearLog).
    std::vector<QString> LogTexts() const;
    bool Logged(const QString& part) const;  // some entry contains it
    int CountLogged(const QString& part) const;
    void ClearLog();

private:
    bool Fail(const QString& error);
    void ResetHostState();
    void CloseWindows();

    ModuleHostOptions m_options;
    QString m_error;
    QTemporaryDir m_dir;
    std::unique_ptr<zq::MessageAnswerer> m_answers;
    struct Session;
    std::unique_ptr<Session> m_session;
    bool m_loaded = false;
    bool m_connected = false;
};

// The first line of what the program says of its connection the server
// ended (EndConnection).
QString ConnectionEndedWords();

// Writes the widget as <build directory>/screenshots/<name>.png; returns the
// path, empty when it could not be written.
QString Screenshot(QWidget* widget, const QString& name);
// The colour the picture written by Screenshot (`png`, of the widget `shot`)
// shows at the point `at` of `child`, a widget inside `shot`; invalid when
// the picture cannot be read or the point lies outside it. Screenshot tests
// check with it what the picture must show.
QColor ShotColor(const QString& png, QWidget* shot, QWidget* child, const QPoint& at);

} // namespace zq::test

#include "facade/CDynDatabase.h"

template <class T>
T* zq::test::ModuleTestHost::Table(std::int64_t tableID)
{
    CDynDatabase& facade = Facade();
    return facade.m_tableList.Exists(tableID) ? facade.m_tableList.Get<T>(tableID) : nullptr;
}
