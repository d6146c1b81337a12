// The application object in this process against a real embedded database:
// connect (scripts, modules, connection, cache refresh, watchdog, phase 3,
// menus), disconnect and reconnect without duplicates, exit while connected
// and not connected, a module failing phase 3, views getting record changes
// from the watchdog; and the screenshots of the main frame, the login dialog
// and the profile editor.
#include "AppTestSupport.h"

#include "host/app/CLoginDlg.h"
#include "host/app/CMainFrame.h"
#include "host/app/CProfileEditorDlg.h"
#include "host/app/CZqDesk.h"
#include "host/app/CommandIds.h"
#include "host/app/ConsoleDialog.h"
#include "host/app/ProfileSheet.h"
#include "host/DatabaseCommands.h"
#include "host/HostContext.h"
#include "host/views/CRecordNotifier.h"
#include "host/views/CToolWindow.h"
#include "host/views/DialogRunner.h"
#include "host/views/tests/fixtures/ViewsFixture.h"
#include "host/recordops/RecordBatch.h"
#include "host/recordops/tests/AnsweringProgress.h"
#include "ui/CColorStatusBar.h"
#include "ui/frames/CRecordSplitFrame.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "facade/CDBThread.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/tests/QtTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

using zq::apptest::ProgramDir;

QStringList MenuTexts(QMenu* menu)
{
    emit menu->aboutToShow();
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

class AppSessionTest : public ::testing::Test
{
protected:
    void SetUp() override { zq::test::ensureApplication(); }

    // Starts the program object and lets its first connect run.
    void Start(const QStringList& extra, const QStringList& autoexec)
    {
        const QString script = m_ws.Script(QStringLiteral("autoexec.cmd"), autoexec);
        QStringList args {QStringLiteral("-pfile"), m_ws.ProfileFile(), QStringLiteral("-autoexec"), script};
        args << extra;
        qputenv("ZQDESK_LOG", m_ws.LogFile().toLocal8Bit());
        m_desk = std::make_unique<CZqDesk>();
        m_desk->SetLoginRunner(m_loginRunner ? m_loginRunner : zq::apptest::WorkspaceLogin(m_ws, m_logins, m_maxLogins));
        m_desk->SetLanguageChooser(zq::apptest::FirstLanguage(&m_languageQuestions));
        ASSERT_TRUE(m_desk->InitInstance(args, ProgramDir()));
        zq::test::HandlePending();  // the connect the start queued, and what it queued
    }

    std::string Diagnose() const { return zq::apptest::Diagnose(m_ws, m_answers); }

    static QStringList Modules()
    {
        return {QStringLiteral("dload libzqStartCache.so"), QStringLiteral("dload libzqFixtureFeatures.so"),
                QStringLiteral("dload libzqFixtureMenu.so")};
    }

    void TearDown() override
    {
        m_desk.reset();
        zq::test::HandlePending();
    }

    zq::test::ScratchDatabase m_db;
    zq::apptest::Workspace m_ws {m_db};
    zq::MessageAnswerer m_answers {IDOK};
    std::unique_ptr<CZqDesk> m_desk;
    int m_logins = 0;
    int m_maxLogins = 1000;
    int m_languageQuestions = 0;
    CZqDesk::LoginRunner m_loginRunner;  // none: the workspace's password, typed
};

TEST_F(AppSessionTest, ConnectDisconnectAndReconnectTwice)
{
    Start({}, Modules());
    auto& reg = zq::host::Reg();
    int functions = -1;
    int commands = -1;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round > 0)
            m_desk->OnConnect();
        ASSERT_TRUE(m_desk->IsConnected()) << Diagnose();
        ASSERT_NE(m_desk->Watchdog(), nullptr);
        EXPECT_FALSE(m_desk->Watchdog()->IsRefreshSuspended());
        EXPECT_TRUE(m_desk->Database()->m_updater.IsInitialised());
        EXPECT_EQ(zq::host::Context().database, m_desk->Database());
        EXPECT_EQ(reg.modules.GetSize(), 3);
        EXPECT_EQ(m_desk->MainFrame()->MenuID(), zq::app::cmd::MenuConnected);
        EXPECT_TRUE(m_desk->MainFrame()->windowTitle().contains(QStringLiteral("User 'SYSDBA' on DB")));
        const QStringList modules = MenuTexts(m_desk->MainFrame()->ModulesMenu());
        EXPECT_EQ(modules, (QStringList {QStringLiteral("Plain 50105"), QStringLiteral("Plain 50106"), QStringLiteral("-"),
                                         QStringLiteral("Fixture &submenu"), QStringLiteral("Plain 50107")}));
        if (round == 0) {
            functions = reg.functions.GetSize();
            commands = reg.commands.GetSize();
        }
        EXPECT_EQ(reg.functions.GetSize(), functions);  // nothing registered twice
        EXPECT_EQ(reg.commands.GetSize(), commands);
        EXPECT_EQ(zq::host::Context().guiIniPath, m_ws.Profile().configDir + QStringLiteral("/gui.ini"));

        m_desk->OnDisconnect();  // answered OK
        EXPECT_EQ(m_answers.LastText(), QStringLiteral("Do you really want to disconnect ?"));
        EXPECT_FALSE(m_desk->IsConnected());
        EXPECT_EQ(m_desk->Database(), nullptr);
        EXPECT_EQ(m_desk->Watchdog(), nullptr);
        EXPECT_EQ(reg.modules.GetSize(), 0);
        EXPECT_EQ(reg.commands.GetSize(), 17);
        EXPECT_EQ(reg.functions.GetSize(), 0);
        EXPECT_TRUE(zq::host::Context().guiIniPath.isEmpty());
        EXPECT_EQ(m_desk->MainFrame()->MenuID(), zq::app::cmd::MenuNotConnected);
        EXPECT_EQ(m_desk->MainFrame()->StandardBar(), nullptr);
        EXPECT_TRUE(m_desk->MainFrame()->windowTitle().endsWith(QStringLiteral("(not logged on)")));
    }
}

