// The running program drives its windows: the application object with its
// real main frame on a real embedded database, the program's own application
// class (guarded event delivery) and a fixture module that owns a list view,
// a record form and a directory view. Menu and toolbar commands reach the
// active window and take their states from it; "&Modules" and
// "Import / E&xport" fill and run; "Save user interface" writes every
// window's layout; the services slots answer; what a handler throws is
// reported and the program runs on; Tab walks through the views.
#include "AppTestSupport.h"
#include "fixtures/DeskFixture.h"

#include "host/app/CHelpWindow.h"
#include "host/app/CLoginDlg.h"
#include "host/app/CMainFrame.h"
#include "host/app/CTopFrameList.h"
#include "host/app/CZqDesk.h"
#include "host/app/CommandIds.h"
#include "host/HostContext.h"
#include "host/views/CDynViewWindows.h"
#include "host/views/DialogRunner.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/CIniFile.h"
#include "facade/CDBThread.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ImageList.h"
#include "platform/qtlayer/WindowMessages.h"
#include "platform/qtlayer/tests/QtTestSupport.h"
#include "protocol/DynMessageTables.h"
#include "ui/CColorStatusBar.h"
#include "ui/CExtList.h"
#include "ui/CTreeEdit.h"
#include "ui/frames/CDirFrame.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/CSplitFrame.h"
#include "ui/frames/FrameIds.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace zq::app::cmd;
namespace fx = zq::deskfixture;
using zq::apptest::ProgramDir;

constexpr std::int64_t RecordA = 91001;  // 910:1, the record the windows show
constexpr std::int64_t RecordB = 91002;
constexpr std::int64_t RecordC = 91003;
constexpr std::int64_t RecordD = 91004;
constexpr std::int64_t NoteE = 91005;    // 910:2, whose record view is a window of its own view's making
constexpr std::int64_t LinkIndex = 10;

using zq::test::WaitFor;
using zq::apptest::ShotDir;

// Records of table 910 (object type 910:1), linked A->B, B->C, B->D, D->A
// with relation index 10: a small tree with a circle in it.
void SeedRecords(zq::test::ScratchDatabase& db)
{
    auto s = db.attach();
    s.execute("CREATE TABLE T_DESK (ID NUMERIC(18,0) NOT NULL PRIMARY KEY, REG_ID NUMERIC(18,0), NAME VARCHAR(255))");
    s.execute("INSERT INTO ATABLE (ID, NAME, \"TYPE\") VALUES (910, 'T_DESK', 0)");
    s.execute("INSERT INTO OBJECT (ID, NAME, \"TYPE\", ICON) VALUES (910, 'Desk', 0, 0)");
    s.execute("INSERT INTO OBJECT_TYPE (ID, NAME, OID, OTYPE, ICON) VALUES (1911, 'Desk item', 910, 1, 13)");
    s.execute("INSERT INTO OBJECT_TYPE (ID, NAME, OID, OTYPE, ICON) VALUES (1912, 'Desk note', 910, 2, 13)");
    s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, UMASK, \"TYPE\") "
              "VALUES (91005, '1000091005', 'T_DESK', 1021, 1, 2, 910, 1, 0, 1, 0)");
    s.execute("INSERT INTO T_DESK (ID, REG_ID, NAME) VALUES (91005, 91005, 'Epsilon note')");
    const std::pair<std::int64_t, const char*> rows[] = {
        {RecordA, "Alpha office"}, {RecordB, "Beta branch"}, {RecordC, "Gamma store"}, {RecordD, "Delta depot"}};
    for (const auto& [rID, name] : rows) {
        const std::string id = std::to_string(rID);
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, OWNERU, OWNERG, "
                  "UMASK, \"TYPE\") VALUES (" + id + ", '10000" + id + "', 'T_DESK', 1021, 1, 1, 910, 1, 0, 1, 0)");
        s.execute("INSERT INTO T_DESK (ID, REG_ID, NAME) VALUES (" + id + ", " + id + ", '" + name + "')");
    }
    const std::pair<std::int64_t, std::int64_t> links[] = {{RecordA, RecordB}, {RecordB, RecordC}, {RecordB, RecordD}, {RecordD, RecordA}};
    int n = 0;
    for (const auto& [from, to] : links)
        s.execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" + std::to_string(95000 + ++n) + ", "
                  + std::to_string(from) + ", " + std::to_string(to) + ", " + std::to_string(LinkIndex) + ")");
}

QString Rid(std::int64_t rID)
{
    return QStringLiteral("10000%1").arg(rID);
}

// The fixture's view inside a window (it keeps the commands it got).
QWidget* FixtureView(QWidget* window)
{
    if (!window)
        return nullptr;
    if (window->property("commands").isValid())
        return window;
    // A record window's form is in its upper area (the lower one lists the linked records).
    if (auto* frame = qobject_cast<CRecordSplitFrame*>(window); frame && frame->UpperFolder())
        window = frame->UpperFolder();
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->property("commands").isValid() && w->isVisible())
            return w;
    return nullptr;
}

// The record window of a desk note: a plain window that the view's own open
// function makes, as a module may make one.
QWidget* OpenNoteWindow(int rIDLow, int rIDHigh)
{
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    const std::int64_t rID = (static_cast<std::int64_t>(rIDHigh) << 32) | static_cast<std::uint32_t>(rIDLow);
    window->setWindowTitle(QStringLiteral("Desk note %1").arg(rID));
    window->resize(320, 200);
    return window;
}

QList<int> Commands(QWidget* view)
{
    QList<int> out;
    for (const QVariant& v : view->property("commands").toList())
        out << v.toInt();
    return out;
}


class AppDeskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zq::apptest::EnsureDeskApplication("AppDeskTest");
        zq::test::ensureApplication();
        SeedRecords(m_db);
        const QString script = m_ws.Script(QStringLiteral("autoexec.cmd"),
                                           {QStringLiteral("dload libzqStartCache.so"), QStringLiteral("dload libzqFixtureDesk.so")});
        m_desk = zq::apptest::StartDesk(m_ws, script, m_logins);
        ASSERT_NE(m_desk, nullptr) << Diagnose();
        ASSERT_TRUE(WaitFor([this] { return m_desk->IsConnected(); }, 30000)) << Diagnose();
        // Declared by the edition module's defaults page, which is not loaded here.
        zq::host::Reg().options.Set(QStringLiteral("langdiffcolor_bkg"), 0x00C0FFFF);
        zq::host::Reg().options.Set(QStringLiteral("noaccesscolor_bkg"), 0x00C0C0FF);
        // Shared variables that the edition module asks the host for.
        for (const char16_t* name : {u"ddrid", u"ddridinfo"}) {
            const s_DynMessage m = zq::dyn::NameRequest(DYNMSG_OPTION, name);
            Services()->Broadcast(&m);
        }
        Frame()->showNormal();
        Frame()->resize(1100, 700);
    }

    void TearDown() override
    {
        zq::host::views::SetDialogRunner({});
        m_desk.reset();
        zq::test::HandlePending();
    }

    std::string Diagnose() const { return zq::apptest::Diagnose(m_ws, m_answers); }

    CMainFrame* Frame() const { return m_desk->MainFrame(); }
    QAction* MenuAction(int id) const { return Frame()->findChild<QAction*>(QStringLiteral("cmd%1").arg(id)); }
    QAction* Button(int id) const { return Frame()->findChild<QAction*>(QStringLiteral("button%1").arg(id)); }
    const s_DynServices* Services() const { return zq::host::Services(); }

    // Makes a top-level frame the most recently activated one.
    bool Activate(QWidget* window)
    {
        window->activateWindow();
        return WaitFor([window] { return zq::app::TopFrames().MainWindow() == window; });
    }

    QWidget* OpenList()
    {
        QWidget* w = Services()->OpenView(fx::ListView);
        if (w) {
            EXPECT_TRUE(zq::test::WaitForLayout(w));
        }
        return w;
    }

    QWidget* OpenRecord(std::int64_t rID)
    {
        QWidget* w = Services()->OpenRecord(rID);
        if (w) {
            EXPECT_TRUE(zq::test::WaitForLayout(w));
        }
        return w;
    }

    // The texts of a menu as it shows when it opens.
    static QStringList Open(QMenu* menu)
    {
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }

    static QAction* Item(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    zq::test::ScratchDatabase m_db;
    zq::apptest::Workspace m_ws {m_db};
    zq::MessageAnswerer m_answers {IDOK};
    std::unique_ptr<CZqDesk> m_desk;
    int m_logins = 0;
};

