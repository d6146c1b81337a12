// Windows and panes in the first hour of a new user: an installation made by
// the first-run script, the real program started on it, and one table of
// cases driven through its main window. The program is started with the
// user's own dbconnect script (a documented start option); nothing else is
// set that the first run does not make: what a case needs it makes as a
// user does, and says so.
#include "tests/support/FirstDay.h"
#include "tests/support/FirstDaySuite.h"

#include "host/app/CMainFrame.h"
#include "host/app/CZqDesk.h"
#include "host/views/CToolWindow.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CFolderTabCtrl.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/CTabDir4View.h"
#include "ui/CTreeEdit.h"
#include "ui/grid/CExtGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace zq::firstday;

constexpr int AccountManagerView = 41500;

struct WindowsRun : SuiteRun {
    QTemporaryDir& home;  // the user's own files
};

using Case = SuiteCase<WindowsRun>;

QMdiArea* Mdi(Desk& desk) { return desk.MainWindow()->Mdi(); }

// The user's action has run and the window is laid out again.
void Settle(QWidget* window)
{
    zq::test::HandlePending();
    EXPECT_TRUE(zq::test::WaitForLayout(window));
}

// Record > New of the kind in the account manager; its record window.
CRecordSplitFrame* NewAccount(Desk& desk, const QString& kind)
{
    return qobject_cast<CRecordSplitFrame*>(NewRecord(desk, QStringLiteral("Account manager"), {kind}));
}

// The record window's own menu item, clicked as a user clicks it.
bool ClickRecordMenu(CRecordSplitFrame* window, const QString& menu, const QString& item)
{
    for (QAction* top : window->menuBar()->actions()) {
        if (Plain(top->text()) != Plain(menu) || !top->menu())
            continue;
        emit top->menu()->aboutToShow();
        for (QAction* a : top->menu()->actions())
            if (Plain(a->text()).section(QLatin1Char('\t'), 0, 0) == Plain(item) && a->isEnabled()) {
                a->trigger();
                return true;
            }
    }
    return false;
}

QStringList TabTexts(const CFolderFrame* folder)
{
    QStringList texts;
    for (int i = 0; folder && folder->Tabs() && i < folder->Tabs()->GetItemCount(); ++i)
        texts << Plain(folder->Tabs()->GetTab(i)->Text());
    return texts;
}