// The login dialog keeps a typed password only for the rounds of one
// connect: after a failed connect it comes back with it; a later connect,
// after a disconnect or a cancelled login, asks for it again.
TEST_F(AppSessionTest, TheLoginKeepsThePasswordOnlyForTheRoundsOfOneConnect)
{
    struct Case {
        const char* what;
        QStringList autoexec;
        int maxLogins;           // the login after these is cancelled
        QStringList fieldSeen;   // the password field as each login opens ("pw": the password typed)
    };
    const Case cases[] = {
        {"connect, disconnect, connect", Modules(), 1000, {QString(), QString()}},
        {"a failed connect and its retry, then a new connect",
         {QStringLiteral("dload libzqStartCache.so"), QStringLiteral("dload libzqFixtureFail3.so")}, 2,
         {QString(), QStringLiteral("pw"), QStringLiteral("pw"), QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList seen;
        int logins = 0;
        m_loginRunner = [&](CLoginDlg& dialog) {
            dialog.Prepare();
            const QString shown = dialog.PasswordEdit()->text();
            seen << (shown == m_ws.Password() ? QStringLiteral("pw") : shown);
            if (++logins > c.maxLogins)
                return int(QDialog::Rejected);
            dialog.PasswordEdit()->setText(m_ws.Password());
            return dialog.TryLogin() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        Start({}, c.autoexec);
        const auto command = [this](int id) {
            QAction* action = m_desk->MainFrame()->findChild<QAction*>(QStringLiteral("cmd%1").arg(id));
            ASSERT_NE(action, nullptr) << id;
            ASSERT_TRUE(action->isEnabled()) << id;
            action->trigger();
            zq::test::HandlePending();
        };
        if (m_desk->IsConnected())
            command(zq::app::cmd::Disconnect);  // answered OK
        EXPECT_FALSE(m_desk->IsConnected());
        command(zq::app::cmd::Connect);
        EXPECT_EQ(seen.join(u'|').toStdString(), c.fieldSeen.join(u'|').toStdString());
        m_desk.reset();
        zq::test::HandlePending();
    }
}

// The console commands and services that work on the connected database
// (dbusage, dbrefresh and dblog are registered when the edition module asks
// for them, so they are called directly here).
TEST_F(AppSessionTest, DatabaseCommandsWorkOnTheConnection)
{
    auto& cmd = zq::host::Reg().commands;
    EXPECT_EQ(zq::host::CmdDbUsage(u""), -1);  // not connected yet
    Start({}, Modules());
    ASSERT_TRUE(m_desk->IsConnected()) << Diagnose();
    const s_DynServices* services = zq::host::Services();

    const qsizetype before = m_ws.ReadLog().size();
    EXPECT_EQ(zq::host::CmdDbUsage(u""), 0);
    EXPECT_EQ(zq::host::CmdDbRefresh(u"0"), 0);
    EXPECT_TRUE(m_desk->Watchdog()->IsRefreshSuspended());
    EXPECT_TRUE(cmd.Execute(QStringLiteral("info")));
    EXPECT_EQ(zq::host::CmdDbRefresh(u"1"), 0);
    EXPECT_FALSE(m_desk->Watchdog()->IsRefreshSuspended());

    EXPECT_EQ(zq::host::CmdDbLog(u"1"), -1);  // one number only: nothing changes
    EXPECT_FALSE(m_desk->Watchdog()->IsStatementLogging());
    EXPECT_EQ(zq::host::CmdDbLog(u"1 1"), 0);
    EXPECT_TRUE(m_desk->Watchdog()->IsStatementLogging());
    EXPECT_EQ(zq::host::CmdDbLog(u"0 1"), 0);
    EXPECT_TRUE(m_desk->Database()->m_database.logStatements);
    EXPECT_EQ(zq::host::CmdDbLog(u""), 0);
    EXPECT_EQ(zq::host::CmdDbLog(u"0 0"), 0);

    EXPECT_EQ(services->AddPermissionStatement(u"GRANT SELECT ON AOPTION TO %user%"), 0);
    EXPECT_EQ(services->AddPermissionStatement(u"GRANT SELECT ON ABASE TO %user%"), 1);
    EXPECT_TRUE(cmd.Execute(QStringLiteral("uplist")));

    const QString log = m_ws.ReadLog().mid(before);
    EXPECT_TRUE(log.contains(QStringLiteral("REGISTRATION"))) << log.toStdString();  // a usage line
    EXPECT_TRUE(log.contains(QStringLiteral("Dynamic refresh is OFF")));
    EXPECT_TRUE(log.contains(QStringLiteral("DB updater: OFF")));
    EXPECT_TRUE(log.contains(QStringLiteral("Dynamic refresh is ON")));
    // The attachment numbers of both connections, read from the monitoring tables.
    const auto main = QRegularExpression(QStringLiteral("0 \\((\\d+)\\) is ON")).match(log);
    const auto watchdog = QRegularExpression(QStringLiteral("1 \\((\\d+)\\) is ON")).match(log);
    ASSERT_TRUE(main.hasMatch()) << log.toStdString();
    ASSERT_TRUE(watchdog.hasMatch()) << log.toStdString();
    EXPECT_NE(main.captured(1), watchdog.captured(1));
    EXPECT_TRUE(log.contains(QStringLiteral("002:\tGRANT SELECT ON ABASE TO %user%"))) << log.toStdString();

    m_desk->OnDisconnect();
    EXPECT_EQ(services->AddPermissionStatement(u"X"), 0);  // the statements went with the connection
}

TEST_F(AppSessionTest, ExitWhileConnectedAndNotConnected)
{
    Start({}, Modules());
    ASSERT_TRUE(m_desk->IsConnected()) << Diagnose();
    m_answers.SetAnswer(IDCANCEL);
    EXPECT_FALSE(m_desk->ExitApplication());
    EXPECT_TRUE(m_desk->IsConnected());
    m_answers.SetAnswer(IDOK);
    EXPECT_TRUE(m_desk->ExitApplication());
    EXPECT_FALSE(m_desk->IsConnected());
    EXPECT_EQ(zq::host::Reg().modules.GetSize(), 0);
    EXPECT_TRUE(m_desk->ExitApplication());  // not connected: still shuts down
    EXPECT_EQ(zq::host::Reg().commands.GetSize(), 17);
}

TEST_F(AppSessionTest, FailingModuleFailsTheConnectAndEveryModuleIsTakenDown)
{
    m_maxLogins = 1;  // the login comes back after the failure: cancel it then
    Start({}, {QStringLiteral("dload libzqStartCache.so"), QStringLiteral("dload libzqFixtureFeatures.so"),
               QStringLiteral("dload libzqFixtureFail3.so")});
    EXPECT_EQ(m_logins, 2);
    EXPECT_FALSE(m_desk->IsConnected());
    EXPECT_EQ(m_desk->Database(), nullptr);
    EXPECT_EQ(m_desk->Watchdog(), nullptr);
    EXPECT_EQ(zq::host::Reg().modules.GetSize(), 0);
    EXPECT_EQ(zq::host::Reg().commands.GetSize(), 17);
    bool reported = false;
    for (const auto& m : m_answers.Messages())
        reported = reported || m.text == QStringLiteral("One of the modules couldn't be initialised");
    EXPECT_TRUE(reported);
    const QString log = m_ws.ReadLog();
    const qsizetype phase3 = log.indexOf(QStringLiteral("libzqFixtureFeatures phase 3"));
    const qsizetype phase4 = log.indexOf(QStringLiteral("libzqFixtureFeatures phase 4"));
    const qsizetype phase2 = log.indexOf(QStringLiteral("libzqFixtureFeatures phase 2"));
    EXPECT_GE(phase3, 0);
    EXPECT_GT(phase4, phase3);
    EXPECT_GT(phase2, phase4);
}

// A record of an object type of its own (table 900), as another user's
// program would change it.
void SeedRecord(zq::test::ScratchDatabase& db, std::int64_t rID)
{
    auto s = db.attach();
    s.execute("CREATE TABLE T_ITEM (ID NUMERIC(18,0) NOT NULL PRIMARY KEY, REG_ID NUMERIC(18,0), NAME VARCHAR(255))");
    s.execute("INSERT INTO ATABLE (ID, NAME, \"TYPE\") VALUES (900, 'T_ITEM', 0)");
    s.execute("INSERT INTO OBJECT (ID, NAME, \"TYPE\", ICON) VALUES (900, 'Item', 0, 0)");
    s.execute("INSERT INTO OBJECT_TYPE (ID, NAME, OID, OTYPE, ICON) VALUES (1901, 'Folder', 900, 1, 1)");
    const std::string id = std::to_string(rID);
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, "
              "UMASK, \"TYPE\") VALUES (" + id + ", '10000" + id + "', 'T_ITEM', 1021, 1, 1, 900, 1, 0, 1, 0)");
    s.execute("INSERT INTO T_ITEM (ID, REG_ID, NAME) VALUES (" + id + ", " + id + ", 'Projects')");
}

using zq::test::WaitFor;

// The views layer in the running program: a view opened through the services
// table gets another user's change of a record once, through the watchdog's
// cache refresh; command 33949 holds the notices back until it is given again;
// function 33111 runs the user-job manager;
// the tool window and the record windows live as long as the connection.
TEST_F(AppSessionTest, ViewsGetRecordChangesFromTheWatchdog)
{
    constexpr std::int64_t record = 90001;
    SeedRecord(m_db, record);
    Start({}, Modules() << QStringLiteral("dload libzqFixtureViews.so"));
    ASSERT_TRUE(m_desk->IsConnected()) << Diagnose();
    // A second connection: the views are wired again, the notices not twice.
    m_desk->OnDisconnect();
    m_desk->OnConnect();
    ASSERT_TRUE(m_desk->IsConnected()) << Diagnose();
    // Declared by the edition module's defaults page, which this test does not load.
    zq::host::Reg().options.Set(QStringLiteral("langdiffcolor_bkg"), 0x00C0FFFF);
    zq::host::Reg().options.Set(QStringLiteral("noaccesscolor_bkg"), 0x00C0C0FF);
    QMdiArea* area = m_desk->MainFrame()->Mdi();
    const auto toolWindows = [area] {
        int n = 0;
        for (QMdiSubWindow* w : area->subWindowList())
            n += qobject_cast<CToolFrameBkg*>(w->widget()) != nullptr;
        return n;
    };
    EXPECT_EQ(toolWindows(), 1);

    QWidget* window = zq::host::Services()->OpenView(zq::viewsfixture::ManagerView);
    ASSERT_NE(window, nullptr) << Diagnose();
    QWidget* view = nullptr;
    ASSERT_TRUE(zq::test::WaitFor([&] {
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->property("notices").isValid())
                view = w;
        return view != nullptr;
    }));
    const auto notices = [view] { return view->property("notices").toInt(); };
    const QPointer<QWidget> recordWindow = zq::host::Services()->OpenRecord(record);
    ASSERT_FALSE(recordWindow.isNull()) << Diagnose();

    const auto change = [this](int language) {
        m_db.attach().execute("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = " + std::to_string(language)
                              + " WHERE ID = " + std::to_string(record));
    };
    change(1022);
    EXPECT_TRUE(WaitFor([&] { return notices() > 0; }, 15000)) << Diagnose();
    // Two more passes of the watchdog, their notices handled: nothing new.
    const int passes = m_desk->Watchdog()->RefreshCount();
    ASSERT_TRUE(WaitFor([&] { return m_desk->Watchdog()->RefreshCount() >= passes + 2; }, 20000));
    zq::test::HandlePending();
    EXPECT_EQ(notices(), 1);
    EXPECT_EQ(view->property("lastRID").toLongLong(), record);
    EXPECT_EQ(view->property("lastLocal").toInt(), 0);

    // Held back while switched off, delivered once switched on again.
    bool enabled = false;
    bool checked = false;
    ASSERT_TRUE(m_desk->CommandState(zq::app::cmd::ToggleChangeNotices, enabled, checked));
    EXPECT_FALSE(checked);
    EXPECT_TRUE(m_desk->OnCommand(zq::app::cmd::ToggleChangeNotices));
    ASSERT_TRUE(m_desk->CommandState(zq::app::cmd::ToggleChangeNotices, enabled, checked));
    EXPECT_TRUE(checked);
    change(1021);
    EXPECT_TRUE(WaitFor([] { return zq::host::views::Notifier().PendingCount() > 0; }, 15000));
    EXPECT_EQ(notices(), 1);
    EXPECT_TRUE(m_desk->OnCommand(zq::app::cmd::ToggleChangeNotices));
    EXPECT_TRUE(WaitFor([&] { return notices() > 1; }));
    EXPECT_EQ(notices(), 2);

    // Function 33111 ("&Modify...") runs the user-job manager.
    zq::host::Services()->Broadcast(std::array {zq::dyn::IdRequest(DYNMSG_FUNCTION, DYNFUNCID_USERJOBS_MODIFY)}.data());
    QString shown;
    zq::host::views::SetDialogRunner([&shown](QDialog& dialog) {
        shown = QString::fromLatin1(dialog.metaObject()->className());
        return int(QDialog::Rejected);
    });
    s_DynFunctionParam run {0, DYNMODE_RUN, DYNPLACE_MENU, 0, nullptr, DYNFUNCID_USERJOBS_MODIFY};
    zq::host::Reg().functions.Execute(DYNFUNCID_USERJOBS_MODIFY, &run);
    zq::host::views::SetDialogRunner({});
    EXPECT_EQ(shown, QStringLiteral("CUserJobManagerDlg"));

    m_desk->OnDisconnect();
    EXPECT_FALSE(m_desk->IsConnected());
    zq::test::HandlePending();
    EXPECT_EQ(toolWindows(), 0);
    EXPECT_TRUE(recordWindow.isNull() || !recordWindow->isVisible());  // closed before the modules went
}

// Windows still open when the program object goes (or a script says `quit`)
// are taken down before the code of their views is unloaded.
TEST_F(AppSessionTest, OpenViewsGoBeforeTheirModules)
{
    SeedRecord(m_db, 90001);
    Start({}, Modules() << QStringLiteral("dload libzqFixtureViews.so"));
    ASSERT_TRUE(m_desk->IsConnected()) << Diagnose();
    zq::host::Reg().options.Set(QStringLiteral("langdiffcolor_bkg"), 0x00C0FFFF);
    zq::host::Reg().options.Set(QStringLiteral("noaccesscolor_bkg"), 0x00C0C0FF);
    const QPointer<QWidget> view = zq::host::Services()->OpenView(zq::viewsfixture::ManagerView);
    const QPointer<QWidget> record = zq::host::Services()->OpenRecord(90001);
    ASSERT_TRUE(view && record) << Diagnose();
    zq::test::HandlePending();
    m_desk.reset();
    EXPECT_TRUE(view.isNull());
    EXPECT_TRUE(record.isNull());
    zq::test::HandlePending();
}

// The rights rule in the running program: records of tables without owners
// (a language, an index list, a classification) are deleted through the
// record operations, another user's account is not; the record window's
// access colour follows the lock of the administrator's own record.
TEST_F(AppSessionTest, RecordOperationsAndWindowsFollowTheRightsRule)
{
    constexpr std::int64_t record = 90001;
    SeedRecord(m_db, record);
    const std::vector<std::pair<std::int64_t, std::string>> unowned = {
        {90101, "INSERT INTO LANGUAGE_DOMAIN (ID, \"DOMAIN\", NAME, REG_ID, ACTIVE) VALUES (90201, 'xx', 'Testish', 90101, 1)"},
        {90102, "INSERT INTO LINDEX (ID, REG_ID, LINDEX, NAME, CODING) VALUES (90202, 90102, 977, 'Sizes', 1)"},
        {90103, "INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, REG_ID, CODE) VALUES (90203, 90103, '')"},
    };
    constexpr std::int64_t foreignAccount = 90104;
    {
        auto s = m_db.attach();
        // The items have owners, like tasks or accounts; the administrator owns this one.
        s.execute("UPDATE ATABLE SET \"TYPE\" = 76 WHERE ID = 900");
        s.execute("UPDATE REGISTRATION SET OWNERU = (SELECT u.ID FROM AUSER u JOIN AOPTION o ON o.NAME = 'DBADMIN'"
                  " AND u.NAME = o.\"VALUE\") WHERE ID = " + std::to_string(record));
        const char* tables[] = {"LANGUAGE_DOMAIN", "LINDEX", "GEOGRAPHIC_CLASSIFICATION"};
        const int oids[] = {30, 67, 81};
        for (std::size_t i = 0; i < unowned.size(); ++i) {
            const std::string id = std::to_string(unowned[i].first);
            s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") VALUES (" + id
                      + ", '10000" + id + "', '" + tables[i] + "', 1, 1, " + std::to_string(oids[i]) + ", 0, 0)");
            s.execute(unowned[i].second);
        }
        s.execute("INSERT INTO AUSER (ID, NAME, ABASE, UMASK) VALUES (90199, 'COLLEAGUE', 1, 1)");
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, OWNERG, UMASK, "
                  "\"TYPE\") VALUES (90104, '1000090104', 'ACCOUNT', 1, 2, 104, 90199, 90199, 0, 1, 0)");
        s.execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (90204, 90104, 'Colleague')");
    }
    Start({}, Modules() << QStringLiteral("dload libzqFixtureViews.so"));
    ASSERT_TRUE(m_desk->IsConnected()) << Diagnose();
    zq::host::Reg().options.Set(QStringLiteral("langdiffcolor_bkg"), 0x00C0FFFF);
    zq::host::Reg().options.Set(QStringLiteral("noaccesscolor_bkg"), 0x00C0C0FF);

    // The questions of the run are answered with OK (go on), the confirmation too.
    QStringList questions;
    zq::host::recordops::SetProgressFactory([&] { return std::make_unique<zq::recopstest::AnsweringProgress>(questions); });
    zq::host::views::SetDialogRunner([](QDialog& dialog) {
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("&OK"))
                button->click();
        return dialog.result();
    });
    ZqIDList list;
    for (const auto& [rID, sql] : unowned)
        list.Add(rID);
    list.Add(foreignAccount);
    zq::host::Services()->RID_Delete(&list, 0);
    zq::host::views::SetDialogRunner({});
    zq::host::recordops::SetProgressFactory({});

    EXPECT_EQ(std::vector<std::int64_t>(list.begin(), list.end()), (std::vector<std::int64_t> {90101, 90102, 90103}))
        << questions.join(QStringLiteral("; ")).toStdString() << Diagnose();
    // The refusal says whose the record is.
    EXPECT_EQ(questions, QStringList {QStringLiteral("ERROR: Access denied. You may not delete this record. It is owned "
                                                     "by the user COLLEAGUE; you are neither its owner nor a member of "
                                                     "its group.")});
    auto s = m_db.attach();
    EXPECT_EQ(s.queryValue("SELECT (SELECT COUNT(*) FROM LANGUAGE_DOMAIN WHERE ID = 90201) + (SELECT COUNT(*) FROM "
                           "LINDEX WHERE ID = 90202) + (SELECT COUNT(*) FROM GEOGRAPHIC_CLASSIFICATION WHERE ID = 90203)"
                           " FROM RDB$DATABASE"),
              "0");
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM ACCOUNT WHERE REG_ID = 90104"), "1");

    // His own record: writable until he locks it.
    auto* window = qobject_cast<CRecordSplitFrame*>(zq::host::Services()->OpenRecord(record));
    ASSERT_NE(window, nullptr) << Diagnose();
    const zq::win::COLORREF face = zq::win::sysColor(zq::win::SysColor::ButtonFace);
    EXPECT_EQ(window->StatusBar()->GetPaneColour(2), face);
    ZqIDList lock;
    lock.Add(record);
    zq::host::Services()->RID_Lock(&lock, 1, 0);
    ASSERT_EQ(lock.size(), 1u) << Diagnose();
    zq::host::Services()->NotifyRecordsChanged(&lock, 1);
    EXPECT_TRUE(WaitFor([&] { return window->StatusBar()->GetPaneColour(2) == 0x00C0C0FF; }));
    window->close();
    zq::test::HandlePending();
}

