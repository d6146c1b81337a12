// Every menu of the real program as the user meets it: the program as
// shipped on an installation made by the first-run script, every view the
// edition offers opened from its menu (two more with `vopen` in the
// console), records of every kind made from those views' New commands and
// opened in their record windows. One table lists, per window, each command
// it offers in the menu bar, the right-click menus, the menu Ctrl+N opens
// in a list and the toolbar;
// the walk checks that it is there, that its state is the window's answer,
// and that choosing it reaches the window (the route's trace names the view
// that took it) or shows what it opens. Views and commands the modules build
// but the edition does not offer are listed with the reason.
#include "tests/support/FirstDay.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/CutTexts.h"
#include "tests/support/GuideCommands.h"
#include "tests/support/WaitFor.h"

#include "host/app/CMainFrame.h"
#include "host/app/CZqDesk.h"
#include "host/app/ConsoleDialog.h"
#include "platform/qtlayer/CommandRouting.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/FrameIds.h"
#include "ui/TextContrast.h"
#include "ui/frames/CFolderTabCtrl.h"
#include "ui/grid/CExtGrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QFileInfo>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using namespace zq::firstday;

// ---- where a command is and what choosing it does ------------------------------

enum class Place {
    MenuBar,      // the menu bar of the window's frame (path: popup title, items)
    Rows,         // right click on the window's list rows (path: the items)
    Corner,       // right click on the list's top-left cell
    CheckColumn,  // right click on the list's first check column
    Form,         // right click on the window outside its list
    Tree,         // right click on the empty area of the window's tree
    RecordNew,    // "&Record" > "&New" of the menu bar, then the item of the menu it opens (path)
    NewKey,       // Ctrl+N in the window's list, then the item of the menu it opens (path: the items)
    Search,       // not a command: the list shows every record (its "&ignore tree selection" and "&Find"), the first is current
    Toolbar,      // a button of the frame's toolbar (path: its tip)
    Key,          // a key of the window (path: the key's name)
};

enum class Then {
    Routed,     // the window's view took the command (the route's trace)
    RouteOnly,  // the command went along the window's route; no view of this window handles it
    Opens,      // a window opens: a record window, named by `detail` (its title begins so)
    Dialog,     // a dialog opens whose title contains `detail`; it is closed again
    Present,    // only present with its state: running it is a case of its own (the reason in `detail`)
};

struct Row {
    const char* window;
    Place place;
    QStringList path;
    bool enabled;
    Then then;
    const char* detail;
    const char* page = nullptr;  // a record window's lower page, by its tab (the shown one when null)
};

// The managers the "&Modules" menu opens, the views two console commands
// open, then the record windows their New commands make.
const std::map<QString, QStringList> MenuOpened = {
    {QStringLiteral("accounts"), {QStringLiteral("&Modules"), QStringLiteral("Account manager")}},
    {QStringLiteral("diary"), {QStringLiteral("&Modules"), QStringLiteral("&Diary")}},
    {QStringLiteral("files"), {QStringLiteral("&Modules"), QStringLiteral("&File manager")}},
    {QStringLiteral("notes"), {QStringLiteral("&Modules"), QStringLiteral("&Note manager")}},
    {QStringLiteral("reminders"), {QStringLiteral("&Modules"), QStringLiteral("&Reminders")}},
    {QStringLiteral("tasks"), {QStringLiteral("&Modules"), QStringLiteral("&Task manager")}},
    {QStringLiteral("opportunities"), {QStringLiteral("&Modules"), QStringLiteral("&Business"), QStringLiteral("&Opportunity manager")}},
    {QStringLiteral("product classes"), {QStringLiteral("&Modules"), QStringLiteral("&Business"), QStringLiteral("&Product cls.")}},
    {QStringLiteral("databases"),
     {QStringLiteral("&Modules"), QStringLiteral("&Administration"), QStringLiteral("&Database"), QStringLiteral("&Database list")}},
    {QStringLiteral("groups"),
     {QStringLiteral("&Modules"), QStringLiteral("&Administration"), QStringLiteral("&Database"), QStringLiteral("&Group list")}},
    {QStringLiteral("users"),
     {QStringLiteral("&Modules"), QStringLiteral("&Administration"), QStringLiteral("&Database"), QStringLiteral("&User list")}},
    {QStringLiteral("languages"),
     {QStringLiteral("&Modules"), QStringLiteral("&Administration"), QStringLiteral("&Classifications"),
      QStringLiteral("Supported &languages")}},
    {QStringLiteral("index lists"),
     {QStringLiteral("&Modules"), QStringLiteral("&Administration"), QStringLiteral("&Classifications"), QStringLiteral("&Index list")}},
    {QStringLiteral("geography"),
     {QStringLiteral("&Modules"), QStringLiteral("&Administration"), QStringLiteral("&Classifications"), QStringLiteral("Geographic cls.")}},
};
const std::map<QString, int> ConsoleOpened = {
    {QStringLiteral("full database list"), 43502},
    {QStringLiteral("options"), 43503},
};

QStringList P(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* i : items)
        out << QString::fromUtf8(i);
    return out;
}