// The Record, Edit and View commands of the menu bar and the Standard
// toolbar reach the active window's view and show its states: the list view
// in its MDI window, then a record window; with no view they are disabled.
TEST_F(AppDeskTest, MenuAndToolbarCommandsReachTheActiveWindow)
{
    const int menuCommands[] = {RecordNew, RecordDelete, RecordOpen, RecordDetails, RecordDuplicate, ChangeOwner,
                                ChangeOriginalLanguage, OpenByRID, EditCut, EditCopy, EditPaste, FindText, FindRID,
                                Refresh, HideSelection};
    const int buttons[] = {Refresh, RecordOpen, RecordNew, RecordDelete, RecordDuplicate, FindText, ChangeOwner,
                           ChangeOriginalLanguage, RecordDetails, Shares, Translations};

    // Only the tool window is open: view commands have nobody to go to.
    Frame()->UpdateCommandStates();
    for (int id : menuCommands) {
        SCOPED_TRACE(id);
        ASSERT_NE(MenuAction(id), nullptr);
        EXPECT_FALSE(MenuAction(id)->isEnabled());
    }
    for (int id : buttons)
        EXPECT_FALSE(Button(id)->isEnabled()) << id;

    QWidget* list = OpenList();
    ASSERT_NE(list, nullptr) << Diagnose();
    ASSERT_TRUE(Activate(Frame()));
    QPointer<QWidget> record = OpenRecord(RecordA);
    ASSERT_FALSE(record.isNull()) << Diagnose();

    struct Case {
        const char* what;
        QWidget* window;    // the window to activate
        QWidget* viewHost;  // where the fixture view lives
    };
    for (const Case& c : {Case {"list view", Frame(), list}, Case {"record window", record.data(), record.data()}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Activate(c.window));
        QWidget* view = FixtureView(c.viewHost);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Frame()->ActiveChild(),
                  c.window == Frame() ? qobject_cast<QMdiSubWindow*>(list)->widget() : static_cast<QWidget*>(record.data()));
        view->setProperty("commands", QVariantList());
        view->setProperty("deleteEnabled", false);
        Frame()->UpdateCommandStates();
        for (int id : menuCommands) {
            SCOPED_TRACE(id);
            EXPECT_EQ(MenuAction(id)->isEnabled(), id != RecordDelete);  // the view says so
        }
        EXPECT_TRUE(MenuAction(HideSelection)->isChecked());
        EXPECT_FALSE(Button(RecordDelete)->isEnabled());
        view->setProperty("deleteEnabled", true);
        view->setProperty("hideSelection", false);
        Frame()->UpdateCommandStates();
        EXPECT_TRUE(MenuAction(RecordDelete)->isEnabled());
        EXPECT_TRUE(Button(RecordDelete)->isEnabled());
        EXPECT_FALSE(MenuAction(HideSelection)->isChecked());

        QList<int> expected;
        for (int id : menuCommands) {
            MenuAction(id)->trigger();
            // A record window applies Cut, Copy and Paste to its focused
            // control itself; its form never sees them.
            const bool clipboard = id == EditCut || id == EditCopy || id == EditPaste;
            if (!(clipboard && c.window == record.data()))
                expected << id;
        }
        for (int id : buttons) {
            Button(id)->trigger();
            expected << id;
        }
        EXPECT_EQ(Commands(view), expected);
    }
}