QMdiSubWindow* SubWindowOf(QWidget* view)
{
    for (QWidget* w = view; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
    return nullptr;
}

// Drags the handle between the two panes of a splitter by dx, with the mouse.
void DragHandle(QSplitter* splitter, int dx)
{
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint at = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    QTest::mouseMove(handle, at + QPoint(dx / 2, 0));
    QTest::mouseMove(handle, at + QPoint(dx, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(dx, 0));
}

// Whether a record window lies on the screen's available area and below the
// main window's menu bar and toolbar (in its MDI area), frame and all; why
// not, for a failing check.
::testing::AssertionResult FitsBelowTheMenus(Desk& desk, const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect screen = window->screen()->availableGeometry();
    const int menusEnd = Mdi(desk)->mapToGlobal(QPoint(0, 0)).y();
    const auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    if (screen.contains(frame) && frame.top() >= menusEnd)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "window " << text(frame) << " on the screen " << text(screen)
                                         << ", the main window's menus end at " << menusEnd;
}

// Clicks a folder of the file manager's tree as the user does; false when
// the tree shows no such folder.
bool ClickFolder(CTabDir4View* tree, const QString& name)
{
    CTreeEdit* items = tree->TreeCtrl();
    for (int i = 0; i < items->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = items->topLevelItem(i);
        if (item->text(0) != name)
            continue;
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(item).center());
        return WaitFor([&] { return items->currentItem() == item; }, DeskWaitMs);
    }
    return false;
}

QStringList TopLevelFolders(CTabDir4View* tree)
{
    QStringList names;
    for (int i = 0; i < tree->TreeCtrl()->topLevelItemCount(); ++i)
        names << tree->TreeCtrl()->topLevelItem(i)->text(0);
    return names;
}

int MessagesSaying(Desk& desk, const QString& text)
{
    int n = 0;
    for (const auto& m : desk.Messages().Messages())
        n += m.text.contains(text) ? 1 : 0;
    return n;
}

const Case Cases[] = {
    {"a view that the user's dbconnect script opens with vopen is shown and active",
     [](WindowsRun& run) {
         QMdiSubWindow* active = Mdi(run.desk)->activeSubWindow();
         ASSERT_NE(active, nullptr) << run.desk.Diagnose();
         EXPECT_EQ(active->property("zqViewID").toInt(), AccountManagerView) << active->windowTitle().toStdString();
         EXPECT_TRUE(active->isVisible());
         EXPECT_TRUE(active->isMaximized());
     }},
    {"a new profile's tool window holds the modules' main commands; Select commands moves with Up and Down",
     [](WindowsRun& run) {
         CToolFrameBkg* tool = run.desk.MainWindow()->findChild<CToolFrameBkg*>();
         ASSERT_NE(tool, nullptr);
         QStringList commands;
         for (int i = 0; i < tool->View()->List()->count(); ++i)
             commands << tool->View()->List()->item(i)->text();
         for (const char* main : {"Account manager", "Diary", "File manager", "Note manager", "Task manager"})
             EXPECT_TRUE(commands.contains(QString::fromLatin1(main))) << main << ": " << commands.join(u',').toStdString();
         // The user brings the tool window to the front and right-clicks its list.
         QMdiSubWindow* sub = SubWindowOf(tool);
         ASSERT_NE(sub, nullptr);
         Mdi(run.desk)->setActiveSubWindow(sub);
         Settle(run.desk.MainWindow());
         QStringList buttons;
         run.desk.WhenDialog(QStringLiteral("Select views"), [&](QDialog& dialog) {
             for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
                 buttons << Plain(b->text());
             ClickButton(&dialog, QStringLiteral("&Cancel"));
         });
         QWidget* list = tool->View()->List()->viewport();
         EXPECT_TRUE(ChooseFromContextMenu(list, {QStringLiteral("Select commands")}, QPoint(list->width() - 5, list->height() - 5)))
             << run.desk.Diagnose();
         EXPECT_TRUE(WaitFor([&] { return !buttons.isEmpty(); }, DeskWaitMs)) << run.desk.Diagnose();
         EXPECT_TRUE(buttons.contains(QStringLiteral("Up"))) << buttons.join(u',').toStdString();
         EXPECT_TRUE(buttons.contains(QStringLiteral("Down"))) << buttons.join(u',').toStdString();
     }},
    {"a company's record window opens in front at its form's size within the main window; its title follows the saved name",
     [](WindowsRun& run) {
         CRecordSplitFrame* form = NewAccount(run.desk, QStringLiteral("&Company account"));
         ASSERT_NE(form, nullptr) << run.desk.Diagnose();
         EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == form; }, DeskWaitMs)) << "opened in front";
         ASSERT_NE(form->windowHandle(), nullptr);
         EXPECT_EQ(form->windowHandle()->transientParent(), run.desk.MainWindow()->windowHandle()) << "kept above the main window";
         EXPECT_TRUE(run.desk.MainWindow()->geometry().contains(form->geometry()))
             << "main " << run.desk.MainWindow()->geometry().x() << "," << run.desk.MainWindow()->geometry().y() << " "
             << run.desk.MainWindow()->width() << "x" << run.desk.MainWindow()->height() << " form " << form->geometry().x() << ","
             << form->geometry().y() << " " << form->width() << "x" << form->height() << " min " << form->minimumSizeHint().width()
             << "x" << form->minimumSizeHint().height();
         QWidget* page = form->UpperFolder()->Page();
         ASSERT_NE(page, nullptr);
         const QSize least = page->minimumSizeHint();
         EXPECT_GE(page->width(), least.width()) << "no label clipped";
         EXPECT_GE(page->height(), least.height()) << "no field overlapping";
         EXPECT_GT(form->width(), 400) << "not the bare minimum";
         QWidget* name = FieldByLabel(form, QStringLiteral("Full name"));
         ASSERT_NE(name, nullptr);
         ASSERT_TRUE(TypeInto(name, QStringLiteral("Alpine Tools Ltd")));
         ASSERT_TRUE(ClickButton(form, QStringLiteral("Save")));
         EXPECT_TRUE(WaitFor([&] { return form->windowTitle().contains(QStringLiteral("Alpine Tools Ltd")); }, DeskWaitMs))
             << form->windowTitle().toStdString();
         Shot(form, QStringLiteral("company-form"));
         // The user makes the window wider within the main window; the next
         // company opens at that size.
         const QSize changed(form->width() + 80, form->height());
         form->resize(changed);
         Settle(form);
         CloseWindow(form);
         CRecordSplitFrame* next = NewAccount(run.desk, QStringLiteral("&Company account"));
         ASSERT_NE(next, nullptr) << run.desk.Diagnose();
         EXPECT_EQ(next->size(), changed);
         CloseWindow(next);
     }},
    {"a person's record window shows its linked-record pages at once and remembers them hidden or shown",
     [](WindowsRun& run) {
         CRecordSplitFrame* form = NewAccount(run.desk, QStringLiteral("&Person account"));
         ASSERT_NE(form, nullptr) << run.desk.Diagnose();
         ASSERT_NE(form->LowerFolder(), nullptr);
         EXPECT_TRUE(form->LowerFolder()->isVisible());
         const QStringList pages = TabTexts(form->LowerFolder());
         for (const char* page : {"Notes", "Files", "Tasks"})
             EXPECT_TRUE(pages.contains(QString::fromLatin1(page))) << pages.join(u',').toStdString();
         QWidget* upper = form->UpperFolder()->Page();
         EXPECT_GE(upper->height(), upper->minimumSizeHint().height())
             << "the form keeps its height above the pages: window " << form->height() << " splitter "
             << form->Splitter()->sizes().value(0) << "/" << form->Splitter()->sizes().value(1) << " hint "
             << form->UpperFolder()->sizeHint().height() << " lower min " << form->LowerFolder()->minimumSizeHint().height()
             << " splitter h " << form->Splitter()->height();
         EXPECT_GE(form->LowerFolder()->height(), 60) << "a few rows of the pages";
         Shot(form, QStringLiteral("person-form"));
         // The user hides the pages with View > Child window; the next person opens without them.
         ASSERT_TRUE(ClickRecordMenu(form, QStringLiteral("&View"), QStringLiteral("&Child window")));
         EXPECT_EQ(form->LowerFolder(), nullptr);
         CloseWindow(form);
         CRecordSplitFrame* next = NewAccount(run.desk, QStringLiteral("&Person account"));
         ASSERT_NE(next, nullptr) << run.desk.Diagnose();
         EXPECT_EQ(next->LowerFolder(), nullptr);
         // ... and shows them again, which is kept too.
         ASSERT_TRUE(ClickRecordMenu(next, QStringLiteral("&View"), QStringLiteral("&Child window")));
         CloseWindow(next);
         CRecordSplitFrame* third = NewAccount(run.desk, QStringLiteral("&Person account"));
         ASSERT_NE(third, nullptr) << run.desk.Diagnose();
         EXPECT_NE(third->LowerFolder(), nullptr);
         CloseWindow(third);
     }},
    {"the account manager's Find with no tree node searches every account",
     [](WindowsRun& run) {
         QWidget* manager = OpenManager(run.desk, QStringLiteral("Account manager"));
         ASSERT_NE(manager, nullptr) << run.desk.Diagnose();
         QAbstractButton* find = FindButton(manager, QStringLiteral("&Find"));
         ASSERT_NE(find, nullptr);
         QLineEdit* text = nullptr;
         for (QLineEdit* e : find->parentWidget()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
             text = e->isVisible() ? e : text;
         ASSERT_NE(text, nullptr);
         CExtGrid* grid = FindGrid(manager);
         ASSERT_TRUE(TypeInto(text, QStringLiteral("Alpine")));
         ASSERT_TRUE(ClickButton(manager, QStringLiteral("&Find")));
         EXPECT_TRUE(WaitFor([&] { return GridRows(*grid) >= 1; }, DeskWaitMs)) << run.desk.Diagnose();
         EXPECT_EQ(MessagesSaying(run.desk, QStringLiteral("No records found")), 0);
         auto* scope = manager->findChild<QLabel*>(QStringLiteral("searchScope"));
         ASSERT_NE(scope, nullptr);
         EXPECT_FALSE(scope->isVisible()) << "no node limits the search";
     }},
    {"a document added in the file manager is listed there at once",
     [](WindowsRun& run) {
         QWidget* files = OpenManager(run.desk, QStringLiteral("&File manager"));
         ASSERT_NE(files, nullptr) << run.desk.Diagnose();
         CExtGrid* grid = FindGrid(files);
         const int before = GridRows(*grid);
         // A document of the user's, picked in the file dialog.
         const QString path = run.home.filePath(QStringLiteral("price-list.txt"));
         {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("Bread 3.20\nRolls 0.45\n");
         }
         run.desk.WhenDialog(QString(), [&](QDialog& dialog) {
             auto* picker = qobject_cast<QFileDialog*>(&dialog);
             ASSERT_NE(picker, nullptr) << dialog.windowTitle().toStdString();
             // The path typed into the file name and confirmed with Enter.
             auto* name = picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
             ASSERT_NE(name, nullptr);
             ASSERT_TRUE(TypeInto(name, path));
             PressKey(name, Qt::Key_Return);
         });
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Record"), QStringLiteral("&New")},
                                         {QStringLiteral("&New"), QStringLiteral("&File")}))
             << run.desk.Diagnose();
         EXPECT_TRUE(WaitFor([&] { return GridRows(*grid) == before + 1; }, DeskWaitMs)) << run.desk.Diagnose();
         EXPECT_EQ(run.installation.Query("SELECT COUNT(*) FROM JFILE3 WHERE NAME = 'price-list.txt'"), QStringList {QStringLiteral("1")});
     }},
    {"record windows fit the screen below the main window's menus, the first of a kind and the later ones alike",
     [](WindowsRun& run) {
         // The main window as the program opens it: maximized on the screen.
         run.desk.MainWindow()->showMaximized();
         Settle(run.desk.MainWindow());
         for (const char* kind : {"&Person account", "&Company account"}) {
             SCOPED_TRACE(kind);
             for (const char* time : {"first", "again"}) {
                 SCOPED_TRACE(time);
                 CRecordSplitFrame* form = NewAccount(run.desk, QString::fromLatin1(kind));
                 ASSERT_NE(form, nullptr) << run.desk.Diagnose();
                 Settle(run.desk.MainWindow());
                 EXPECT_TRUE(FitsBelowTheMenus(run.desk, form));
                 QWidget* page = form->UpperFolder()->Page();
                 EXPECT_GE(page->height(), page->minimumSizeHint().height()) << "no field overlapping";
                 if (QString::fromLatin1(time) == QStringLiteral("first"))
                     Shot(run.desk.MainWindow(), QStringLiteral("record-window-") + Plain(QString::fromLatin1(kind)).section(u' ', 0, 0).toLower());
                 // The user moves it up to the screen's top left corner and closes it.
                 form->move(0, 0);
                 Settle(run.desk.MainWindow());
                 CloseWindow(form);
             }
         }
         run.desk.MainWindow()->showNormal();
         run.desk.MainWindow()->resize(1280, 800);
         Settle(run.desk.MainWindow());
     }},
    {"a new profile's file manager shows the top-level folders; a document added goes into the folder selected",
     [](WindowsRun& run) {
         QWidget* files = OpenManager(run.desk, QStringLiteral("&File manager"));
         ASSERT_NE(files, nullptr) << run.desk.Diagnose();
         auto* tree = SubWindowOf(files)->findChild<CTabDir4View*>();
         ASSERT_NE(tree, nullptr);
         // A folder made in the file manager with no folder selected, named and saved.
         const QList<QWidget*> before = run.desk.Windows();
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Record"), QStringLiteral("&New")},
                                         {QStringLiteral("&New"), QStringLiteral("&Directory")}))
             << run.desk.Diagnose();
         QWidget* folder = run.desk.WaitForNewWindow(before);
         ASSERT_NE(folder, nullptr) << run.desk.Diagnose();
         ASSERT_TRUE(TypeInto(FieldByLabel(folder, QStringLiteral("Name")), QStringLiteral("Invoices")));
         ASSERT_TRUE(ClickButton(folder, QStringLiteral("Save")));
         CloseWindow(folder);
         EXPECT_TRUE(WaitFor([&] { return TopLevelFolders(tree).contains(QStringLiteral("Invoices")); }, DeskWaitMs))
             << TopLevelFolders(tree).join(u',').toStdString() << run.desk.Diagnose();
         // Closed and opened again, the tree shows it: no root was chosen.
         ASSERT_TRUE(CloseWindow(SubWindowOf(files)));
         files = OpenManager(run.desk, QStringLiteral("&File manager"));
         ASSERT_NE(files, nullptr) << run.desk.Diagnose();
         tree = SubWindowOf(files)->findChild<CTabDir4View*>();
         ASSERT_NE(tree, nullptr);
         EXPECT_EQ(TopLevelFolders(tree), QStringList {QStringLiteral("Invoices")});
         Shot(run.desk.MainWindow(), QStringLiteral("file-manager-top-level"));
         // The folder clicked, a document added: it lands in the folder and is listed there.
         ASSERT_TRUE(ClickFolder(tree, QStringLiteral("Invoices")));
         CExtGrid* grid = FindGrid(files);
         ASSERT_NE(grid, nullptr);
         ASSERT_TRUE(AddDocument(run.desk, run.home.filePath(QStringLiteral("invoice-0042.txt")), "Invoice 42\n"))
             << run.desk.Diagnose();
         EXPECT_TRUE(WaitFor([&] { return GridColumn(*grid, QStringLiteral("Name")).contains(QStringLiteral("invoice-0042.txt")); }, DeskWaitMs))
             << GridColumn(*grid, QStringLiteral("Name")).join(u',').toStdString() << run.desk.Diagnose();
         EXPECT_EQ(run.installation.Query("SELECT f.NAME FROM OBJECT_RELATION2 l JOIN JFILE3 d ON d.REG_ID = l.LINK_REG_ID "
                                          "JOIN JFILE3 f ON f.REG_ID = l.REG_ID WHERE l.REL_INDEX = 10105 AND "
                                          "d.NAME = 'invoice-0042.txt'"),
                   QStringList {QStringLiteral("Invoices")})
             << "filed in the folder selected";
     }},
    {"the diary opens with the user's own items, its side pane as wide as its calendar; width and filter are kept",
     [](WindowsRun& run) {
         const int warnings = MessagesSaying(run.desk, QStringLiteral("No filter selected"));
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("&Diary")})) << run.desk.Diagnose();
         QWidget* diary = run.desk.ActiveView();
         ASSERT_NE(diary, nullptr);
         QWidget* side = nullptr;
         ASSERT_TRUE(WaitFor([&] {
             side = diary->window()->findChild<QWidget*>(QStringLiteral("DiaryDayGrid"));
             return side && side->isVisible() && side->width() > 0;
         }, DeskWaitMs));
         Settle(run.desk.MainWindow());
         auto* calendar = side->findChild<QCalendarWidget*>();
         auto* filter = side->findChild<QComboBox*>();
         ASSERT_NE(calendar, nullptr);
         ASSERT_NE(filter, nullptr);
         EXPECT_EQ(MessagesSaying(run.desk, QStringLiteral("No filter selected")), warnings) << run.desk.Diagnose();
         EXPECT_TRUE(filter->currentText().startsWith(QStringLiteral("My items"))) << filter->currentText().toStdString();
         EXPECT_GE(calendar->width(), calendar->sizeHint().width())
             << "side " << side->width() << " hint " << side->sizeHint().width() << " splitter "
             << qobject_cast<QSplitter*>(side->parentWidget())->width();
         Shot(SubWindowOf(side), QStringLiteral("diary"));
         // The user widens the side pane by dragging its edge, closes the diary and opens it again.
         auto* splitter = qobject_cast<QSplitter*>(side->parentWidget());
         ASSERT_NE(splitter, nullptr);
         DragHandle(splitter, -60);
         Settle(run.desk.MainWindow());
         const int width = side->width();
         EXPECT_GT(width, calendar->sizeHint().width());
         QPointer<QWidget> closed(side);
         CloseWindow(SubWindowOf(side));
         ASSERT_TRUE(WaitFor([&] { return closed.isNull(); }, DeskWaitMs));
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("&Diary")})) << run.desk.Diagnose();
         QWidget* again = nullptr;
         ASSERT_TRUE(WaitFor([&] {
             again = run.desk.MainWindow()->findChild<QWidget*>(QStringLiteral("DiaryDayGrid"));
             return again && again->isVisible();
         }, DeskWaitMs));
         Settle(run.desk.MainWindow());
         EXPECT_NEAR(again->width(), width, 2);
         EXPECT_TRUE(again->findChild<QComboBox*>()->currentText().startsWith(QStringLiteral("My items")));
         EXPECT_EQ(MessagesSaying(run.desk, QStringLiteral("No filter selected")), warnings);
     }},
};

class FirstHourWindows : public FirstDaySuite
{
protected:
    static void SetUpTestSuite()
    {
        s_home = new QTemporaryDir;
        // The user's own start-up script, kept in their home folder: it opens
        // the account manager once connected.
        const QString script = s_home->filePath(QStringLiteral("my-start.cmd"));
        QFile f(script);
        if (f.open(QIODevice::WriteOnly))
            f.write("vopen 41500\n");
        f.close();
        StartSuite({QStringLiteral("-dbconnect"), script});
    }

    static void TearDownTestSuite()
    {
        FirstDaySuite::TearDownTestSuite();
        delete s_home;
        s_home = nullptr;
    }

    inline static QTemporaryDir* s_home = nullptr;
};

// One program start for every case, in the order of the table.
TEST_F(FirstHourWindows, WindowsAndPanesAsANewUserMeetsThem)
{
    ASSERT_TRUE(Started());
    WindowsRun run {{*s_installation, *s_desk}, *s_home};
    RunCases(run, Cases);
}

} // namespace