// The commands of the menu bar that every view's window shows the same way
// (present and answered by the window) are walked by the case below the
// table; the table holds what the windows differ in.
const Row Rows[] = {
    // The account manager: its list and its tree.
    {"accounts", Place::MenuBar, P({"E&xtras", "&Hide"}), false, Then::RouteOnly, "no view of the account manager handles 38699"},
    {"accounts", Place::Rows, P({"&New", "&Simple account"}), true, Then::Opens, "Account"},
    {"accounts", Place::Rows, P({"&New", "&Company account"}), true, Then::Opens, "Company"},
    {"accounts", Place::Rows, P({"&New", "&Person account"}), true, Then::Opens, "Person"},
    {"accounts", Place::Rows, P({"&New", "&Group account"}), true, Then::Opens, "Group"},
    {"accounts", Place::Rows, P({"&Add existing"}), false, Then::Present, "the manager's list has no parent record to link to"},
    {"accounts", Place::Corner, P({"Select columns"}), true, Then::Dialog, "Select"},
    {"accounts", Place::Tree, P({"Change root"}), true, Then::Dialog, "Select record"},
    {"accounts", Place::Toolbar, P({"Refresh"}), true, Then::Routed, ""},
    {"accounts", Place::MenuBar, P({"Import / E&xport", "&Modify..."}), true, Then::Dialog, "User jobs manager"},
    {"accounts", Place::Search, {}, true, Then::Present, ""},
    {"accounts", Place::Rows, P({"&Hide selection"}), true, Then::Routed, ""},
    // The file manager.
    {"files", Place::MenuBar, P({"E&xtras", "&Hide"}), false, Then::Present, "the list is empty: Hide needs a row"},
    {"files", Place::MenuBar, P({"E&xtras", "&Export to directory"}), false, Then::Present,
     "the list is empty: the export needs a document's row; the export of a stored document is its own case"},
    // Ctrl+N in the empty list: the list's menu, made for no row.
    {"files", Place::NewKey, P({"&New", "&Directory"}), true, Then::Present, "made below from Record > New"},
    {"files", Place::NewKey, P({"&Hide selection"}), false, Then::Present,
     "the list is empty: Ctrl+N's menu is for no row, and Hide selection needs one"},
    // An empty list has no current row for its right-click menu: "&New" of
    // the Record menu offers the same functions.
    {"files", Place::RecordNew, P({"&New", "&Directory"}), true, Then::Opens, "Folder"},
    {"files", Place::RecordNew, P({"&New", "&File"}), true, Then::Dialog, "Open"},
    {"files", Place::Tree, P({"Change root"}), true, Then::Dialog, "Select record"},
    {"files", Place::Search, {}, true, Then::Present, ""},
    {"files", Place::Rows, P({"&New", "&Directory"}), true, Then::Opens, "Folder"},
    {"files", Place::Rows, P({"&Add existing"}), false, Then::Present, "the manager's list has no parent record to link to"},
    {"files", Place::Rows, P({"&View file"}), false, Then::Present, "the current row is a folder, not a file"},
    {"files", Place::Rows, P({"&Hide selection"}), true, Then::Routed, ""},
    // Notes and reminders.
    {"notes", Place::Rows, P({"&New", "&Note"}), true, Then::Opens, "Note"},
    {"notes", Place::Rows, P({"&New", "&Mail"}), true, Then::Opens, "Mail"},
    {"notes", Place::Rows, P({"&New", "&Meeting"}), true, Then::Opens, "Meeting"},
    {"notes", Place::Rows, P({"&New", "&Phone"}), true, Then::Opens, "Phone call"},
    {"notes", Place::Rows, P({"&New", "&Post"}), true, Then::Opens, "Post"},
    {"notes", Place::Rows, P({"&Reminder", "&Complete"}), true, Then::Present,
     "completing a reminder is the notes module's case; here a note is current"},
    {"notes", Place::Rows, P({"&Hide selection"}), true, Then::Routed, ""},
    {"notes", Place::Rows, P({"&Mail folder", "Import selection"}), true, Then::Present,
     "the mail import reads the user's mail folder; the mail module's tests drive it"},
    {"reminders", Place::Rows, P({"&Reminder", "&Clear"}), false, Then::Present, "no reminder is listed"},
    // Tasks and the diary.
    {"tasks", Place::NewKey, P({"&New", "&Task"}), true, Then::Present, "made below from the right click"},
    {"tasks", Place::NewKey, P({"&Complete"}), false, Then::Present, "the list is empty: no task to complete"},
    {"tasks", Place::NewKey, P({"&Hide selection"}), false, Then::Present,
     "the list is empty: Ctrl+N's menu is for no row, and Hide selection needs one"},
    {"tasks", Place::Rows, P({"&New", "&Task"}), true, Then::Opens, "Task"},
    {"tasks", Place::Rows, P({"&New", "&Recurrent task"}), true, Then::Opens, "Recurrent task"},
    {"tasks", Place::Rows, P({"&Complete"}), true, Then::Present, "completing is the tasks module's case; here a task is current"},
    {"tasks", Place::Rows, P({"&Hide selection"}), true, Then::Routed, ""},
    {"diary", Place::Rows, P({"&New", "&Task"}), true, Then::Opens, "Task"},
    {"diary", Place::Rows, P({"&Open"}), true, Then::Present, "the day's first item: a new diary lists the user's open items"},
    {"diary", Place::Rows, P({"&Delete"}), true, Then::Present, "the day's first item: a new diary lists the user's open items"},
    {"diary", Place::Rows, P({"&Complete"}), true, Then::Present, "the day's first item: a new diary lists the user's open items"},
    {"diary", Place::Key, P({"Alt+Left"}), true, Then::RouteOnly, "the diary's key table sends 33078; no diary view handles it"},
    {"diary", Place::Key, P({"Alt+Right"}), true, Then::RouteOnly, "the diary's key table sends 33082; no diary view handles it"},
    // Opportunities and product classes.
    {"opportunities", Place::Rows, P({"&New", "&Opportunity"}), true, Then::Dialog, "Select record"},
    {"opportunities", Place::Rows, P({"&Hide selection"}), false, Then::Present,
     "the list is empty: the right click is on no row, and Hide selection needs one"},
    {"product classes", Place::Rows, P({"&Hide selection"}), false, Then::Present,
     "the list is empty: the right click is on no row, and Hide selection needs one"},
    // Administration.
    {"databases", Place::Corner, P({"Select columns"}), true, Then::Dialog, "Select"},
    {"full database list", Place::Corner, P({"Select columns"}), true, Then::Dialog, "Select"},
    {"options", Place::Corner, P({"Select columns"}), true, Then::Dialog, "Select"},
    {"groups", Place::Rows, P({"&Hide selection"}), false, Then::Present,
     "the list is empty: the right click is on no row, and Hide selection needs one"},
    {"groups", Place::CheckColumn, P({"Check selection"}), true, Then::Present, "nothing is selected to check"},
    {"users", Place::Rows, P({"&New", "&User"}), true, Then::Dialog, "Enter new unique user name"},
    {"users", Place::Rows, P({"&Hide selection"}), true, Then::Routed, ""},
    // Classifications.
    {"languages", Place::Rows, P({"&Hide selection"}), true, Then::Routed, ""},
    {"index lists", Place::Rows, P({"&Hide selection"}), true, Then::Routed, ""},
    {"geography", Place::MenuBar, P({"E&xtras", "&Hide"}), false, Then::RouteOnly, "the search list does not handle 38699"},
    {"geography", Place::MenuBar, P({"E&xtras", "Check parents"}), false, Then::RouteOnly, "38617 has no behaviour"},
    {"geography", Place::MenuBar, P({"E&xtras", "Show element tree"}), false, Then::RouteOnly, "38618 has no behaviour"},
    {"geography", Place::Rows, P({"&Hide selection"}), false, Then::Present,
     "the list is empty: the right click is on no row, and Hide selection needs one"},
    // Record windows made above: their pages and their bars.
    {"Company", Place::Rows, P({"&New", "&Person account"}), true, Then::Opens, "Person"},
    {"Company", Place::Rows, P({"&New", "&Simple account"}), false, Then::Present, "a company's members are persons"},
    {"Company", Place::Rows, P({"&Add existing"}), true, Then::Dialog, "Select record"},
    {"Company", Place::MenuBar, P({"&View", "&Child window"}), true, Then::Present, "the walk opens the lower area itself"},
    {"Group", Place::Rows, P({"&New", "&Group account"}), true, Then::Opens, "Group"},
    {"Account", Place::Rows, P({"&New", "&Note"}), true, Then::Opens, "Note"},
    {"Account", Place::Rows, P({"&Add existing"}), true, Then::Dialog, "Select record", "Notes"},
    {"Account", Place::Rows, P({"&Reminder", "&Complete"}), true, Then::Present,
     "the note made above is current; completing a reminder is the notes module's case", "Notes"},
    // The documents page shows its menu over a current row only; the account
    // has no documents yet, "&Record" > "&New" offers the page's functions.
    {"Account", Place::RecordNew, P({"&File"}), true, Then::Dialog, "Open", "Files"},
    {"Account", Place::Rows, P({"&New", "&Task"}), true, Then::Opens, "Task", "Tasks"},
    {"Account", Place::Rows, P({"&Complete"}), true, Then::Present, "always offered; completing is the tasks module's case", "Tasks"},
    {"Account", Place::Rows, P({"&Add existing"}), true, Then::Dialog, "Select record", "Tasks"},
    {"Account", Place::Rows, P({"&New", "&Opportunity"}), true, Then::Opens, "Opportunity", "Opportunities"},
    {"Person", Place::Rows, P({"&Reminder", "&Fail"}), false, Then::Present, "the person has no notes"},
    {"Folder", Place::MenuBar, P({"E&xtras", "&Export to directory"}), false, Then::Present, "a folder has no content to export"},
    {"Folder", Place::MenuBar, P({"E&xtras", "&View (read only)"}), false, Then::Present, "a folder has no content to view"},
    // A new folder's list is empty: no row to right-click; "&Record" > "&New"
    // of its window offers the page's functions.
    {"Folder", Place::RecordNew, P({"&Directory"}), true, Then::Opens, "Folder"},
    {"Task", Place::Rows, P({"&New", "&Meeting"}), true, Then::Opens, "Meeting"},
    {"Recurrent task", Place::Rows, P({"&Move 'Due date' here"}), true, Then::Present, "moves an occurrence; the tasks module's tests drive it"},
    {"Recurrent task", Place::Rows, P({"&Add existing"}), true, Then::Dialog, "Select record"},
    {"Note", Place::Toolbar, P({"Record detail information"}), true, Then::Dialog, "Record details"},
    {"Meeting", Place::MenuBar, P({"&Record", "Record detail information"}), true, Then::Dialog, "Record details"},
    {"Meeting", Place::Toolbar, P({"Refresh"}), true, Then::Routed, ""},
};

// What the modules build and the edition does not offer: not in any menu.
struct Absent {
    QStringList path;  // where a user would look for it
    const char* reason;
};
const Absent NotOffered[] = {
    {P({"&Modules", "&Administration", "&Classifications", "&Text strings"}),
     "the text strings view (39002, menu 7100 with \"&Hide\") is in the module's tables, but the edition asks for neither the "
     "view nor a function that opens it, so it is not registered"},
    {P({"&Modules", "&Administration", "&Classifications", "&Translation list"}),
     "the translation list (39005, menu 7101 with 39065 and 39064) is not asked for by the edition"},
    {P({"&Modules", "&Administration", "&Classifications", "&Unsorted records"}),
     "the unsorted-records view (39013) is in the module's tables, but the edition does not ask for it, so it is not "
     "registered and no menu places it"},
    {P({"&Modules", "&Administration", "&Classifications", "&Shares && translations"}),
     "the shares and translations list (39009) is not placed in a menu"},
    {P({"&Modules", "&Administration", "&Classifications", "&Currency list"}), "the currency list (39004) is not asked for"},
    {P({"&Modules", "&Administration", "&Database", "&Option list"}),
     "the option list (43503) is registered without a menu entry; the console's vopen opens it"},
};