using zq::apptest::ShotDir;

TEST_F(AppSessionTest, Screenshots)
{
    Start({QStringLiteral("-console")}, Modules());
    ASSERT_TRUE(m_desk->IsConnected()) << Diagnose();
    CMainFrame* frame = m_desk->MainFrame();
    frame->showNormal();
    frame->resize(1000, 640);
    frame->StandardBar()->show();
    ASSERT_TRUE(zq::test::WaitForLayout(frame));
    zq::RootLog().Log(LogLevel::Info, u"%s", QStringLiteral("Screenshot of the connected main frame"));

    QImage shot = frame->grab().toImage();
    QPainter painter(&shot);
    // The console as the user sees it over the frame (a free window).
    ConsoleDialog* console = m_desk->Console();
    console->resize(560, 300);
    console->show();
    ASSERT_TRUE(zq::test::WaitForLayout(console));
    // Drawn with a plain caption bar, as a window manager would frame it.
    const QPoint at(shot.width() - console->width() - 24, shot.height() - console->height() - 40);
    const QRect caption(at.x() - 1, at.y() - 24, console->width() + 2, 24);
    painter.fillRect(caption, QColor(0x3c, 0x4a, 0x5c));
    painter.setPen(Qt::white);
    painter.drawText(caption.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, console->windowTitle());
    painter.drawPixmap(at, console->grab());
    painter.setPen(QColor(0x3c, 0x4a, 0x5c));
    painter.drawRect(QRect(at.x() - 1, at.y() - 1, console->width() + 1, console->height() + 1));
    // The "&Modules" menu opened under its title.
    QMenu* modules = frame->ModulesMenu();
    QMenuBar* bar = frame->menuBar();
    const QRect title = bar->actionGeometry(modules->menuAction());
    emit modules->aboutToShow();
    modules->adjustSize();
    modules->popup(frame->mapToGlobal(QPoint(title.left(), bar->height())));
    ASSERT_TRUE(zq::test::WaitFor([modules] { return modules->isVisible(); }));
    ASSERT_TRUE(zq::test::WaitForLayout(modules));
    painter.drawPixmap(title.left(), bar->geometry().bottom(), modules->grab());
    modules->hide();
    painter.end();
    EXPECT_TRUE(shot.save(ShotDir() + QStringLiteral("app-mainframe.png")));

    CLoginDlg login;
    login.SetProfileFile(m_ws.ProfileFile());
    login.Prepare();
    login.PasswordEdit()->setText(QStringLiteral("secret"));
    login.show();
    ASSERT_TRUE(zq::test::WaitForLayout(&login));
    EXPECT_TRUE(login.grab().save(ShotDir() + QStringLiteral("app-login.png")));

    CProfileEditorDlg editor(m_ws.ProfileFile(), QStringLiteral("Test"), true);
    editor.show();
    ASSERT_TRUE(zq::test::WaitForLayout(&editor));
    EXPECT_TRUE(editor.grab().save(ShotDir() + QStringLiteral("app-profile-editor.png")));
    zq::app::ProfileSheet sheet(m_ws.Profile());
    sheet.show();
    ASSERT_TRUE(zq::test::WaitForLayout(&sheet));
    EXPECT_TRUE(sheet.grab().save(ShotDir() + QStringLiteral("app-profile-sheet.png")));
    sheet.Tabs()->setCurrentIndex(1);
    ASSERT_TRUE(zq::test::WaitForLayout(&sheet));
    EXPECT_TRUE(sheet.grab().save(ShotDir() + QStringLiteral("app-profile-sheet-db.png")));
}

} // namespace