// The bar's buttons follow what their states depend on without anyone
// asking for them: a selection made or cleared in the active view by the
// program itself; the key of a menu item asks the item's route before the
// key is matched; an idle program asks no route for any state.
TEST_F(AppDeskTest, CommandStatesFollowTheirViewWhenItChanges)
{
    QWidget* listWindow = OpenList();
    ASSERT_NE(listWindow, nullptr) << Diagnose();
    ASSERT_TRUE(Activate(Frame()));
    QWidget* view = FixtureView(listWindow);
    ASSERT_NE(view, nullptr);
    auto* list = view->findChild<CExtList*>();
    ASSERT_NE(list, nullptr);
    view->setProperty("deleteFollowsSelection", true);
    list->clearSelection();
    ASSERT_TRUE(zq::test::WaitFor([&] { return !Button(RecordDelete)->isEnabled(); }, 5000));

    list->setCurrentRow(1);
    EXPECT_TRUE(zq::test::WaitFor([&] { return Button(RecordDelete)->isEnabled(); }, 5000)) << "a selected row enables Delete";
    EXPECT_TRUE(MenuAction(RecordDelete)->isEnabled());
    list->clearSelection();
    EXPECT_TRUE(zq::test::WaitFor([&] { return !Button(RecordDelete)->isEnabled(); }, 5000)) << "no selection, no Delete";

    // The view allows Delete now, and nothing has told the frame.
    view->setProperty("deleteFollowsSelection", false);
    view->setProperty("deleteEnabled", true);
    view->setProperty("commands", QVariantList());
    ASSERT_FALSE(MenuAction(RecordDelete)->isEnabled());
    list->setFocus();
    ASSERT_TRUE(zq::test::WaitFor([&] { return list->hasFocus(); }, 5000));
    QTest::keyClick(list, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(zq::test::WaitFor([&] { return Commands(view).contains(RecordDelete); }, 5000)) << "Ctrl+D reached the view";

    // Idle: until the watchdog has passed twice more, no state is asked for.
    zq::test::HandlePending();
    ASSERT_NE(m_desk->Watchdog(), nullptr);
    const int asked = view->property("stateQueries").toInt();
    const int ticks = m_desk->Watchdog()->TickCount();
    ASSERT_TRUE(zq::test::WaitFor([&] { return m_desk->Watchdog()->TickCount() >= ticks + 2; }, 20000));
    zq::test::HandlePending();
    EXPECT_EQ(view->property("stateQueries").toInt(), asked) << "an idle program asks no command state";
}

// "&Modules" fills its nested submenus when they open and runs what is
// chosen; a plain function is enabled only where a view handles it; a user
// job under "Import / E&xport" runs its process; "&Modify..." opens the
// user-job manager.
TEST_F(AppDeskTest, ModulesAndUserJobMenusFillAndRun)
{
    QMenu* modules = Frame()->ModulesMenu();
    EXPECT_EQ(Open(modules), (QStringList {QStringLiteral("Desk &list"), QStringLiteral("Desk &tools"), QStringLiteral("-"),
                                          QStringLiteral("Desk plain"), QStringLiteral("Desk unhandled")}));
    EXPECT_FALSE(Item(modules, QStringLiteral("Desk plain"))->isEnabled()) << "no view handles it yet";
    Item(modules, QStringLiteral("Desk &list"))->trigger();  // a view function opens its view
    ASSERT_TRUE(WaitFor([this] { return Services()->GetViewWindow(fx::ListView) != nullptr; }, 10000)) << Diagnose();
    QWidget* listWindow = Services()->GetViewWindow(fx::ListView);
    ASSERT_TRUE(zq::test::WaitForLayout(listWindow));
    ASSERT_TRUE(Activate(Frame()));

    Open(modules);
    QAction* plain = Item(modules, QStringLiteral("Desk plain"));
    EXPECT_TRUE(plain->isEnabled());
    EXPECT_FALSE(Item(modules, QStringLiteral("Desk unhandled"))->isEnabled());
    plain->trigger();
    EXPECT_EQ(Commands(FixtureView(listWindow)), QList<int> {fx::PlainHandled});

    QMenu* tools = Item(modules, QStringLiteral("Desk &tools"))->menu();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(Open(tools), (QStringList {QStringLiteral("Desk &nested"), QStringLiteral("Desk t&hrow")}));
    QMenu* nested = Item(tools, QStringLiteral("Desk &nested"))->menu();
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(Open(nested), QStringList {QStringLiteral("Desk &run")});
    Item(nested, QStringLiteral("Desk &run"))->trigger();
    EXPECT_EQ(qApp->property("deskRuns").toInt(), 1);
    EXPECT_EQ(qApp->property("deskLastView").toInt(), fx::ListView);
    Open(modules);  // a refill drops the old submenus; the new ones fill again
    tools = Item(modules, QStringLiteral("Desk &tools"))->menu();
    EXPECT_EQ(Open(tools).size(), 2);

    s_UserJob job;
    job.id = 33800;
    job.name = QStringLiteral("Desk job");
    job.processID = fx::Process;
    job.flags = 1;
    zq::host::Reg().userJobs.Add(job);
    QMenu* jobs = Frame()->findChild<QMenu*>(QStringLiteral("jobsMenu"));
    ASSERT_NE(jobs, nullptr);
    EXPECT_EQ(Open(jobs), (QStringList {QStringLiteral("Desk job"), QStringLiteral("-"), QStringLiteral("&Modify...")}));
    EXPECT_TRUE(Item(jobs, QStringLiteral("Desk job"))->isEnabled());
    Item(jobs, QStringLiteral("Desk job"))->trigger();
    EXPECT_EQ(qApp->property("deskJobRuns").toInt(), 1);
    QString shown;
    zq::host::views::SetDialogRunner([&shown](QDialog& dialog) {
        shown = QString::fromLatin1(dialog.metaObject()->className());
        return int(QDialog::Rejected);
    });
    Item(jobs, QStringLiteral("&Modify..."))->trigger();
    EXPECT_EQ(shown, QStringLiteral("CUserJobManagerDlg"));

    // An item whose function is gone runs nothing and says so.
    const qsizetype before = m_ws.ReadLog().size();
    Frame()->RunCommand(62999);
    EXPECT_TRUE(m_ws.ReadLog().mid(before).contains(QStringLiteral("Command 62999 is not available"))) << Diagnose();
}

// "Save user interface" writes the layout of every open view and record
// window (and the bars); windows opened again come back with it. Record
// windows keep theirs per record kind (slot 68).
TEST_F(AppDeskTest, SaveUserInterfaceWritesEveryWindowAndReopeningRestoresIt)
{
    QWidget* list = OpenList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Activate(Frame()));
    Frame()->RunCommand(ToolWindow);  // the tool column of the view's frame
    auto* split = qobject_cast<CSplitFrame*>(qobject_cast<QMdiSubWindow*>(list)->widget());
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->Splitter()->ColumnCount(), 2);
    auto* record = qobject_cast<CRecordSplitFrame*>(OpenRecord(RecordA));
    ASSERT_NE(record, nullptr) << Diagnose();
    EXPECT_NE(record->LowerFolder(), nullptr) << "a record kind with pages shows them at once";
    record->resize(760, 520);
    ASSERT_TRUE(zq::test::WaitForLayout(record));
    ASSERT_EQ(record->Splitter()->RowCount(), 2);

    QString key;
    Services()->GetObjectTypeKey(&key, RecordA);
    EXPECT_EQ(key, QStringLiteral("910:1"));
    EXPECT_EQ(record->LayoutSection(), key);

    ASSERT_TRUE(Activate(Frame()));
    MenuAction(SaveUserInterface)->trigger();
    const CIniFile gui(zq::host::Context().guiIniPath);
    EXPECT_EQ(gui.GetInt(QStringLiteral("SPLITFRM_FLAGS"), QStringLiteral("VIEW-%1").arg(fx::ListView)), 1);
    EXPECT_EQ(gui.GetInt(QStringLiteral("RECORD_FLAGS"), key) & 2, 2);
    QString pos;
    EXPECT_TRUE(gui.GetString(QStringLiteral("RECORD_OPENPOS"), pos, key));
    const QStringList parts = pos.split(u';');
    ASSERT_EQ(parts.size(), 4) << pos.toStdString();
    EXPECT_EQ(parts[2].toInt() - parts[0].toInt(), 760);
    QString bars;
    EXPECT_TRUE(gui.GetString(QStringLiteral("State"), bars, QStringLiteral("GUI")));

    record->close();
    list->close();
    zq::test::HandlePending();
    list = OpenList();
    ASSERT_NE(qobject_cast<QMdiSubWindow*>(list), nullptr) << (list ? list->metaObject()->className() : "null");
    split = qobject_cast<CSplitFrame*>(qobject_cast<QMdiSubWindow*>(list)->widget());
    ASSERT_NE(split, nullptr) << (qobject_cast<QMdiSubWindow*>(list)->widget() ? qobject_cast<QMdiSubWindow*>(list)->widget()->metaObject()->className() : "no widget");
    EXPECT_EQ(split->Splitter()->ColumnCount(), 2);
    record = qobject_cast<CRecordSplitFrame*>(OpenRecord(RecordA));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Splitter()->RowCount(), 2);
    EXPECT_EQ(record->size(), QSize(760, 520)) << "the size saved, not grown by the frame";
    // The lower area shows its page without View > Child window.
    ASSERT_NE(record->LowerFolder(), nullptr);
    EXPECT_NE(record->LowerFolder()->Page(), nullptr);
    EXPECT_TRUE(WaitFor([&] { return record->Splitter()->sizes().value(1) >= 50; }))
        << record->Splitter()->sizes().value(0) << " " << record->Splitter()->sizes().value(1);
    // Another record of the same kind takes the same layout.
    auto* other = qobject_cast<CRecordSplitFrame*>(OpenRecord(RecordB));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Splitter()->RowCount(), 2);
}

// "&Tile horizontally" stacks the MDI windows in full-width rows, "&Tile
// vertically" puts them side by side in full-height columns.
TEST_F(AppDeskTest, TileHorizontallyAndVertically)
{
    ASSERT_NE(OpenList(), nullptr);
    ASSERT_NE(Services()->OpenView(fx::DirView), nullptr);
    ASSERT_TRUE(zq::test::WaitForLayout(Frame()));
    QMdiArea* mdi = Frame()->Mdi();
    const QRect area = mdi->viewport()->rect();
    struct Case {
        const char* what;
        int command;
        bool sideBySide;
    };
    for (const Case& c : {Case {"horizontally", WindowTileHorz, false}, Case {"vertically", WindowTileVert, true}}) {
        SCOPED_TRACE(c.what);
        MenuAction(c.command)->trigger();
        ASSERT_TRUE(zq::test::WaitForLayout(Frame()));
        const QList<QMdiSubWindow*> windows = mdi->subWindowList();
        ASSERT_EQ(windows.size(), 3);  // the tool window, the list, the directory
        for (QMdiSubWindow* w : windows) {
            SCOPED_TRACE(w->windowTitle().toStdString());
            EXPECT_FALSE(w->isMaximized());
            if (c.sideBySide) {
                EXPECT_EQ(w->height(), area.height());
                EXPECT_NEAR(w->width(), area.width() / 3.0, 1.0);
            } else {
                EXPECT_EQ(w->width(), area.width());
                EXPECT_NEAR(w->height(), area.height() / 3.0, 1.0);
            }
        }
    }
}