// The lists with commands that act on their rows, as the walk leaves them
// (each lists a record): a row is clicked, then the empty last line below
// the rows, where no row shows selected.
struct RowList {
    const char* window;
    const char* page;                 // a record window's lower page, by its tab (the shown one when null)
    std::vector<QStringList> popup;   // its right-click menu's items that act on a row
    bool newKeyMenu;                  // Ctrl+N shows that menu too
    std::vector<int> ownCommands;     // the items of its own menu (E&xtras) that act on a row
    QStringList buttons = {};         // its buttons that act on the selected rows
};
const RowList RowLists[] = {
    {"accounts", nullptr, {P({"&Hide selection"})}, false, {}},
    {"files", nullptr, {P({"&Hide selection"}), P({"&View file"})}, true, {38531}},
    {"notes", nullptr, {P({"&Hide selection"}), P({"&Reminder", "&Complete"})}, false, {}},
    {"tasks", nullptr, {P({"&Complete"}), P({"&Hide selection"})}, true, {}},
    {"diary", nullptr, {P({"&Open"}), P({"&Delete"}), P({"&Complete"})}, false, {}},
    {"users", nullptr, {P({"&Hide selection"})}, true, {}, {QStringLiteral("&Update local DB permissions for selected users")}},
    {"languages", nullptr, {P({"&Hide selection"})}, false, {}},
    {"index lists", nullptr, {P({"&Hide selection"})}, false, {}},
    {"full database list", nullptr, {}, false, {}},
    {"options", nullptr, {}, false, {}},
    {"Company", nullptr, {}, false, {}},
    {"Account", "Notes", {P({"&Reminder", "&Complete"})}, false, {}},
    {"Account", "Tasks", {P({"&Complete"})}, false, {}},
    {"Account", "Opportunities", {}, false, {}},
    {"Recurrent task", nullptr, {P({"&Move 'Due date' here"})}, false, {}},
};

// ---- the walk -------------------------------------------------------------------

// The middle of the list's top-left cell, above the row numbers.
QPoint CornerPoint(const CExtGrid& grid)
{
    const QRect rows = grid.verticalHeader()->geometry();
    const QRect titles = grid.horizontalHeader()->geometry();
    return QPoint(rows.width() > 0 ? rows.center().x() : rows.left() + 1, titles.center().y());
}