namespace {

// The server drops the program's attachments while it is connected (as when
// the server stops): the watchdog and the commands fail with errors, nothing
// crashes, and the user can still disconnect, connect again and exit.
class ServerSessionTest : public ::testing::Test
{
protected:
    void SetUp() override { zq::test::ensureApplication(); }
};

TEST_F(ServerSessionTest, LostConnectionGivesErrorsNotACrash)
{
    ZQ_REQUIRE_SERVER();
    zq::test::ScratchDatabase db(zq::test::ScratchDatabase::Kind::Server);
    zq::apptest::Workspace ws(db);
    zq::MessageAnswerer answers(IDOK);
    const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"), {QStringLiteral("dload libzqStartCache.so")});
    qputenv("ZQDESK_LOG", ws.LogFile().toLocal8Bit());
    auto desk = std::make_unique<CZqDesk>();
    int logins = 0;
    desk->SetLoginRunner(zq::apptest::WorkspaceLogin(ws, logins, 2));
    desk->SetLanguageChooser([](QList<s_SelectRow>&) { return false; });
    ASSERT_TRUE(desk->InitInstance({QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-autoexec"), autoexec},
                                   ProgramDir()));
    zq::test::HandlePending();  // the connect the start queued
    ASSERT_TRUE(desk->IsConnected()) << ws.ReadLog().toStdString();

    {
        zq::fb::FbSession admin = db.attach();
        admin.execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    }
    // The watchdog ticks against the dead connection, then the user goes on.
    ASSERT_NE(desk->Watchdog(), nullptr);
    EXPECT_TRUE(zq::test::WaitFor([&] { return desk->Watchdog()->ErrorCount() > 0; }, 20000));
    zq::host::Reg().commands.Execute(QStringLiteral("info"));
    zq::test::HandlePending();
    EXPECT_TRUE(desk->ExitApplication());
    EXPECT_FALSE(desk->IsConnected());
    EXPECT_EQ(desk->Watchdog(), nullptr);
    EXPECT_EQ(zq::host::Reg().commands.GetSize(), 17);

    desk->OnConnect();  // the server is still there: a new connect works
    EXPECT_TRUE(desk->IsConnected()) << ws.ReadLog().toStdString();
    EXPECT_TRUE(desk->ExitApplication());
    desk.reset();
    zq::test::HandlePending();
}

} // namespace

namespace {

// The first login on a new database takes the desktop's language when the
// database has it active; otherwise the user is asked (here: the first
// language is ticked).
TEST(FirstLoginLanguage, TheDesktopsLanguageOrTheQuestion)
{
    zq::test::ensureApplication();
    const QByteArray savedLang = qgetenv("LANG");
    struct Case {
        const char* lang;
        const char* language;  // LANGUAGE
        const char* domain;    // of the actual language after the login; empty: the one ticked
        int questions;
    };
    const Case cases[] = {
        {"de_AT.UTF-8", "", "de", 0},
        {"ja_JP.UTF-8", "fr:de", "fr", 0},
        {"ja_JP.UTF-8", "", "", 1},
        {"C.UTF-8", "de", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.language);
        zq::test::ScratchDatabase db;
        zq::apptest::Workspace ws(db);
        zq::MessageAnswerer answers(IDOK);
        const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"), {QStringLiteral("dload libzqStartCache.so")});
        qputenv("ZQDESK_LOG", ws.LogFile().toLocal8Bit());
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        qputenv("LANG", c.lang);
        qputenv("LANGUAGE", c.language);
        auto desk = std::make_unique<CZqDesk>();
        int logins = 0;
        int questions = 0;
        std::int64_t ticked = 0;
        desk->SetLoginRunner(zq::apptest::WorkspaceLogin(ws, logins, 1));
        desk->SetLanguageChooser([&](QList<s_SelectRow>& rows) {
            ++questions;
            rows.first().ticked = 1;
            ticked = rows.first().ID;
            return true;
        });
        ASSERT_TRUE(desk->InitInstance({QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-autoexec"), autoexec},
                                       ProgramDir()));
        zq::test::HandlePending();  // the connect the start queued
        ASSERT_TRUE(desk->IsConnected()) << ws.ReadLog().toStdString();
        EXPECT_EQ(questions, c.questions);
        if (*c.domain) {
            EXPECT_EQ(db.attach().queryColumn("SELECT \"DOMAIN\" FROM LANGUAGE_DOMAIN WHERE ID = " + std::to_string(desk->ActualLanguage())),
                      std::vector<std::string> {c.domain});
        } else {
            EXPECT_EQ(desk->ActualLanguage(), ticked);
        }
        EXPECT_EQ(answers.Count(), 0) << answers.LastText().toStdString();
        EXPECT_TRUE(desk->ExitApplication());
        desk.reset();
        zq::test::HandlePending();
    }
    qputenv("LANG", savedLang);
    qunsetenv("LANGUAGE");
}

} // namespace