// The services slots that name windows, the directory slots, icons, the
// link search, record kinds and the connection-local list of related records.
TEST_F(AppDeskTest, ServicesSlotsAnswer)
{
    const s_DynServices* s = Services();
    QWidget* list = OpenList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Activate(Frame()));
    QWidget* listView = FixtureView(list);

    // 3, 12, 22 and 39 follow the most recently activated top-level frame.
    struct WindowCase {
        const char* what;
        bool record;
    };
    QPointer<QWidget> record = OpenRecord(RecordA);
    ASSERT_FALSE(record.isNull());
    for (const WindowCase& c : {WindowCase {"main frame", false}, WindowCase {"record window", true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Activate(c.record ? record.data() : Frame()));
        EXPECT_EQ(s->GetWindowHandle(u"wnd"), c.record ? record.data() : static_cast<QWidget*>(Frame()));
        EXPECT_EQ(s->GetWindowHandle(u"main"), nullptr);
        EXPECT_EQ(s->GetActiveViewID(), c.record ? 0 : fx::ListView);
        EXPECT_EQ(s->GetActiveRecordID(), c.record ? RecordA : 0);
    }
    EXPECT_EQ(s->GetViewID(Frame()), fx::ListView);
    EXPECT_EQ(s->GetViewID(listView), fx::ListView);

    // 17, 18, 19, 21 on a directory frame whose roots are A and C.
    CIniFile(zq::host::Context().guiIniPath)
        .WriteString(QStringLiteral("ROOTELEMENTS"), Rid(RecordA) + u';' + Rid(RecordC) + u';', QStringLiteral("VIEW-%1").arg(fx::DirView));
    QWidget* dirWindow = s->OpenView(fx::DirView);
    ASSERT_NE(dirWindow, nullptr) << Diagnose();
    ASSERT_TRUE(zq::test::WaitForLayout(dirWindow));
    auto* dir = dirWindow->findChild<CDirFrame*>();
    ASSERT_NE(dir, nullptr);
    QWidget* beside = FixtureView(dir->RightPane());
    ASSERT_NE(beside, nullptr);
    const ZqIDList tables {fx::Table};
    EXPECT_EQ(s->InitDirView(fx::Table, &tables, static_cast<int>(LinkIndex), 0, 0, beside), 1);
    ZqIDList roots;
    EXPECT_EQ(s->GetDirRoots(beside, &roots), 0);
    std::sort(roots.begin(), roots.end());
    EXPECT_EQ(roots, (ZqIDList {RecordA, RecordC}));
    s->MarkDirItem(beside, RecordC, 2);
    EXPECT_EQ(s->GetDirItem(beside, 2), RecordC);
    s->MarkDirItem(beside, RecordA, 0);  // without bit 1 nothing changes
    EXPECT_EQ(s->GetDirItem(beside, 2), RecordC);
    dir->Tree()->TreeCtrl()->setCurrentItem(dir->Tree()->TreeCtrl()->FindItem(RecordA));
    EXPECT_EQ(s->GetDirItem(beside, 1), RecordA);
    EXPECT_EQ(s->GetDirItem(beside, 0), -1);

    // Null and stale window handles are logged and answered with nothing.
    auto* gone = new QWidget;
    delete gone;
    for (QWidget* bad : {static_cast<QWidget*>(nullptr), gone, listView}) {
        const qsizetype before = m_ws.ReadLog().size();
        EXPECT_EQ(s->GetDirItem(bad, 1), 0);
        EXPECT_EQ(s->InitDirView(fx::Table, &tables, 10, 0, 0, bad), 0);
        ZqIDList none;
        s->GetDirRoots(bad, &none);
        EXPECT_TRUE(none.IsEmpty());
        EXPECT_TRUE(m_ws.ReadLog().mid(before).contains(QStringLiteral("GetDirItem"))) << Diagnose();
    }
    EXPECT_EQ(s->GetViewID(gone), 0);

    // 35: icons join the shared lists and keep their number.
    for (int large : {0, 1}) {
        SCOPED_TRACE(large);
        auto* images = reinterpret_cast<zq::win::ImageList*>(large ? zq::host::Context().imageLarge : zq::host::Context().imageSmall);
        ASSERT_NE(images, nullptr);
        const int count = images->count();
        QPixmap red(64, 64);
        red.fill(Qt::red);
        const QIcon icon(red);
        EXPECT_EQ(s->AddIcon(&icon, large), count);
        EXPECT_EQ(images->count(), count + 1);
        EXPECT_EQ(images->pixmap(count).size(), images->imageSize());
        const QIcon empty;
        EXPECT_EQ(s->AddIcon(&empty, large), -1);
    }

    // 68: the record kind; an unknown record gives nothing.
    QString key;
    EXPECT_EQ(*s->GetObjectTypeKey(&key, RecordB), QStringLiteral("910:1"));
    EXPECT_TRUE(s->GetObjectTypeKey(&key, 999999)->isEmpty());

    // 70: CONNTMP of the main connection holds the records below, circles end.
    CDynDatabase* db = m_desk->Database();
    struct TempCase {
        std::int64_t from;
        int flag;
        ZqIDList expected;
    };
    for (const TempCase& c : {TempCase {RecordA, 0, {RecordB, RecordC, RecordD}}, TempCase {RecordC, 1, {RecordA, RecordB, RecordD}},
                              TempCase {RecordC, 0, {}}}) {
        SCOPED_TRACE(c.from);
        QString table;
        QString column;
        EXPECT_EQ(s->FillRelTemp(c.from, LinkIndex, c.flag, &table, &column), 1);
        EXPECT_EQ(table, QStringLiteral("CONNTMP"));
        EXPECT_EQ(column, QStringLiteral("ID"));
        CExtIDArray ids;
        db->m_database.SQL(ids, QStringLiteral("SELECT ID FROM CONNTMP ORDER BY ID"), true);
        EXPECT_EQ(ZqIDList(ids.begin(), ids.end()), c.expected);
    }

    // 66: the link search in two levels ends on the circle; the caller's
    // query gives the pairs.
    struct SearchCase {
        const char* what;
        int upwards;
        std::int64_t from;
        QList<std::int64_t> expected;  // the first values of the pairs found
    };
    const char16_t* select = u"SELECT r.ID, o.REL_INDEX FROM REGISTRATION r, OBJECT_RELATION2 o WHERE o.REL_INDEX = 10";
    for (const SearchCase& c : {SearchCase {"down", 0, RecordA, {RecordA, RecordB, RecordC, RecordD}},
                                SearchCase {"up", 1, RecordC, {RecordA, RecordB, RecordD}}}) {
        SCOPED_TRACE(c.what);
        CIDPairArray pairs;
        EXPECT_EQ(s->SearchDir(select, c.from, 0, c.upwards, &pairs), 1);
        QList<std::int64_t> found;
        for (const s_IDPair& p : pairs)
            found << p.first;
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.expected);
    }
}