class MenuWalk : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The walk in another language of the program: the desktop's locale
        // (ZQ_WALK_DESKTOP_LOCALE, e.g. de_DE.UTF-8) as a user's desktop has it.
        if (const QByteArray locale = qgetenv("ZQ_WALK_DESKTOP_LOCALE"); !locale.isEmpty()) {
            for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
                qunsetenv(name);
            qputenv("LANG", locale);
        }
        s_installation = new Installation;
        if (s_installation->Made()) {
            s_desk = new Desk(*s_installation);
            // Every dialog the walk reaches, the start's too, is looked at
            // for texts cut by their room.
            s_desk->LookAtEveryDialog([](QDialog& dialog) { LookAt(QStringLiteral("dialog"), &dialog); });
            // The user starts the program with `scripts/run.sh -console` to
            // type `vopen` for the views no menu offers.
            s_started = s_desk->Start(120000, {QStringLiteral("-console")});
        }
    }
    static void TearDownTestSuite()
    {
        zq::win::CommandRouter::setTrace({});
        s_windows.clear();
        s_cut.clear();
        s_opened.clear();
        delete s_desk;
        s_desk = nullptr;
        delete s_installation;
        s_installation = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_installation->Made()) << s_installation->Output().toStdString();
        ASSERT_TRUE(s_started) << s_desk->Diagnose();
        zq::win::CommandRouter::setTrace([this](zq::win::UINT id, zq::win::CmdTarget* takenBy) {
            m_routed.push_back({id, dynamic_cast<QWidget*>(takenBy)});
        });
    }
    void TearDown() override { zq::win::CommandRouter::setTrace({}); }

    // Keeps the texts cut in `widget` (a window, a dialog, an MDI window's
    // content) under `what` and its title.
    static void LookAt(const QString& what, QWidget* widget)
    {
        if (!widget)
            return;
        const QList<CutText> cut = CutTextsIn(widget);
        if (!cut.isEmpty())
            s_cut[QStringLiteral("%1 '%2'").arg(what, widget->window()->windowTitle())] = cut;
    }
    // LookAt on `window` with each page of its tabs, shown as a click on its
    // tab shows it; the page shown before is shown again.
    static void LookAtEveryPage(const QString& what, QWidget* window)
    {
        LookAt(what, window);
        for (CFolderTabCtrl* tabs : window->findChildren<CFolderTabCtrl*>()) {
            if (!tabs->isVisible())
                continue;
            const int shown = tabs->GetCurSel();
            for (int i = 0; i < tabs->GetItemCount(); ++i) {
                if (i == shown)
                    continue;
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->GetTab(i)->Rect().center());
                WaitFor([&] { return tabs->GetCurSel() == i; }, 5000);
                zq::test::WaitForLayout(window);
                LookAt(QStringLiteral("%1, page %2").arg(what, Plain(tabs->GetTab(i)->Text())), window);
            }
            if (shown >= 0 && shown < tabs->GetItemCount())
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->GetTab(shown)->Rect().center());
        }
    }
    // The MDI window around a view, or the view's own window.
    static QWidget* Around(QWidget* view)
    {
        for (QWidget* w = view; w; w = w->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
                return sub;
        return view ? view->window() : nullptr;
    }

    Desk& D() { return *s_desk; }
    CMainFrame* Main() { return D().MainWindow(); }

    // The window of a row: a view's MDI window (opened once from its menu or
    // the console), or a record window made by a row before.
    QWidget* Window(const QString& key)
    {
        if (const auto found = s_windows.find(key); found != s_windows.end() && found->second && found->second->isVisible())
            return found->second;
        if (const auto menu = MenuOpened.find(key); menu != MenuOpened.end()) {
            if (!D().ChooseMenu(menu->second))
                return nullptr;
            WaitFor([&] { return D().ActiveView() != nullptr; }, DeskWaitMs);
            s_windows[key] = D().ActiveView();
        } else if (const auto console = ConsoleOpened.find(key); console != ConsoleOpened.end()) {
            s_windows[key] = Vopen(console->second);
        } else {
            return nullptr;  // a record window nobody made
        }
        LookAt(key, Around(s_windows[key]));
        return s_windows[key];
    }

    // Types "vopen <id>" into the console as a user does (F8 shows it).
    QWidget* Vopen(int viewID)
    {
        QTest::keyClick(Main()->windowHandle(), Qt::Key_F8);
        ConsoleDialog* console = nullptr;
        if (!WaitFor([&] { return (console = D().Program().Console()) && console->isVisible(); }, DeskWaitMs))
            return nullptr;
        TypeInto(console->CommandLine(), QStringLiteral("vopen %1").arg(viewID));
        PressKey(console->CommandLine(), Qt::Key_Return);
        QWidget* view = nullptr;
        WaitFor([&] {
            QMdiSubWindow* sub = Main()->Mdi()->currentSubWindow();
            view = sub && sub->property("zqViewID").toInt() == viewID ? sub->widget() : nullptr;
            return view != nullptr;
        }, DeskWaitMs);
        console->hide();
        return view;
    }

    // Brings the window to the front as a click on it does.
    void Activate(QWidget* window)
    {
        if (auto* record = qobject_cast<CRecordSplitFrame*>(window)) {
            // A record window opens small; the user makes it big enough to work
            // in, never narrower or lower than it is.
            record->resize(record->size().expandedTo(QSize(1000, 750)));
            record->activateWindow();
            QApplication::setActiveWindow(record);
            WaitFor([&] { return QApplication::activeWindow() == record; }, 3000);
            return;
        }
        Main()->activateWindow();
        QApplication::setActiveWindow(Main());
        for (QMdiSubWindow* sub : Main()->Mdi()->subWindowList())
            if (sub->widget() == window)
                Main()->Mdi()->setActiveSubWindow(sub);
        WaitFor([&] { return D().ActiveView() == window; }, 3000);
        Main()->UpdateViewMenu();
    }

    // Shows the record window's lower page with that tab, as a click on the
    // tab does; the tabs shown go to `tabs`.
    static bool ShowPage(QWidget* window, const QString& page, QString& tabs)
    {
        auto* record = qobject_cast<CRecordSplitFrame*>(window);
        if (!record)
            return false;
        if (record->Splitter()->RowCount() < 2)
            record->RouteCommand(zq::frames::CmdChildWindow);
        WaitFor([&] { return record->LowerFolder() && record->LowerFolder()->Tabs(); }, 5000);
        CFolderFrame* folder = record->LowerFolder();
        CFolderTabCtrl* ctrl = folder ? folder->Tabs() : nullptr;
        if (!ctrl)
            return false;
        for (int i = 0; i < ctrl->GetItemCount(); ++i) {
            tabs += ctrl->GetTab(i)->Text() + QStringLiteral(" | ");
            if (Plain(ctrl->GetTab(i)->Text()) != Plain(page))
                continue;
            if (ctrl->GetCurSel() != i)
                QTest::mouseClick(ctrl, Qt::LeftButton, {}, ctrl->GetTab(i)->Rect().center());
            return WaitFor([&] { return ctrl->GetCurSel() == i && folder->Page() && FindGrid(folder); }, 5000);
        }
        return false;
    }

    // The window's list: in a record window the list of the lower area's page.
    static CExtGrid* ListOf(QWidget* window)
    {
        if (auto* record = qobject_cast<CRecordSplitFrame*>(window)) {
            // The lower area's page: the lists of linked records.
            if (record->Splitter()->RowCount() < 2)
                record->RouteCommand(zq::frames::CmdChildWindow);
            WaitFor([&] { return record->LowerFolder() && FindGrid(record->LowerFolder()); }, 5000);
            return record->LowerFolder() ? FindGrid(record->LowerFolder()) : nullptr;
        }
        return FindGrid(window);
    }

    // Ctrl+N pressed in the window's list, which has the focus as a click gives it.
    static std::function<void()> CtrlNInList(QWidget* window)
    {
        QPointer<CExtGrid> grid = ListOf(window);
        if (!grid)
            return [] {};
        grid->setFocus(Qt::MouseFocusReason);
        WaitFor([&] { return QApplication::focusWidget() == grid; }, 2000);
        return [grid] {
            if (grid)
                PressKey(grid, Qt::Key_N, Qt::ControlModifier);
        };
    }

    // Where a right click of the row goes, in the window's widget.
    static QWidget* ClickTarget(QWidget* window, Place place, QPoint& at)
    {
        CExtGrid* grid = ListOf(window);
        switch (place) {
        case Place::Rows:
        case Place::CheckColumn:
            if (!grid)
                return nullptr;
            at = CellPoint(*grid, 0, place == Place::CheckColumn);
            return at.x() < 0 ? nullptr : grid->viewport();
        case Place::Corner:
            if (!grid)
                return nullptr;
            at = CornerPoint(*grid);
            return grid;
        case Place::Tree:
            for (QTreeWidget* tree : window->findChildren<QTreeWidget*>())
                if (tree->isVisible()) {
                    at = QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 10);
                    return tree->viewport();
                }
            return nullptr;
        case Place::Form:
            at = QPoint(5, 5);
            return window;
        default:
            return nullptr;
        }
    }

    // The menu items the row's place shows, read with their states.
    QList<MenuItem> Shown(QWidget* window, const Row& row)
    {
        if (row.place == Place::MenuBar) {
            QWidget* bar = qobject_cast<CRecordSplitFrame*>(window) ? window : nullptr;
            return D().MenuItems(row.path.mid(0, row.path.size() - 1), bar);
        }
        if (row.place == Place::NewKey)
            return PopupItems(CtrlNInList(window), row.path.mid(0, row.path.size() - 1));
        QPoint at;
        QWidget* target = ClickTarget(window, row.place, at);
        return target ? ContextMenuItems(target, at, row.path.mid(0, row.path.size() - 1)) : QList<MenuItem>();
    }

    // What a right click of the row lands on, for a failing check.
    static QString ClickedOn(QWidget* window, const Row& row)
    {
        QPoint at;
        QWidget* target = ClickTarget(window, row.place, at);
        if (!target)
            return QStringLiteral("no target");
        QWidget* top = target->window();
        QWidget* hit = top->childAt(target->mapTo(top, at));
        return QStringLiteral("clicked %1 (%2,%3) of %4 size %5x%6")
            .arg(hit ? QString::fromLatin1(hit->metaObject()->className()) + QStringLiteral(" ") + hit->objectName() : QStringLiteral("nothing"))
            .arg(at.x())
            .arg(at.y())
            .arg(QString::fromLatin1(target->metaObject()->className()))
            .arg(target->width())
            .arg(target->height());
    }

    // Chooses the row's command as a user does.
    bool Choose(QWidget* window, const Row& row)
    {
        switch (row.place) {
        case Place::MenuBar:
            return D().ChooseMenuIn(qobject_cast<CRecordSplitFrame*>(window) ? window : nullptr, row.path);
        case Place::RecordNew: {
            auto* record = qobject_cast<CRecordSplitFrame*>(window);
            if (record) {
                // The lower page becomes the active view, as a click into it makes it.
                QPoint at;
                QWidget* target = ClickTarget(window, Place::Rows, at);
                if (!target)
                    return false;
                QTest::mouseClick(target, Qt::LeftButton, {}, at);
            }
            return D().ChooseMenuIn(record, {QStringLiteral("&Record"), QStringLiteral("&New")}, row.path);
        }
        case Place::NewKey:
            return ChooseFromPopup(CtrlNInList(window), row.path);
        case Place::Toolbar: {
            QWidget* frame = qobject_cast<CRecordSplitFrame*>(window) ? window : static_cast<QWidget*>(Main());
            for (QToolBar* bar : frame->findChildren<QToolBar*>())
                for (QAction* a : bar->actions())
                    if (Plain(a->toolTip()) == Plain(row.path.first()) || Plain(a->text()) == Plain(row.path.first())) {
                        a->trigger();
                        return true;
                    }
            return false;
        }
        case Place::Key: {
            const QKeySequence key(row.path.first());
            QWidget* focus = zq::frames::FirstViewIn(window);
            for (CFrameView* v : zq::frames::ViewsIn(window))
                if (v->focusPolicy() != Qt::NoFocus && v->isVisible())
                    focus = v;
            if (!focus)
                return false;
            focus->setFocus();
            WaitFor([&] { return QApplication::focusWidget() == focus; }, 2000);
            PressKey(focus, key[0].key(), key[0].keyboardModifiers());
            return true;
        }
        default: {
            QPoint at;
            QWidget* target = ClickTarget(window, row.place, at);
            return target && ChooseFromContextMenu(target, row.path, at);
        }
        }
    }

    // The command the row's item sends, from its place in the route's trace.
    bool RoutedFrom(QWidget* window, bool taken) const
    {
        for (const auto& [id, by] : m_routed) {
            if (taken && by && zq::frames::IsInside(by, window))
                return true;
            if (!taken && !by)
                return true;
        }
        return false;
    }

    // The list shows every record and the first is current.
    void ShowAll(QWidget* window)
    {
        if (QAbstractButton* all = FindButton(window, QStringLiteral("&ignore tree selection")); all && !all->isChecked())
            ClickButton(window, QStringLiteral("&ignore tree selection"));
        ASSERT_TRUE(ClickButton(window, QStringLiteral("&Find"))) << D().Diagnose();
        CExtGrid* grid = FindGrid(window);
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(WaitFor([&] { return GridRows(*grid) >= 1; }, DeskWaitMs)) << D().Diagnose();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellPoint(*grid, 0, false));
    }

    void Walk(const Row& row)
    {
        QWidget* window = Window(QString::fromUtf8(row.window));
        ASSERT_NE(window, nullptr) << "the window '" << row.window << "' is not open\n" << D().Diagnose();
        Activate(window);
        if (row.page) {
            QString tabs;
            ASSERT_TRUE(ShowPage(window, QString::fromUtf8(row.page), tabs)) << "tabs: " << tabs.toStdString();
        }
        if (row.place == Place::Search) {
            ShowAll(window);
            return;
        }
        if (row.place != Place::Toolbar && row.place != Place::Key && row.place != Place::RecordNew) {
            const QList<MenuItem> items = Shown(window, row);
            const MenuItem* item = FindItem(items, row.path.last());
            ASSERT_NE(item, nullptr) << "missing; shown: " << TextsOf(items).join(QStringLiteral(" | ")).toStdString() << "; "
                                     << ClickedOn(window, row).toStdString() << "\n"
                                     << D().Diagnose();
            EXPECT_EQ(item->enabled, row.enabled) << "the state the window answers";
            if (!row.enabled)
                return;  // a disabled item cannot be chosen
        }
        if (row.then == Then::Present)
            return;
        const QList<QWidget*> before = D().Windows();
        QString dialogTitle;
        if (row.then == Then::Dialog)
            D().WhenDialog(QString::fromUtf8(row.detail), [&dialogTitle](QDialog& d) {
                dialogTitle = d.windowTitle();
                d.reject();
            });
        m_routed.clear();
        ASSERT_TRUE(Choose(window, row)) << D().Diagnose();
        switch (row.then) {
        case Then::Routed:
            EXPECT_TRUE(WaitFor([&] { return RoutedFrom(window, true); }, 5000)) << "no view of the window took it";
            break;
        case Then::RouteOnly:
            EXPECT_TRUE(WaitFor([&] { return RoutedFrom(window, false); }, 5000)) << "the command did not go along the route";
            break;
        case Then::Opens: {
            QWidget* made = D().WaitForNewWindow(before);
            ASSERT_NE(made, nullptr) << D().Diagnose();
            EXPECT_TRUE(made->windowTitle().startsWith(QString::fromUtf8(row.detail))) << made->windowTitle().toStdString();
            // At the size it opens with, each of its pages.
            zq::test::WaitForLayout(made);
            LookAtEveryPage(QStringLiteral("window as it opens"), made);
            if (!s_windows.contains(QString::fromUtf8(row.detail))) {
                s_windows[QString::fromUtf8(row.detail)] = made;
                s_opened[QString::fromUtf8(row.detail)] = made->size();
            }
            break;
        }
        case Then::Dialog:
            EXPECT_TRUE(WaitFor([&] { return !dialogTitle.isEmpty(); }, 10000)) << D().Diagnose();
            EXPECT_TRUE(dialogTitle.contains(QString::fromUtf8(row.detail))) << dialogTitle.toStdString();
            break;
        case Then::Present:
            break;
        }
    }

    static Installation* s_installation;
    static Desk* s_desk;
    static bool s_started;
    static std::map<QString, QPointer<QWidget>> s_windows;
    static std::map<QString, QList<CutText>> s_cut;
    static std::map<QString, QSize> s_opened;  // the size a record window opened with
    std::vector<std::pair<zq::win::UINT, QWidget*>> m_routed;
};

