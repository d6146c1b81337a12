// The views test environment.
#include "ViewsTestSupport.h"

#include "host/HostContext.h"
#include "host/views/CDynViewWindows.h"
#include "host/views/CRecordNotifier.h"
#include "host/views/DialogRunner.h"
#include "host/views/ViewSlots.h"

#include "ui/frames/FrameData.h"
#include "ui/frames/FrameServices.h"

#include "facade/tests/FacadeFixture.h"
#include "tests/support/ModalGuard.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace zq::viewstest {

namespace {
// Builds the shared environment once and keeps it in these globals for the rest of the run.
// SetUpTestSuite makes the temporary directory and the seeded database, then the services and the
// fixture module, and connects last. The accessors below hand out parts of it and are valid only
// after that. Data written by one test is seen by the next; between tests only the dialog runner,
// the input check and the open windows are reset.
std::unique_ptr<zq::test::ScratchDatabase> g_scratch;
// Globals are destroyed in reverse order, so g_data goes before the host whose database it points
// to, and the host before the scratch database it is connected to. Keep the declarations in this
// order.
std::unique_ptr<zq::facadetest::TestHost> g_host;
std::unique_ptr<zq::frames::SqlFrameData> g_data;
std::unique_ptr<QTemporaryDir> g_dir;

void Seed(zq::fb::FbSession& s)
{
    s.execute("CREATE TABLE T_ITEM (ID NUMERIC(18,0) NOT NULL PRIMARY KEY, REG_ID NUMERIC(18,0), NAME VARCHAR(255))");
    s.execute("INSERT INTO ATABLE (ID, NAME, \"TYPE\") VALUES (900, 'T_ITEM', 0)");
    s.execute("INSERT INTO OBJECT (ID, NAME, \"TYPE\", ICON) VALUES (900, 'Item', 0, 0)");
    const char* types[] = {"Folder", "Leaf", "Orphan"};
    // The type numbers start at 1 and the names at index 0: t = 2 gives ID 1902, 'Leaf', with
    // OTYPE 2 and ICON 2.
    for (int t = 1; t <= 3; ++t)
        s.execute("INSERT INTO OBJECT_TYPE (ID, NAME, OID, OTYPE, ICON) VALUES (" + std::to_string(1900 + t) + ", '"
                  + types[t - 1] + "', 900, " + std::to_string(t) + ", " + std::to_string(t) + ")");
    struct Row { std::int64_t id; int otype; int type; bool data; const char* name; };
    // A row with `data` false gets its REGISTRATION entry but none in T_ITEM, so the record exists
    // without content.
    const Row rows[] = {{Folder, 1, 0, true, "Projects"}, {Leaf, 2, 0, true, "Budget 2027"}, {Orphan, 3, 0, true, "Orphan"},
                        {Deleted, 1, 1, true, "Deleted"}, {NoData, 1, 0, false, ""}, {Folder2, 1, 0, true, "Archive"}};
    for (const Row& r : rows) {
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, "
                  "UMASK, \"TYPE\") VALUES (" + std::to_string(r.id) + ", '10000" + std::to_string(r.id) + "', 'T_ITEM', 1021, 1, "
                  + std::to_string(r.otype) + ", 900, 1, 0, 1, " + std::to_string(r.type) + ")");
        if (r.data)
            s.execute("INSERT INTO T_ITEM (ID, REG_ID, NAME) VALUES (" + std::to_string(r.id) + ", " + std::to_string(r.id)
                      + ", '" + r.name + "')");
    }
    // Columns: OID, OTYPE, LINK_OID, LINK_OTYPE, REL_INDEX. The first and third rows are equal on
    // purpose, as a duplicate rule, and the last one alone has index 78.
    const int allow[][5] = {{900, 1, 900, 2, 77}, {900, 1, 30, 1, 77}, {900, 1, 900, 2, 77}, {900, 2, 35, 1, 77}, {900, 1, 35, 1, 78}};
    // The five rows get 91001 to 91005, so the duplicate rule still has an ID of its own.
    int id = 91001;
    for (const auto& a : allow)
        s.execute("INSERT INTO OBJECT_RELATION_ALLOW (ID, OID, OTYPE, LINK_OID, LINK_OTYPE, REL_INDEX) VALUES ("
                  + std::to_string(id++) + ", " + std::to_string(a[0]) + ", " + std::to_string(a[1]) + ", "
                  + std::to_string(a[2]) + ", " + std::to_string(a[3]) + ", " + std::to_string(a[4]) + ")");
}
} // namespace