// What a module's handler throws through a menu command, a window message
// (sent or posted) or an event: a user exception ends the action quietly, a
// database error or any other exception is logged and shown once; the
// program runs on and the next command works.
TEST_F(AppDeskTest, ThrowingHandlersLeaveTheProgramRunning)
{
    QWidget* list = OpenList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Activate(Frame()));
    QWidget* view = FixtureView(list);
    ASSERT_NE(view, nullptr);
    auto* target = dynamic_cast<zq::win::MsgTarget*>(view);
    ASSERT_NE(target, nullptr);

    struct Route {
        const char* name;
        std::function<void(int kind)> fire;
    };
    const Route routes[] = {
        {"function", [this](int kind) {
             // Chosen in "&Modules" > "Desk &tools".
             qApp->setProperty("deskThrow", kind);
             QMenu* modules = Frame()->ModulesMenu();
             Open(modules);
             QMenu* tools = Item(modules, QStringLiteral("Desk &tools"))->menu();
             Open(tools);
             Item(tools, QStringLiteral("Desk t&hrow"))->trigger();
         }},
        {"command", [this, view](int kind) {
             view->setProperty("throwOn", RecordNew);
             view->setProperty("throwKind", kind);
             MenuAction(RecordNew)->trigger();
             view->setProperty("throwOn", 0);
         }},
        {"message", [target](int kind) {
             EXPECT_EQ(zq::win::sendMsg(target, fx::ThrowMessage, static_cast<zq::win::WPARAM>(kind), 0), 0);
         }},
        {"message", [view](int kind) {
             zq::win::postMsg(view, fx::ThrowMessage, static_cast<zq::win::WPARAM>(kind), 0);
             zq::test::HandlePending();
         }},
        {"event", [view](int kind) {
             QCoreApplication::postEvent(view, new QEvent(static_cast<QEvent::Type>(QEvent::User + 1 + kind)));
             zq::test::HandlePending();
         }},
    };
    for (const Route& route : routes) {
        for (int kind = 0; kind < 3; ++kind) {
            const QString text = QStringLiteral("desk %1 %2").arg(QString::fromLatin1(route.name), QString::fromLatin1(fx::KindNames[kind]));
            SCOPED_TRACE(text.toStdString());
            const auto boxes = m_answers.Messages().size();
            const qsizetype before = m_ws.ReadLog().size();
            route.fire(kind);
            const QString log = m_ws.ReadLog().mid(before);
            EXPECT_TRUE(log.contains(text)) << log.toStdString();
            EXPECT_EQ(m_answers.Messages().size() - boxes, kind == 0 ? 0u : 1u) << "shown once, user exceptions not at all";
            if (kind > 0) {
                EXPECT_EQ(m_answers.LastText(), text);
            }
        }
    }
    // The program goes on: the next command reaches the view.
    view->setProperty("commands", QVariantList());
    MenuAction(RecordOpen)->trigger();
    EXPECT_EQ(Commands(view), QList<int> {RecordOpen});
    EXPECT_TRUE(m_desk->IsConnected());
}

// The titles of a menu bar's popups.
QStringList Titles(QMenuBar* bar)
{
    QStringList titles;
    for (QAction* a : bar->actions())
        titles << a->text();
    return titles;
}

QMenu* Popup(QMenuBar* bar, const QString& title)
{
    for (QAction* a : bar->actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

// A view's own menu stands in the menu bar of the frame that holds its
// window while the window is active: before "&Windows" in the main frame,
// before "&?" in a record window. Its commands reach the window it was shown
// for and take their states from it; it goes when another window becomes
// active. A menu no module has is logged and the bar stays usable.
TEST_F(AppDeskTest, AViewsOwnMenuShowsWhileItsWindowIsActive)
{
    QWidget* list = OpenList();
    ASSERT_NE(list, nullptr) << Diagnose();
    ASSERT_TRUE(Activate(Frame()));
    QWidget* view = FixtureView(list);
    ASSERT_NE(view, nullptr);
    QMenuBar* bar = Frame()->menuBar();
    ASSERT_TRUE(WaitFor([&] { return Titles(bar).contains(QStringLiteral("Desk e&xtras")); })) << Diagnose();
    const QStringList titles = Titles(bar);
    EXPECT_EQ(titles.indexOf(QStringLiteral("Desk e&xtras")), titles.indexOf(QStringLiteral("Import / E&xport")) + 1);
    EXPECT_EQ(titles.indexOf(QStringLiteral("Desk &more")), titles.indexOf(QStringLiteral("&Windows")) - 1);

    QMenu* extras = Popup(bar, QStringLiteral("Desk e&xtras"));
    ASSERT_NE(extras, nullptr);
    EXPECT_EQ(Open(extras), (QStringList {QStringLiteral("Desk &handled"), QStringLiteral("-"), QStringLiteral("Desk &unhandled")}));
    struct StateCase {
        bool viewSays;
        const char* item;
        bool enabled;
    };
    for (const StateCase& c : {StateCase {true, "Desk &handled", true}, StateCase {false, "Desk &handled", false},
                               StateCase {true, "Desk &unhandled", false}}) {
        SCOPED_TRACE(c.item);
        view->setProperty("extrasEnabled", c.viewSays);
        Open(extras);
        EXPECT_EQ(Item(extras, QString::fromLatin1(c.item))->isEnabled(), c.enabled);
    }
    view->setProperty("extrasEnabled", true);
    view->setProperty("commands", QVariantList());
    Item(extras, QStringLiteral("Desk &handled"))->trigger();
    QMenu* more = Popup(bar, QStringLiteral("Desk &more"));
    ASSERT_NE(more, nullptr);
    Open(more);
    Item(more, QStringLiteral("Desk &second"))->trigger();
    EXPECT_EQ(Commands(view), (QList<int> {fx::MenuHandled, fx::MenuSecond}));

    // Another window active: the menu goes; back again: it is there.
    QMdiArea* mdi = Frame()->Mdi();
    QMdiSubWindow* tool = nullptr;
    for (QMdiSubWindow* sub : mdi->subWindowList())
        if (sub != list)
            tool = sub;
    ASSERT_NE(tool, nullptr) << "the tool window";
    mdi->setActiveSubWindow(tool);
    EXPECT_TRUE(WaitFor([&] { return !Titles(bar).contains(QStringLiteral("Desk e&xtras")); }));
    mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(list));
    EXPECT_TRUE(WaitFor([&] { return Titles(bar).contains(QStringLiteral("Desk e&xtras")); }));

    // A record window shows its page's menu in its own bar, before "&?".
    QPointer<CRecordSplitFrame> record = qobject_cast<CRecordSplitFrame*>(OpenRecord(RecordA));
    ASSERT_FALSE(record.isNull()) << Diagnose();
    ASSERT_TRUE(Activate(record));
    QWidget* form = FixtureView(record);
    ASSERT_NE(form, nullptr);
    QStringList recordTitles = Titles(record->menuBar());
    ASSERT_EQ(recordTitles.value(recordTitles.size() - 2), QStringLiteral("Desk &record extras")) << recordTitles.join(u',').toStdString();
    QMenu* recordExtras = Popup(record->menuBar(), QStringLiteral("Desk &record extras"));
    Open(recordExtras);
    form->setProperty("commands", QVariantList());
    Item(recordExtras, QStringLiteral("Desk &handled"))->trigger();
    EXPECT_EQ(Commands(form), QList<int> {fx::MenuHandled});

    // The related-records page names a menu that no module has: logged, no
    // popup, the window's other menus work on.
    qsizetype before = m_ws.ReadLog().size();
    // A record kind never laid out opens with its lower pages shown.
    if (!record->LowerFolder())
        record->RouteCommand(zq::frames::CmdChildWindow);
    ASSERT_TRUE(zq::test::WaitForLayout(record));
    auto* links = record->findChild<CFrameView*>(QStringLiteral("DeskLinks"));
    if (!links)
        for (CFrameView* v : record->findChildren<CFrameView*>())
            if (v != form && v->property("commands").isValid())
                links = v;
    ASSERT_NE(links, nullptr);
    record->SetActiveView(links, true);
    // The log file names the source of each entry, developer mode or not.
    EXPECT_TRUE(m_ws.ReadLog().mid(before).contains(
        QStringLiteral("CDynModules::FindMenuResource: Menu resource %1 does not exist").arg(fx::MissingMenu)))
        << Diagnose();
    EXPECT_FALSE(Titles(record->menuBar()).contains(QStringLiteral("Desk &record extras")));
    links->setProperty("commands", QVariantList());
    record->RouteCommand(RecordOpen);
    EXPECT_EQ(Commands(links), QList<int> {RecordOpen});
    record->SetActiveView(qobject_cast<CFrameView*>(form), true);
    EXPECT_TRUE(Titles(record->menuBar()).contains(QStringLiteral("Desk &record extras")));
    record->close();
    zq::test::HandlePending();

    // A view whose enable query throws: the item shows disabled, one log
    // line, no message, and the menu works on.
    ASSERT_TRUE(Activate(Frame()));
    mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(list));
    ASSERT_TRUE(WaitFor([&] { return Popup(bar, QStringLiteral("Desk e&xtras")) != nullptr; }));
    extras = Popup(bar, QStringLiteral("Desk e&xtras"));
    const auto boxes = m_answers.Messages().size();
    before = m_ws.ReadLog().size();
    for (int id : {int(fx::MenuHandled), int(RecordNew)}) {
        view->setProperty("throwState", id);
        view->setProperty("throwKind", 1);
        Open(extras);
        Frame()->UpdateCommandStates();
        Frame()->UpdateCommandStates();
        EXPECT_FALSE(id == fx::MenuHandled ? Item(extras, QStringLiteral("Desk &handled"))->isEnabled()
                                           : MenuAction(RecordNew)->isEnabled());
    }
    view->setProperty("throwState", 0);
    const QString log = m_ws.ReadLog().mid(before);
    EXPECT_EQ(log.count(QStringLiteral("desk state db")), 1) << log.toStdString();
    EXPECT_EQ(m_answers.Messages().size(), boxes) << "nothing shown";
    Open(extras);
    EXPECT_TRUE(Item(extras, QStringLiteral("Desk &handled"))->isEnabled());

    // A command from the menu of a window closed meanwhile goes nowhere.
    QPointer<QAction> handled = Item(extras, QStringLiteral("Desk &handled"));
    view->setProperty("commands", QVariantList());
    before = m_ws.ReadLog().size();
    qobject_cast<QMdiSubWindow*>(list)->close();
    ASSERT_FALSE(handled.isNull());
    handled->trigger();
    EXPECT_TRUE(m_ws.ReadLog().mid(before).contains(QStringLiteral("Command %1: the window of its menu is closed").arg(fx::MenuHandled)))
        << Diagnose();
    EXPECT_TRUE(Commands(view).isEmpty());
    EXPECT_TRUE(WaitFor([&] { return !Titles(bar).contains(QStringLiteral("Desk e&xtras")); }));
    EXPECT_TRUE(m_desk->IsConnected());
}