Installation* MenuWalk::s_installation = nullptr;
Desk* MenuWalk::s_desk = nullptr;
bool MenuWalk::s_started = false;
std::map<QString, QPointer<QWidget>> MenuWalk::s_windows;
std::map<QString, QList<CutText>> MenuWalk::s_cut;
std::map<QString, QSize> MenuWalk::s_opened;

// Clicks data row `row` of a list, as a user selects it.
void ClickRow(CExtGrid& grid, int row)
{
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellPoint(grid, row, false));
}

// Bytes of every value, as a stored document holds them.
QByteArray DocumentBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes.append(static_cast<char>((i * 7 + i / 256) % 256));
    return bytes;
}

TEST_F(MenuWalk, EveryCommandIsWhereItsWindowOffersItAndReachesIt)
{
    for (const Row& row : Rows) {
        SCOPED_TRACE(QStringLiteral("%1: %2").arg(QString::fromUtf8(row.window), row.path.join(QStringLiteral(" > "))).toStdString());
        Walk(row);
        D().ForgetDialogs();
    }
}

// The windows whose list shows a menu on Ctrl+N (Record > New), as the
// guide's paths name it ("Record > New > Person account").
const char* const NewKeyMenus[] = {"accounts", "files", "tasks", "users", "Folder"};

// Every item of a menu and of its submenus, read by `read` (the items at a
// path below the menu), under the titles the user sees; the menu's own items.
QList<MenuItem> ReadMenuTree(const std::function<QList<MenuItem>(const QStringList&)>& read, const QString& title,
                             const QStringList& path, ShownMenus& menus)
{
    const QList<MenuItem> items = read(path);
    menus.Add(title, TextsOf(items));
    for (const MenuItem& item : items)
        if (item.submenu && item.enabled && path.size() < 3)
            ReadMenuTree(read, item.text, path + QStringList {item.text}, menus);
    return items;
}

// The user's guide, as the program shows it on F1, names only commands the
// program's menus show: its menu paths step by step, and the commands it
// names on a menu or a page (tests/support/GuideCommands.h). The menus are
// read from every window the walk opened: its menu bar, the right-click
// menus of its lists (each page of a record window), its tree and the
// lists' corners, and the menu Ctrl+N shows.
TEST_F(MenuWalk, TheGuideNamesOnlyCommandsTheMenusShow)
{
    ASSERT_GE(s_windows.size(), 20u) << "the walk above opened the windows";
    ShownMenus menus;
    // The popups every record window shows alike, and the main window's, are
    // read once; a view's own menu (Extras) in each window.
    std::set<QString> barsRead;
    std::vector<std::pair<QString, QPointer<QWidget>>> windows(s_windows.begin(), s_windows.end());
    for (const auto& [key, kept] : windows) {
        QWidget* const window = kept.data();
        if (!window || !window->isVisible())
            continue;
        SCOPED_TRACE(key.toStdString());
        Activate(window);
        auto* record = qobject_cast<CRecordSplitFrame*>(window);
        // The menu bar.
        QMenuBar* bar = record ? record->menuBar() : Main()->menuBar();
        QStringList titles;
        for (QAction* a : bar->actions())
            if (a->isVisible())
                titles << a->text();
        for (const QString& title : titles) {
            const QString bar = (record ? QStringLiteral("record ") : QStringLiteral("main ")) + Plain(title);
            if (Plain(title) != QStringLiteral("Extras") && !barsRead.insert(bar).second)
                continue;
            ReadMenuTree([&](const QStringList& path) { return D().MenuItems(QStringList {title} + path, record); }, title, {},
                         menus);
        }
        // The right-click menus of its list, of each page of a record
        // window's lower area (a note's window has none); the page shown
        // before is shown again.
        QStringList pages;
        QString shownBefore;
        if (!record) {
            pages << QString();
        } else if (!record->Splitter()->lowerViews.isEmpty() && ListOf(window) && record->LowerFolder()->Tabs()) {
            CFolderTabCtrl* tabs = record->LowerFolder()->Tabs();
            for (int i = 0; i < tabs->GetItemCount(); ++i)
                pages << tabs->GetTab(i)->Text();
            shownBefore = pages.value(tabs->GetCurSel());
        }
        for (const QString& page : pages) {
            QString shown;
            if (!page.isEmpty() && !ShowPage(window, page, shown))
                continue;
            CExtGrid* grid = ListOf(window);
            if (!grid)
                continue;
            const QPoint row = CellPoint(*grid, 0, false);
            ReadMenuTree([&](const QStringList& path) { return ContextMenuItems(grid->viewport(), row, path); }, QString(), {},
                         menus);
            menus.Add(QString(), TextsOf(ContextMenuItems(grid, CornerPoint(*grid))));
        }
        if (QString shown; !shownBefore.isEmpty())
            ShowPage(window, shownBefore, shown);
        QPoint at;
        if (QWidget* tree = record ? nullptr : ClickTarget(window, Place::Tree, at))
            menus.Add(QString(), TextsOf(ContextMenuItems(tree, at)));
        const QString name = key;
        if (std::any_of(std::begin(NewKeyMenus), std::end(NewKeyMenus), [&](const char* k) { return name == QLatin1String(k); })) {
            Activate(window);
            const QList<MenuItem> shown = ReadMenuTree(
                [&](const QStringList& path) { return PopupItems(CtrlNInList(window), path); }, QStringLiteral("New"), {}, menus);
            EXPECT_FALSE(shown.isEmpty()) << "Ctrl+N shows a menu";
        }
    }
    QFile guide(zq::test::ProgramDir() + QStringLiteral("user-guide.md"));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly | QIODevice::Text)) << guide.fileName().toStdString();
    const QStringList faults = GuideCommandFaults(QString::fromUtf8(guide.readAll()), menus);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString() << "\nThe menus shown:\n" << menus.Describe().toStdString();
}