CDynDatabase& Facade() { return g_host->Facade(); }
zq::facade::RecordChangeNotifier& JournalNotifier() { return g_host->Notifier(); }

void Execute(const std::string& sql)
{
    // Uses an attachment of its own, so the statement bypasses the facade and its connection.
    auto session = g_scratch->attach();
    session.execute(sql);
}

QString GuiIni() { return g_dir->filePath(QStringLiteral("gui.ini")); }

QList<QWidget*> CountingViews(QWidget* window)
{
    QList<QWidget*> out;
    // findChildren goes through all levels below the window but leaves out the window itself.
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->property("notices").isValid())
            out.push_back(w);
    return out;
}

int Runs(int functionID)
{
    // Runs(60101) reads the property "fxRuns60101". A command that never ran has no such property,
    // and the invalid value converts to 0.
    return qApp->property(("fxRuns" + QByteArray::number(functionID)).constData()).toInt();
}

void ViewsTest::SetUpTestSuite()
{
    // The framework calls this for each suite built on the fixture, such as UserJobDialogsTest,
    // but the environment is made only once.
    if (g_host)
        return;
    // QApplication keeps references to argc and argv for its whole life, so they must be static.
    static int argc = 1;
    static char name[] = "views-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    g_dir = std::make_unique<QTemporaryDir>();
    g_scratch = std::make_unique<zq::test::ScratchDatabase>();
    {
        // The block ends the seeding session before the host connects to the same database.
        auto session = g_scratch->attach();
        Seed(session);
    }
    auto& c = zq::host::Context();
    c.guiIniPath = GuiIni();
    zq::host::Reg().options.Set(QStringLiteral("guipath"), c.guiIniPath);
    zq::host::Reg().options.Set(QStringLiteral("langdiffcolor_bkg"), 0x00C0FFFF);
    for (const char* handle : {"ismall", "ilarge", "igrid"})
        zq::host::Reg().options.Set(QString::fromLatin1(handle), 0);
    zq::host::Reg().options.Set(QStringLiteral("noaccesscolor_bkg"), 0x00C0C0FF);
    c.actualLanguage = [] { return std::int64_t(1021); };
    // The services table (with the view slots, as the host wires them) before any module.
    s_DynServices* services = zq::host::Services();
    zq::host::views::InstallViewSlots(services);
    // Modules load before the connection opens.
    const QString module = qEnvironmentVariable("ZQ_BINARY_DIR") + QStringLiteral("/bin/libzqFixtureViews.so");
    if (!zq::host::Reg().modules.Load(module))
        throw std::runtime_error("views fixture module did not load");
    g_host = std::make_unique<zq::facadetest::TestHost>(zq::facadetest::ConnectString(*g_scratch), 3000, false);
    if (!g_host->Connect())
        throw std::runtime_error("no connection");
    c.database = &g_host->Facade();
    c.isConnected = [] { return true; };
    zq::frames::SetServices(services);
    // Takes a pointer into the facade, so it can only be made once the host exists.
    g_data = std::make_unique<zq::frames::SqlFrameData>(&g_host->Facade().m_database);
    g_data->SetThisDatabase(1);
    g_data->SetCurrentUser(1);
    zq::frames::SetFrameData(g_data.get());
    zq::host::views::ConnectViews(&g_host->Facade());
    zq::host::views::Notifier().Attach(&g_host->Notifier());
}

void ViewsTest::SetUp()
{
    // Always reports that no input is waiting, so the notifier does not depend on the state of the
    // real event queue.
    zq::host::views::Notifier().SetInputPending([] { return false; });
}

void ViewsTest::TearDown()
{
    if (qEnvironmentVariableIsSet("ZQ_VIEWS_DEBUG"))
        for (const auto& m : answers.Messages())
            fprintf(stderr, "message: %s\n", qPrintable(m.text));
    // A runner may hold references to locals of the test that has just ended, so it is dropped
    // before any window closes.
    zq::host::views::SetDialogRunner({});
    // Record windows refuse nothing once their forms are clean.
    for (QWidget* w : QApplication::topLevelWidgets())
        for (QWidget* child : w->findChildren<QWidget*>())
            child->setProperty("dirty", false);
    zq::host::views::ViewWindows().CloseAllRecords();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    // Works off what closing the windows has queued, so it does not run in the middle of the next
    // test.
    zq::test::HandlePending();
}

} // namespace zq::viewstest