// The commands of the main menu ask for the view the user is in: the view a
// window was opened for, whatever panes it is made of; a query of that view
// finds the pane that answers, also while another pane is active.
TEST_F(AppDeskTest, MenuCommandsAndQueriesSpeakForTheWindowsView)
{
    QWidget* window = Services()->OpenView(fx::DirView);
    ASSERT_NE(window, nullptr) << Diagnose();
    ASSERT_TRUE(zq::test::WaitForLayout(window));
    ASSERT_TRUE(Activate(Frame()));
    QMenu* modules = Frame()->ModulesMenu();
    Open(modules);
    QMenu* tools = Item(modules, QStringLiteral("Desk &tools"))->menu();
    Open(tools);
    QMenu* nested = Item(tools, QStringLiteral("Desk &nested"))->menu();
    Open(nested);
    Item(nested, QStringLiteral("Desk &run"))->trigger();
    EXPECT_EQ(qApp->property("deskLastView").toInt(), fx::DirView) << "not the list pane's class";

    auto* frame = qobject_cast<CSplitFrame*>(qobject_cast<QMdiSubWindow*>(window)->widget());
    ASSERT_NE(frame, nullptr);
    auto* dir = frame->findChild<CDirFrame*>();
    ASSERT_NE(dir, nullptr);
    CFrameView* tree = nullptr;
    for (CFrameView* v : zq::frames::ViewsIn(dir))
        if (!v->property("commands").isValid())
            tree = v;
    ASSERT_NE(tree, nullptr);
    for (CFrameView* active : {static_cast<CFrameView*>(qobject_cast<CFrameView*>(FixtureView(window))), tree}) {
        SCOPED_TRACE(active == tree ? "the tree is active" : "the list is active");
        frame->SetActiveView(active, false);
        s_DynViewState state {};
        ZqIDList rIDs;
        EXPECT_EQ(Services()->QueryView(fx::DirView, &state, &rIDs), 1);
        EXPECT_EQ(state.table, fx::Table);
    }
    // A record window's page answers for its view too.
    QPointer<QWidget> record = OpenRecord(RecordA);
    ASSERT_FALSE(record.isNull());
    s_DynViewState state {};
    EXPECT_EQ(Services()->QueryView(fx::FormView, &state, nullptr), 1);
    EXPECT_EQ(state.table, fx::Table);
}

// Tab and Shift+Tab leave the last (first) field of a view for the next
// (previous) view of the frame, which becomes the active view; inside a view
// the ordinary tab order stays.
TEST_F(AppDeskTest, TabWalksThroughTheViewsOfAFrame)
{
    auto* record = qobject_cast<CRecordSplitFrame*>(OpenRecord(RecordA));
    ASSERT_NE(record, nullptr);
    if (!record->LowerFolder())
        record->RouteCommand(zq::frames::CmdChildWindow);
    ASSERT_TRUE(Activate(record));
    ASSERT_TRUE(zq::test::WaitForLayout(record));
    auto* name = record->findChild<QLineEdit*>(QStringLiteral("Name"));
    auto* city = record->findChild<QLineEdit*>(QStringLiteral("City"));
    auto* filter = record->findChild<QLineEdit*>(QStringLiteral("Filter"));
    ASSERT_TRUE(name && city && filter);
    struct Step {
        QLineEdit* from;
        Qt::Key key;
        QLineEdit* to;
    };
    for (const Step& step : {Step {name, Qt::Key_Tab, city}, Step {city, Qt::Key_Tab, filter}, Step {filter, Qt::Key_Tab, name},
                             Step {name, Qt::Key_Backtab, filter}, Step {filter, Qt::Key_Backtab, city}}) {
        SCOPED_TRACE(step.from->objectName().toStdString() + (step.key == Qt::Key_Tab ? " Tab" : " Shift+Tab"));
        step.from->setFocus();
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == step.from; }));
        QTest::keyClick(step.from, step.key, step.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == step.to; }))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
        EXPECT_TRUE(zq::frames::IsInside(step.to, record->GetActiveView()));
    }
}