// No text is cut in any window or dialog the walk reached: labels (the
// record windows' status panes among them), buttons, group titles, column
// captions, the lists' cells (dates, rights, kinds, languages), the items
// of lists and trees, and window titles fit the room they are given. The
// dialogs were looked at as they came up, the record windows as they opened
// with each page of their tabs; here every window still open is looked at
// again with each page of its tabs, the record windows also at the size
// they opened with, and the file manager's tree with a folder's name.
TEST_F(MenuWalk, NoTextIsCutInAnyWindowOrDialogTheWalkReached)
{
    ASSERT_GE(s_windows.size(), 20u) << "the walk above opened the windows";
    // The folder the walk made is named as a user names one: the file
    // manager's tree lists it.
    QWidget* folder = Window(QStringLiteral("Folder"));
    ASSERT_NE(folder, nullptr) << D().Diagnose();
    Activate(folder);
    ASSERT_TRUE(TypeInto(FieldByLabel(folder, QStringLiteral("Name")), QStringLiteral("Customers")));
    {
        // The walk made a folder in it since its window opened: the user
        // keeps his change ("No: save your changes over it").
        zq::MessageAnswerer keep(IDNO);
        ASSERT_TRUE(ClickButton(folder, QStringLiteral("Save"))) << D().Diagnose();
    }
    QStringList listed;
    EXPECT_TRUE(WaitFor([&] {
        listed.clear();
        for (QTreeWidget* tree : Around(Window(QStringLiteral("files")))->findChildren<QTreeWidget*>())
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                listed << (*it)->text(0);
        return listed.contains(QStringLiteral("Customers"));
    }, DeskWaitMs)) << "the file manager's tree lists the folder: " << listed.join(u',').toStdString() << D().Diagnose();
    for (const auto& [key, window] : s_windows) {
        if (!window || !window->isVisible())
            continue;
        Activate(window);
        LookAtEveryPage(key, Around(window));
        // A record window again at the size it opened with, with what the
        // walk put into its pages.
        if (const auto opened = s_opened.find(key); opened != s_opened.end()) {
            const QSize size = window->size();
            window->resize(opened->second);
            zq::test::WaitForLayout(window);
            LookAtEveryPage(QStringLiteral("%1 at the size it opened with").arg(key), window);
            window->resize(size);
        }
    }
    // The recurrence page with the weekly rule's days, at the size its
    // window opened with, then made as small as it goes: the page keeps the
    // room its texts need.
    int rules = 0;
    for (const auto& [key, window] : s_windows) {
        auto* record = qobject_cast<CRecordSplitFrame*>(window.data());
        if (!record || !record->isVisible())
            continue;
        Activate(record);
        if (!FindButton(record, QStringLiteral("&Weekly")) && !ShowRecordPage(record, QStringLiteral("Recurrence")))
            continue;
        ++rules;
        const QSize size = record->size();
        if (const auto opened = s_opened.find(key); opened != s_opened.end())
            record->resize(opened->second);
        ClickButton(record, QStringLiteral("&Weekly"));
        EXPECT_TRUE(WaitFor([&] { return FindButton(record, QStringLiteral("Mon")) != nullptr; }, 5000));
        zq::test::WaitForLayout(record);
        LookAt(QStringLiteral("%1, the weekly rule, at the size the window opened with").arg(key), record);
        record->resize(1, 1);
        // The window takes its least size and its panes follow.
        WaitFor([record] { return record->size() == record->minimumSize().expandedTo(QSize(1, 1))
                                    && record->Splitter()->geometry().right() < record->width(); }, 3000);
        LookAt(QStringLiteral("%1, the weekly rule, at its least size").arg(key), record);
        zq::firstday::Shot(record, QStringLiteral("recurrence-weekly-least"));
        ClickButton(record, QStringLiteral("&Daily"));
        record->resize(size);
    }
    EXPECT_GE(rules, 1) << "the recurrent task's window was looked at";

    // The tool window, as "&View" > "&Toolbar" > "Tool window" shows it.
    Activate(Window(QStringLiteral("accounts")));
    ASSERT_TRUE(D().ChooseMenu({QStringLiteral("&View"), QStringLiteral("&Toolbar"), QStringLiteral("Tool window")})) << D().Diagnose();
    QWidget* tools = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::allWidgets())
            if (w->inherits("CToolCommandList") && w->isVisible() && static_cast<QAbstractItemView*>(w)->model()->rowCount() > 0)
                tools = w;
        return tools != nullptr;
    }, DeskWaitMs)) << "the tool window shows the modules' commands";
    if (tools) {
        LookAt(QStringLiteral("tool window"), Around(tools));
        zq::firstday::Shot(tools->window(), QStringLiteral("tool-window"));
    }
    for (const auto& [where, cut] : s_cut)
        ADD_FAILURE() << where.toStdString() << ":\n" << Describe(cut).toStdString();
}

// A selected row of a list stays readable, the list with focus and without
// (another field of the window has it): its text against its background,
// taken from the painted pixels, reaches 4.5:1.
TEST_F(MenuWalk, SelectedRowsStayReadableWithAndWithoutFocus)
{
    QWidget* accounts = Window(QStringLiteral("accounts"));
    ASSERT_NE(accounts, nullptr) << D().Diagnose();
    Activate(accounts);
    ASSERT_NO_FATAL_FAILURE(ShowAll(accounts));
    CExtGrid* grid = FindGrid(accounts);
    ASSERT_NE(grid, nullptr);
    // The cell of the first row with the longest text.
    QModelIndex cell;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QModelIndex i = grid->model()->index(0, c);
        if (!grid->horizontalHeader()->isSectionHidden(c)
            && (!cell.isValid() || i.data().toString().size() > cell.data().toString().size()))
            cell = i;
    }
    ASSERT_TRUE(cell.isValid() && !cell.data().toString().isEmpty()) << "the first account shows a text";
    QWidget* other = nullptr;
    for (QLineEdit* field : accounts->findChildren<QLineEdit*>())
        if (field->isVisible() && !other)
            other = field;
    ASSERT_NE(other, nullptr) << "the manager's search field";

    struct State {
        const char* what;
        QWidget* focus;
    };
    const State states[] = {{"the list has focus", grid->viewport()}, {"another field has focus", other}};
    QColor backgrounds[2];
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(states[s].what);
        QTest::mouseClick(states[s].focus, Qt::LeftButton, {},
                          states[s].focus == grid->viewport() ? grid->visualRect(cell).center() : QPoint(4, 4));
        // The list shows its selection in the colour of its state.
        ASSERT_TRUE(WaitFor([&] { return (s == 0) == grid->hasFocus() && (s == 0) != (grid->BackColorSel() == zq::grid::ColorUnfocusedSelection); }, 5000));
        const QImage shot = grid->viewport()->grab().toImage();
        const QRect box = grid->visualRect(cell).adjusted(1, 1, -2, -2);
        // The background is the colour most pixels of the cell have; the
        // text's pixels are those farthest from it.
        std::map<QRgb, int> counts;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                ++counts[shot.pixel(x, y)];
        const QColor background(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
        double contrast = 1;
        for (const auto& [rgb, n] : counts)
            contrast = std::max(contrast, zq::ui::ContrastRatio(QColor(rgb), background));
        backgrounds[s] = background;
        EXPECT_NE(background, QColor(Qt::white)) << "the row is painted selected";
        EXPECT_GE(contrast, zq::ui::ReadableContrast) << "text on " << background.name().toStdString();
        zq::firstday::Shot(accounts->window(), QStringLiteral("selection-%1").arg(s == 0 ? QStringLiteral("focus") : QStringLiteral("no-focus")));
    }
    EXPECT_NE(backgrounds[0], backgrounds[1]) << "a list without focus shows its selection apart";
}

// What the modules build and the edition does not offer is in no menu.
TEST_F(MenuWalk, WhatTheEditionDoesNotOfferIsInNoMenu)
{
    for (const Absent& absent : NotOffered) {
        SCOPED_TRACE(absent.reason);
        const QList<MenuItem> items = D().MenuItems(absent.path.mid(0, absent.path.size() - 1));
        EXPECT_FALSE(items.isEmpty()) << "the menu itself is there";
        EXPECT_EQ(FindItem(items, absent.path.last()), nullptr);
    }
}

// The menu bar of every window the walk opened: the fixed popups, the
// window's own menu (before "&Windows", in a record window before "&?")
// only where its view names one, and every item as the window answers it.
TEST_F(MenuWalk, EveryWindowsMenuBarShowsItsOwnMenuAndTheWindowsAnswers)
{
    const QStringList mainPopups = P({"&DB", "&View", "&Record", "&Edit", "&Modules", "Import / E&xport", "&Windows", "&?"});
    const QStringList recordPopups = P({"&Record", "&View", "&Edit", "&?"});
    const QStringList withOwnMenu = {QStringLiteral("accounts"), QStringLiteral("files"), QStringLiteral("geography"),
                                     QStringLiteral("Folder")};
    ASSERT_GE(s_windows.size(), 20u) << "the walk above opened the windows";
    for (const auto& [key, window] : s_windows) {
        if (!window || !window->isVisible())
            continue;
        SCOPED_TRACE(key.toStdString());
        Activate(window);
        auto* record = qobject_cast<CRecordSplitFrame*>(window.data());
        QMenuBar* bar = record ? record->menuBar() : Main()->menuBar();
        WaitFor([&] { return bar->actions().size() >= (record ? 4 : 8); }, 3000);
        QStringList titles;
        for (QAction* a : bar->actions())
            titles << a->text();
        QStringList expected = record ? recordPopups : mainPopups;
        if (withOwnMenu.contains(key))
            expected.insert(expected.size() - (record ? 1 : 2), QStringLiteral("E&xtras"));
        EXPECT_EQ(titles, expected);
        QStringList popups = P({"&View", "&Record", "&Edit"});
        if (withOwnMenu.contains(key))
            popups << QStringLiteral("E&xtras");
        for (const QString& popup : popups) {
            for (const MenuItem& item : D().MenuItems({popup}, record ? window.data() : nullptr)) {
                if (item.command == 0)
                    continue;
                const bool answer = record ? record->CommandState(static_cast<zq::win::UINT>(item.command)).enabled
                                           : Main()->CommandState(item.command).enabled;
                EXPECT_EQ(item.enabled, answer) << popup.toStdString() << " > " << item.text.toStdString();
            }
        }
        if (!record) {
            Main()->UpdateCommandStates();
            for (QAction* button : Main()->StandardBar()->actions())
                if (const int id = button->data().toInt()) {
                    EXPECT_EQ(button->isEnabled(), Main()->CommandState(id).enabled) << button->toolTip().toStdString();
                }
        }
    }
}

// "&Export to directory" of the file manager's own menu (and of a
// document's record window) writes the stored document byte for byte.
TEST_F(MenuWalk, ExportToDirectoryWritesTheDocumentByteForByte)
{
    QTemporaryDir dir;
    const QByteArray bytes = DocumentBytes();
    // A file of the user's, stored with New > File.
    const QString source = dir.filePath(QStringLiteral("quarterly report.bin"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QWidget* files = Window(QStringLiteral("files"));
    ASSERT_NE(files, nullptr) << D().Diagnose();
    Activate(files);
    const auto pick = [](const QString& path) {
        return [path](QDialog& d) {
            if (auto* fd = qobject_cast<QFileDialog*>(&d)) {
                // The whole path typed into the name field, then OK.
                if (auto* name = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(path);
                else
                    fd->selectFile(path);
                static_cast<QDialog*>(fd)->accept();
            } else {
                d.reject();
            }
        };
    };
    D().WhenDialog(QStringLiteral("Open"), pick(source));
    ASSERT_TRUE(D().ChooseMenu({QStringLiteral("&Record"), QStringLiteral("&New")}, {QStringLiteral("&New"), QStringLiteral("&File")}))
        << D().Diagnose();
    ASSERT_TRUE(WaitFor([&] {
        return s_installation->Query("SELECT COUNT(*) FROM JFILE3 WHERE NAME = 'quarterly report.bin'") == QStringList {QStringLiteral("1")};
    }, DeskWaitMs)) << D().Diagnose();
    // The whole list, not the content of a folder: the user ticks the box and searches.
    Activate(files);
    if (QAbstractButton* ignore = FindButton(files, QStringLiteral("&ignore tree selection")); ignore && !ignore->isChecked())
        ClickButton(files, QStringLiteral("&ignore tree selection"));
    ASSERT_TRUE(ClickButton(files, QStringLiteral("&Find")));
    CExtGrid* grid = FindGrid(files);
    ASSERT_NE(grid, nullptr);
    int row = -1;
    ASSERT_TRUE(WaitFor([&] { return (row = GridColumn(*grid, QStringLiteral("Name")).indexOf(QStringLiteral("quarterly report.bin"))) >= 0; }, DeskWaitMs))
        << GridColumn(*grid, QStringLiteral("Name")).join(u',').toStdString() << D().Diagnose();
    ClickRow(*grid, row);
    EXPECT_FALSE(D().MenuShot({QStringLiteral("E&xtras")}, QStringLiteral("menus-file-manager-extras")).isEmpty());

    const QString exported = dir.filePath(QStringLiteral("exported.bin"));
    D().ForgetDialogs();
    D().WhenDialog(QString(), pick(exported));
    ASSERT_TRUE(D().ChooseMenu({QStringLiteral("E&xtras"), QStringLiteral("&Export to directory")})) << D().Diagnose();
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(exported).size() == bytes.size(); }, DeskWaitMs)) << D().Diagnose();
    QFile written(exported);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytes);

    // The same from the document's record window, opened from the list.
    const QList<QWidget*> before = D().Windows();
    ASSERT_TRUE(D().ChooseMenu({QStringLiteral("&Record"), QStringLiteral("&Open")})) << D().Diagnose();
    QWidget* document = D().WaitForNewWindow(before);
    ASSERT_NE(document, nullptr) << D().Diagnose();
    Activate(document);
    // Its texts fit at the size it opens with, its status bar's too.
    zq::test::WaitForLayout(document);
    const QList<CutText> cut = CutTextsIn(document);
    EXPECT_TRUE(cut.isEmpty()) << Describe(cut).toStdString();
    const QString again = dir.filePath(QStringLiteral("from the record window.bin"));
    D().ForgetDialogs();
    D().WhenDialog(QString(), pick(again));
    ASSERT_TRUE(D().ChooseMenuIn(document, {QStringLiteral("E&xtras"), QStringLiteral("&Export to directory")})) << D().Diagnose();
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(again).size() == bytes.size(); }, DeskWaitMs)) << D().Diagnose();
    QFile second(again);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), bytes);
    document->close();
}

// A word exporter's list job is offered in the manager of its records once
// records are selected there, whatever panes the manager is made of; the job
// of another kind of records stays disabled there, and in a manager of
// records no job exports both stay disabled.
TEST_F(MenuWalk, ExportJobsAreEnabledInTheManagerOfTheirRecords)
{
    struct Job {
        const char* window;
        const char* name;
        const char* translator;
    };
    const Job jobs[] = {
        {"accounts", "Account list", "ACCOUNT"},
        {"files", "File list", "FILE"},
    };
    D().ForgetDialogs();
    QTemporaryDir dir;
    for (const Job& job : jobs) {
        const QString name = QString::fromUtf8(job.name);
        ASSERT_TRUE(MakeExportJob(D(), name, QStringLiteral("Word processor (.docx) - export list"),
                                  dir.filePath(name + QStringLiteral(".docx")), QString::fromUtf8(job.translator)))
            << D().Diagnose();
    }
    const auto offered = [&](const char* windowKey, const char* selected) {
        SCOPED_TRACE(windowKey);
        QWidget* window = Window(QString::fromUtf8(windowKey));
        ASSERT_NE(window, nullptr) << D().Diagnose();
        Activate(window);
        if (selected) {
            ASSERT_NO_FATAL_FAILURE(ShowAll(window));
        }
        const QList<MenuItem> items = D().MenuItems({QStringLiteral("Import / E&xport")});
        for (const Job& job : jobs) {
            const MenuItem* item = FindItem(items, QString::fromUtf8(job.name));
            ASSERT_NE(item, nullptr) << TextsOf(items).join(u',').toStdString();
            EXPECT_EQ(item->enabled, selected && std::string_view(selected) == job.translator) << job.name;
        }
    };
    for (const Job& job : jobs)
        offered(job.window, job.translator);
    offered("notes", nullptr);
    Activate(Window(QStringLiteral("accounts")));
    EXPECT_FALSE(D().MenuShot({QStringLiteral("Import / E&xport")}, QStringLiteral("menus-account-jobs")).isEmpty());
}