// The console commands that read the connection, and what they say about
// arguments they do not understand.
TEST_F(AppDeskTest, ConsoleCommandsTellAboutTheConnectionAndBadInput)
{
    auto& cmd = zq::host::Reg().commands;
    for (const char16_t* name : {u"dblog"}) {
        const s_DynMessage m = zq::dyn::NameRequest(DYNMSG_COMMAND, name);
        Services()->Broadcast(&m);
    }
    struct Case {
        const char* line;
        QStringList expected;
    };
    const Case cases[] = {
        {"info", {QStringLiteral("Connected to: ") + QString::fromStdString(m_db.connectName()), QStringLiteral("DB user: SYSDBA"),
                  QStringLiteral("App. user: "), QStringLiteral("DB ID: 1"), QStringLiteral("DB updater: ON")}},
        {"vopen abc", {QStringLiteral("'abc' is not a view number")}},
        {"dblog x", {QStringLiteral("'x' not understood")}},
        {"dblog 0", {QStringLiteral("'0' not understood")}},
        {"load /nonexistent/script.cmd", {QStringLiteral("Script file '/nonexistent/script.cmd' cannot be opened")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const qsizetype before = m_ws.ReadLog().size();
        EXPECT_TRUE(cmd.Execute(QString::fromLatin1(c.line)));
        const QString log = m_ws.ReadLog().mid(before);
        for (const QString& e : c.expected)
            EXPECT_TRUE(log.contains(e)) << e.toStdString() << "\n" << log.toStdString();
    }
    const qsizetype before = m_ws.ReadLog().size();
    const auto boxes = m_answers.Messages().size();
    EXPECT_TRUE(cmd.Execute(QStringLiteral("dblog")));
    const QString log = m_ws.ReadLog().mid(before);
    const auto main = QRegularExpression(QStringLiteral("0 \\((\\d+)\\) is OFF")).match(log);
    const auto watchdog = QRegularExpression(QStringLiteral("1 \\((\\d+)\\) is OFF")).match(log);
    ASSERT_TRUE(main.hasMatch() && watchdog.hasMatch()) << log.toStdString();
    EXPECT_NE(main.captured(1), watchdog.captured(1));
    EXPECT_EQ(m_answers.Messages().size(), boxes) << "no box on Firebird";
}

// F1 shows the help file in the program's own window, formatted; the
// desktop's program for it is never asked (for Markdown it may be an editor
// in the terminal the program came from): a stand-in xdg-open that records
// its calls is not called. The window's button hands the desktop the HTML
// it shows; where the desktop has no program or fails, the reason is shown
// below the text. A missing file or setting is named. A picture of the
// help, named beside the file, is shown no wider than the window, and the
// desktop's copy finds it too.
TEST_F(AppDeskTest, HelpShowsInTheProgramAndOffersTheDesktopsViewer)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("zqDesk.ini"));
    QDir(dir.path()).mkpath(QStringLiteral("doc"));
    QDir(dir.path()).mkpath(QStringLiteral("bin"));
    QFile help(dir.filePath(QStringLiteral("doc/help.md")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("# Running the desk\n\nPress *F1*.\n\n![A wide picture](pictures/wide.png)\n");
    help.close();
    QDir(dir.path()).mkpath(QStringLiteral("doc/pictures"));
    QImage wide(2400, 60, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    ASSERT_TRUE(wide.save(dir.filePath(QStringLiteral("doc/pictures/wide.png"))));
    // Stand-ins of xdg-open, one per case, in a folder of their own.
    const auto opener = [&dir](const char* folder, const QByteArray& script) {
        QDir(dir.path()).mkpath(QString::fromLatin1(folder));
        QFile f(dir.filePath(QStringLiteral("%1/xdg-open").arg(QLatin1String(folder))));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return dir.filePath(QString::fromLatin1(folder));
    };
    const QString called = dir.filePath(QStringLiteral("called"));
    const QString records = opener("records", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + called.toUtf8() + "'\nexit 0\n");
    const QString fails = opener("fails", "#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n");
    const QString savedIni = zq::host::Context().iniPath;
    const QString savedDir = zq::host::Context().appDir;
    zq::host::Context().iniPath = ini;
    zq::host::Context().appDir = dir.path() + u'/';
    const QByteArray savedPath = qgetenv("PATH");
    const auto calls = [&called] {
        QFile f(called);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    };
    // F1, the desktop's opener on the PATH.
    struct Case {
        const char* what;
        const char* file;  // HELPFILE; null: no key
        bool window;       // shown in the program
        QString message;   // the message instead
    };
    const Case cases[] = {
        {"the help file", "sub/../doc/help.md", true, QString()},
        {"no file", "doc/../doc/missing.md", false,
         QStringLiteral("Help '%1' couldn't be started: the file is missing").arg(dir.filePath(QStringLiteral("doc/missing.md")))},
        {"no setting", nullptr, false, QStringLiteral("Help couldn't be started: no help file is set (HELPFILE in %1)").arg(ini)},
    };
    qputenv("PATH", records.toLocal8Bit());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(ini);
        if (c.file)
            CIniFile(ini).WriteString(QStringLiteral("HELPFILE"), QString::fromLatin1(c.file));
        m_answers.Clear();
        m_desk->OnHelp();
        auto* window = Frame()->findChild<CHelpWindow*>();
        const bool visible = window && window->isVisible();
        EXPECT_EQ(visible, c.window);
        if (visible) {
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Help - help.md"));
            EXPECT_TRUE(window->Text()->toPlainText().startsWith(QStringLiteral("Running the desk"))) << "markdown shown formatted";
            EXPECT_EQ(HelpPicture(*window->Text()->document(), QStringLiteral("pictures/wide.png")).width(), 2400);
            bool fitted = false;
            for (QTextBlock block = window->Text()->document()->begin(); block.isValid(); block = block.next())
                for (auto it = block.begin(); !it.atEnd(); ++it)
                    if (it.fragment().charFormat().isImageFormat()) {
                        const double width = it.fragment().charFormat().toImageFormat().width();
                        fitted = width > window->Text()->viewport()->width() / 2 && width <= window->Text()->viewport()->width();
                    }
            EXPECT_TRUE(fitted) << "the picture is shown at the window's width";
            EXPECT_FALSE(window->Reason()->isVisible());
            EXPECT_EQ(m_answers.Count(), 0) << m_answers.LastText().toStdString();
            window->close();
        } else {
            EXPECT_EQ(m_answers.LastText(), c.message);
        }
        EXPECT_EQ(calls(), QStringList()) << "F1 never asks the desktop";
    }

    // The button, with each desktop.
    CIniFile(ini).WriteString(QStringLiteral("HELPFILE"), QStringLiteral("doc/help.md"));
    m_answers.Clear();
    m_desk->OnHelp();
    auto* window = Frame()->findChild<CHelpWindow*>();
    ASSERT_NE(window, nullptr);
    struct Desktop {
        const char* what;
        QString path;  // the folder searched for xdg-open
        QString why;   // below the text; empty: opened
    };
    const Desktop desktops[] = {
        {"a desktop that opens it", records, QString()},
        {"no xdg-open", dir.filePath(QStringLiteral("bin")),
         QStringLiteral("The program 'xdg-open' that opens files on this desktop could not be started")},
        {"no program for the file", fails, QStringLiteral("xdg-open: no method available for opening")},
    };
    for (const Desktop& d : desktops) {
        SCOPED_TRACE(d.what);
        QFile::remove(called);
        qputenv("PATH", d.path.toLocal8Bit());
        QTest::mouseClick(window->DesktopButton(), Qt::LeftButton);
        if (d.why.isEmpty()) {
            ASSERT_TRUE(WaitFor([&] { return calls().size() == 1; }));
            const QString handed = calls().first();
            EXPECT_TRUE(handed.endsWith(QStringLiteral("/help.html"))) << handed.toStdString() << ": the HTML shown, not the Markdown";
            QFile html(handed);
            ASSERT_TRUE(html.open(QIODevice::ReadOnly));
            const QByteArray content = html.readAll();
            EXPECT_TRUE(content.contains("Running the desk") && content.contains("<html")) << content.left(200).toStdString();
            // The picture, named as in the guide, from the guide's folder.
            EXPECT_TRUE(content.contains("<base href=\"" + QUrl::fromLocalFile(dir.filePath(QStringLiteral("doc")) + u'/').toEncoded() + "\""))
                << content.left(400).toStdString();
            EXPECT_TRUE(content.contains("pictures/wide.png"));
            EXPECT_FALSE(window->Reason()->isVisible()) << window->Reason()->text().toStdString();
        } else {
            EXPECT_TRUE(WaitFor([&] { return window->Reason()->isVisible(); }));
            EXPECT_TRUE(window->Reason()->text().contains(d.why)) << window->Reason()->text().toStdString();
        }
        EXPECT_EQ(m_answers.Count(), 0) << m_answers.LastText().toStdString();
    }
    window->close();
    qputenv("PATH", savedPath);
    zq::host::Context().iniPath = savedIni;
    zq::host::Context().appDir = savedDir;
}

// The title names the database; windows carry the program's picture or
// their own. Screenshots of the frame with a view, a record window and the
// "&Modules" menu unfolded.
TEST_F(AppDeskTest, TitleIconsAndScreenshots)
{
    EXPECT_TRUE(Frame()->windowTitle().contains(QStringLiteral("on DB '%1'").arg(QString::fromStdString(m_db.connectName()))))
        << Frame()->windowTitle().toStdString();
    EXPECT_FALSE(Frame()->windowTitle().contains(QStringLiteral("Local database")));
    EXPECT_FALSE(QApplication::windowIcon().isNull());

    QWidget* list = OpenList();
    ASSERT_NE(list, nullptr);
    const auto* images = reinterpret_cast<const zq::win::ImageList*>(zq::host::Context().imageSmall);
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(list->windowIcon().pixmap(16).toImage(), images->pixmap(12).toImage()) << "the picture of its function";
    for (QMdiSubWindow* sub : Frame()->Mdi()->subWindowList())
        EXPECT_FALSE(sub->windowIcon().isNull()) << sub->windowTitle().toStdString();
    QWidget* record = OpenRecord(RecordA);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->windowIcon().pixmap(16).toImage(), images->pixmap(13).toImage()) << "the record kind's picture";

    ASSERT_TRUE(Activate(Frame()));
    Frame()->StandardBar()->show();
    ASSERT_TRUE(zq::test::WaitForLayout(Frame()));
    QImage shot = Frame()->grab().toImage();
    QPainter painter(&shot);
    // The record window over the frame, with a plain caption bar as a window manager draws it.
    record->resize(520, 340);
    ASSERT_TRUE(zq::test::WaitForLayout(record));
    const QPoint at(shot.width() - record->width() - 30, shot.height() - record->height() - 50);
    zq::apptest::PaintFloatingWindow(painter, record, at);
    // "&Modules" and its nested submenus unfolded.
    QMenu* modules = Frame()->ModulesMenu();
    QMenuBar* bar = Frame()->menuBar();
    const QRect title = bar->actionGeometry(modules->menuAction());
    Open(modules);
    modules->adjustSize();
    QPoint menuAt(title.left(), bar->geometry().bottom());
    painter.drawPixmap(menuAt, modules->grab());
    QMenu* tools = Item(modules, QStringLiteral("Desk &tools"))->menu();
    Open(tools);
    tools->adjustSize();
    const QRect toolsItem = modules->actionGeometry(tools->menuAction());
    menuAt += QPoint(modules->width() - 4, toolsItem.top());
    painter.drawPixmap(menuAt, tools->grab());
    QMenu* nested = Item(tools, QStringLiteral("Desk &nested"))->menu();
    Open(nested);
    nested->adjustSize();
    menuAt += QPoint(tools->width() - 4, tools->actionGeometry(nested->menuAction()).top());
    painter.drawPixmap(menuAt, nested->grab());
    painter.end();
    EXPECT_TRUE(shot.save(ShotDir() + QStringLiteral("app-desk-mainframe.png")));
    EXPECT_TRUE(record->grab().save(ShotDir() + QStringLiteral("app-desk-record.png")));
}

// Every record window belongs to the main frame, the host's own and one a
// view's open function made: a transient window of the dialog kind (which
// window managers keep above the main frame and minimise with it; Qt names
// the owner to X11 only for that kind) with its minimise and maximise
// buttons. The Windows menu lists them after the MDI windows and brings one
// forward, minimised or behind the main frame.
TEST_F(AppDeskTest, RecordWindowsBelongToTheMainFrameAndTheWindowsMenuBringsThemForward)
{
    static const s_DynView noteView = zq::dyn::ViewRow(62090, u"Desk note", 0, nullptr, &OpenNoteWindow, DYNVIEW_RECORD);
    static const s_DynViewPlace notePlace {fx::Table, 2, 62090};
    ASSERT_EQ(Services()->AddView(&noteView), 1);
    Services()->AddViewPlace(&notePlace);
    ASSERT_NE(OpenList(), nullptr) << Diagnose();
    QPointer<QWidget> record = OpenRecord(RecordA);
    QPointer<QWidget> note = OpenRecord(NoteE);
    ASSERT_FALSE(record.isNull()) << Diagnose();
    ASSERT_FALSE(note.isNull()) << Diagnose();
    ASSERT_NE(Frame()->windowHandle(), nullptr);
    for (QWidget* window : {record.data(), note.data()}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        EXPECT_TRUE(window->isWindow());
        EXPECT_EQ(window->windowType(), Qt::Dialog);
        EXPECT_TRUE(window->windowFlags().testFlags(Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint));
        ASSERT_NE(window->windowHandle(), nullptr);
        EXPECT_EQ(window->windowHandle()->transientParent(), Frame()->windowHandle());
        EXPECT_TRUE(window->isVisible());
    }
    // The user clicks the main frame: the record windows stay open and shown.
    ASSERT_TRUE(Activate(Frame()));
    EXPECT_TRUE(record->isVisible() && !record->isMinimized());
    EXPECT_TRUE(note->isVisible() && !note->isMinimized());

    const auto listed = [this](QWidget* window) -> QAction* {
        Open(Frame()->WindowsMenu());
        for (QAction* a : Frame()->WindowsMenu()->actions())
            if (a->text().endsWith(QLatin1Char(' ') + window->windowTitle()))
                return a;
        return nullptr;
    };
    const QStringList items = Open(Frame()->WindowsMenu());
    const qsizetype list = items.indexOf(QRegularExpression(QStringLiteral("^&\\d+ Desk list")));
    ASSERT_GE(list, 0) << items.join(u'|').toStdString();
    for (QWidget* window : {record.data(), note.data()}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        QAction* item = listed(window);
        ASSERT_NE(item, nullptr) << Open(Frame()->WindowsMenu()).join(u'|').toStdString();
        EXPECT_GT(Frame()->WindowsMenu()->actions().indexOf(item), list) << "after the MDI windows";
        // Minimised, or behind the main frame: the item brings it forward.
        window->showMinimized();
        ASSERT_TRUE(Activate(Frame()));
        item->trigger();
        EXPECT_TRUE(WaitFor([window] { return window->isVisible() && !window->isMinimized(); }, 5000));
        EXPECT_TRUE(WaitFor([window] { return zq::app::TopFrames().MainWindow() == window; }, 5000));
    }
    // A closed window leaves the list.
    note->close();
    ASSERT_TRUE(WaitFor([&note] { return note.isNull(); }, 5000));
    EXPECT_EQ(Open(Frame()->WindowsMenu()).filter(QStringLiteral("Desk note")), QStringList());
    EXPECT_NE(listed(record), nullptr);
}

// Thread message 2015 shows "CLIP" on mid grey in pane 3 of the status bar,
// and a timer clears the pane a second later.
TEST_F(AppDeskTest, ThreadMessage2015ShowsClipUntilItsTimerClearsIt)
{
    CColorStatusBar* status = Frame()->Status();
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(status->GetPaneText(3).isEmpty());
    ASSERT_TRUE(zq::win::postUiThreadMsg(zq::win::WM_SHOW_CLIP, 0, 0));
    // The posted message handled now, before any timer can run.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(status->GetPaneText(3), QStringLiteral("CLIP"));
    EXPECT_EQ(status->GetPaneColour(3), zq::win::rgb(128, 128, 128));
    EXPECT_TRUE(WaitFor([status] { return status->GetPaneText(3).isEmpty(); }, 10000)) << "the timer clears it";
}

} // namespace