// The user form shows the list's own menus on its permission list (column
// choice over the corner, check and uncheck over "Create"); the form has no
// right-click functions of its own, so a click elsewhere shows nothing.
TEST_F(MenuWalk, TheUserFormShowsItsListsMenusOnARightClick)
{
    QWidget* users = Window(QStringLiteral("users"));
    ASSERT_NE(users, nullptr);
    Activate(users);
    D().WhenDialog(QStringLiteral("Enter new unique user name"), [](QDialog& d) {
        TypeInto(d.findChild<QLineEdit*>(), QStringLiteral("WALKER"));
        if (!ClickButton(&d, QStringLiteral("OK")))
            ClickButton(&d, QStringLiteral("&OK"));
    });
    const QList<QWidget*> before = D().Windows();
    QPoint at;
    QWidget* target = ClickTarget(users, Place::Rows, at);
    ASSERT_TRUE(ChooseFromContextMenu(target, P({"&New", "&User"}), at)) << D().Diagnose();
    QWidget* form = D().WaitForNewWindow(before);
    ASSERT_NE(form, nullptr) << D().Diagnose();
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("User"))) << form->windowTitle().toStdString();
    Activate(form);
    CExtGrid* grid = FindGrid(form);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(WaitFor([&] { return GridRows(*grid) >= 1; }, DeskWaitMs)) << "the kinds of records a user may create";
    // Its texts fit their room, the permission list's captions too.
    const QList<CutText> cut = CutTextsIn(form);
    EXPECT_TRUE(cut.isEmpty()) << Describe(cut).toStdString();

    struct Case {
        const char* what;
        QWidget* target;
        QPoint at;
        QStringList items;
        const char* shot;
    };
    const Case cases[] = {
        {"the corner", grid, CornerPoint(*grid), P({"Select columns"}), nullptr},
        {"the Create column", grid->viewport(), CellPoint(*grid, 0, true), P({"Check selection", "Uncheck selection"}),
         "menus-user-form-popup"},
        {"the form outside the list", form, QPoint(8, form->height() - 8), QStringList(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<MenuItem> shown = ContextMenuItems(c.target, c.at, {}, c.shot ? QString::fromLatin1(c.shot) : QString());
        EXPECT_EQ(TextsOf(shown), c.items);
        for (const MenuItem& item : shown)
            EXPECT_TRUE(item.enabled) << item.text.toStdString();
    }
    // Choosing one reaches the form: the column choice opens.
    QString title;
    D().WhenDialog(QString(), [&title](QDialog& d) {
        title = d.windowTitle();
        d.reject();
    });
    ASSERT_TRUE(ChooseFromContextMenu(grid, P({"Select columns"}), CornerPoint(*grid))) << D().Diagnose();
    EXPECT_TRUE(WaitFor([&] { return !title.isEmpty(); }, 10000)) << D().Diagnose();
    form->close();
}

// A command of the menu bar or the toolbar that acts on the list's rows.
bool ActsOnRows(int command, const RowList& list)
{
    const auto id = static_cast<zq::win::UINT>(command);
    return zq::frames::ActsOnSelectedRecords(id) || id == zq::frames::CmdHideSelection
        || std::find(list.ownCommands.begin(), list.ownCommands.end(), command) != list.ownCommands.end();
}

// Where a list shows no row: its empty last line, or the room of its body
// below that line.
struct NoRowPlace {
    const char* name;
    bool onTheLine;
};
const NoRowPlace NoRowPlaces[] = {{"the empty last line", true}, {"below the rows", false}};

// The place's point in the list's viewport, in its first column that is no
// check column.
QPoint NoRowPoint(const CExtGrid& grid, const NoRowPlace& place)
{
    const QPoint line = CellPoint(grid, GridRows(grid), false);
    return place.onTheLine ? line : QPoint(line.x(), grid.viewport()->height() - 4);
}

// The control's line at a point of the list's viewport (-1 below its lines).
int LineAt(const CExtGrid& grid, QPoint at)
{
    int row = 0, column = 0;
    grid.HitTest(at + grid.viewport()->pos(), row, column);
    return row;
}

// A row clicked, then the empty last line or the room below it: no row
// shows selected, and no command that acts on rows is enabled or does
// anything, whichever way it is reached: the menu bar (Open, Delete, Change
// owner ...), the toolbar, the right-click menu, the menu Ctrl+N shows, the
// keys (Ctrl+D asks no "Confirm deletion", Ctrl+O and Enter open nothing).
TEST_F(MenuWalk, WithTheEmptyLineClickedNoRowCommandIsEnabledOrActs)
{
    ASSERT_GE(s_windows.size(), 20u) << "the walk above made the records and windows";
    for (const RowList& list : RowLists) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromUtf8(list.window), QString::fromUtf8(list.page ? list.page : "")).toStdString());
        QWidget* window = Window(QString::fromUtf8(list.window));
        ASSERT_NE(window, nullptr) << D().Diagnose();
        Activate(window);
        if (list.page) {
            QString tabs;
            ASSERT_TRUE(ShowPage(window, QString::fromUtf8(list.page), tabs)) << "tabs: " << tabs.toStdString();
        } else if (FindButton(window, QStringLiteral("&Find"))) {
            ASSERT_NO_FATAL_FAILURE(ShowAll(window));
        }
        CExtGrid* grid = ListOf(window);
        ASSERT_NE(grid, nullptr);
        // A list whose rows the walk hid lists them again on Refresh (Ctrl+R).
        if (GridRows(*grid) == 0) {
            grid->setFocus(Qt::MouseFocusReason);
            PressKey(grid, Qt::Key_R, Qt::ControlModifier);
        }
        ASSERT_TRUE(WaitFor([&] { return GridRows(*grid) >= 1 && !grid->property("readingRows").toBool(); }, DeskWaitMs))
            << "the list shows a record";
        auto* record = qobject_cast<CRecordSplitFrame*>(window);
        const auto barItems = [&] {
            QList<MenuItem> items;
            for (const QString& popup : {QStringLiteral("&Record"), QStringLiteral("&View"), QStringLiteral("E&xtras")})
                for (const MenuItem& item : D().MenuItems({popup}, record))
                    if (ActsOnRows(item.command, list))
                        items << item;
            return items;
        };
        const auto buttonsEnabled = [&](bool enabled) {
            return WaitFor([&] {
                return std::all_of(list.buttons.begin(), list.buttons.end(), [&](const QString& text) {
                    const QAbstractButton* button = FindButton(window, text);
                    return button && button->isEnabled() == enabled;
                });
            }, DeskWaitMs);
        };

        for (const NoRowPlace& place : NoRowPlaces) {
            SCOPED_TRACE(place.name);
            // A row clicked: what acts on it is offered.
            Activate(window);
            grid->scrollToTop();
            ClickRow(*grid, 0);
            const QList<MenuItem> withRow = barItems();
            EXPECT_TRUE(std::any_of(withRow.begin(), withRow.end(), [](const MenuItem& i) { return i.enabled; }))
                << "the menu bar offers a command for the row: " << TextsOf(withRow).join(u',').toStdString();
            EXPECT_TRUE(buttonsEnabled(true)) << "with a row: " << list.buttons.join(u',').toStdString();

            // Then the place where no row is.
            grid->scrollToBottom();
            zq::test::HandlePending();
            // A page too short to show room below its rows gets it as the
            // user makes it: the window dragged taller, for this place.
            QWidget* top = window->window();
            const QSize size = top->size();
            const auto restoreSize = qScopeGuard([top, size] { top->resize(size); });
            if (!place.onTheLine && LineAt(*grid, NoRowPoint(*grid, place)) != -1) {
                top->resize(size.width(), size.height() + 300);
                ASSERT_TRUE(zq::test::WaitForLayout(top));
                grid->scrollToBottom();
                zq::test::HandlePending();
            }
            const QPoint noRow = NoRowPoint(*grid, place);
            ASSERT_EQ(LineAt(*grid, noRow), place.onTheLine ? grid->Rows() - 1 : -1) << "the list leaves room below its rows";
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, noRow);
            EXPECT_EQ(grid->Row(), grid->Rows() - 1) << "the list shows the empty line";
            EXPECT_EQ(grid->GetCurRow(), -1) << "no row is current";

            for (const MenuItem& item : barItems())
                EXPECT_FALSE(item.enabled) << "menu bar: " << item.text.toStdString();
            EXPECT_TRUE(buttonsEnabled(false)) << "without a row: " << list.buttons.join(u',').toStdString();
            // The toolbars show the states they were told of.
            zq::test::HandlePending();
            for (QToolBar* bar : (record ? window : static_cast<QWidget*>(Main()))->findChildren<QToolBar*>())
                for (QAction* button : bar->actions()) {
                    const int command = record ? static_cast<int>(zq::win::commandId(button)) : button->data().toInt();
                    if (ActsOnRows(command, list)) {
                        EXPECT_FALSE(button->isEnabled()) << "toolbar: " << button->toolTip().toStdString();
                    }
                }
            for (const QStringList& path : list.popup) {
                SCOPED_TRACE(path.join(QStringLiteral(" > ")).toStdString());
                const QList<MenuItem> clicked = ContextMenuItems(grid->viewport(), noRow, path.mid(0, path.size() - 1));
                const MenuItem* item = FindItem(clicked, path.last());
                ASSERT_NE(item, nullptr) << "right-click menu: " << TextsOf(clicked).join(u',').toStdString();
                EXPECT_FALSE(item->enabled) << "right-click menu";
                if (list.newKeyMenu) {
                    // The window active again once the menu is gone, as a user finds it.
                    Activate(window);
                    const QList<MenuItem> keyed = PopupItems(CtrlNInList(window), path.mid(0, path.size() - 1));
                    const MenuItem* same = FindItem(keyed, path.last());
                    ASSERT_NE(same, nullptr) << "Ctrl+N's menu: " << TextsOf(keyed).join(u',').toStdString();
                    EXPECT_FALSE(same->enabled) << "Ctrl+N's menu";
                }
            }
            EXPECT_EQ(grid->Row(), grid->Rows() - 1) << "the menus leave the empty line current";

            // The keys of the row commands, pressed in the list.
            const auto asked = std::make_shared<bool>(false);
            D().WhenDialog(QStringLiteral("Confirm deletion"), [asked](QDialog& dialog) {
                *asked = true;
                dialog.reject();
            });
            const QList<QWidget*> before = D().Windows();
            {
                zq::MessageAnswerer cancel(IDCANCEL);
                Activate(window);
                grid->setFocus(Qt::MouseFocusReason);
                WaitFor([&] { return QApplication::focusWidget() == grid; }, 2000);
                PressKey(grid, Qt::Key_D, Qt::ControlModifier);
                PressKey(grid, Qt::Key_O, Qt::ControlModifier);
                PressKey(grid, Qt::Key_Return);
                zq::test::HandlePending();
                EXPECT_EQ(cancel.Count(), 0) << cancel.LastText().toStdString();
            }
            EXPECT_FALSE(*asked) << "Ctrl+D asked to delete a record";
            EXPECT_EQ(D().Windows(), before) << "Ctrl+O or Enter opened a window";
            for (QWidget* opened : D().Windows())
                if (!before.contains(opened))
                    opened->close();
            D().ForgetDialogs();
        }
    }
}

} // namespace
