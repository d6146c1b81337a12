// Windows and panes in the first hour of a new user: an installation made by
// the first-run script, the real program started on it, and one table of
// cases driven through its main window. The program is started with the
// user's own dbconnect script (a documented start option); nothing else is
// set that the first run does not make: what a case needs it makes as a
// user does, and says so.
#include "tests/support/FirstDay.h"
#include "tests/support/FirstDaySuite.h"
#include "tests/support/FieldLayout.h"

#include "host/app/CMainFrame.h"
#include "host/app/CZqDesk.h"
#include "host/views/CToolWindow.h"
#include "ui/frames/CFolderFrame.h"
#include "ui/frames/CFolderTabCtrl.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/FrameIds.h"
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
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMap>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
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

// The first field of a page in its window's tab order; null when none.
QWidget* FirstField(QWidget* page)
{
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    return nullptr;
}

// A widget as a failing check names it.
std::string Describe(const QWidget* w)
{
    if (!w)
        return "nothing";
    return (QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName()).toStdString();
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

// Answers a file dialog as the user does: the path typed into its name
// field and confirmed with Enter. `opened` gets the folder it opened in,
// `offered` the name it offered.
void AnswerFileDialog(QDialog& dialog, const QString& path, QString* opened = nullptr, QString* offered = nullptr)
{
    auto* picker = qobject_cast<QFileDialog*>(&dialog);
    ASSERT_NE(picker, nullptr) << dialog.windowTitle().toStdString();
    if (opened)
        *opened = picker->directory().absolutePath();
    auto* name = picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    if (offered)
        *offered = name->text();
    ASSERT_TRUE(TypeInto(name, path));
    PressKey(name, Qt::Key_Return);
}

// The state of each item of a menu-bar popup, by its text without the key.
QMap<QString, bool> EnabledItems(Desk& desk, const QString& popup, QWidget* window = nullptr)
{
    QMap<QString, bool> items;
    for (const MenuItem& item : desk.MenuItems({popup}, window))
        items.insert(Plain(item.text).section(u'\t', 0, 0), item.enabled);
    return items;
}

// A click on the empty area of a list, as a user clicks into it.
void ClickInto(CExtGrid& list)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, list.viewport()->height() - 5));
}

// The item of the Windows menu that names the window; empty when none does.
QString WindowsMenuItem(Desk& desk, const QWidget* window)
{
    for (const QString& text : desk.MenuTexts({QStringLiteral("&Windows")}))
        if (Plain(text).endsWith(u' ' + window->windowTitle()))
            return Plain(text);
    return {};
}

// ---- the window manager's view, on a real X display (tests/support/on-display.sh)

// The window IDs an xprop query names ("... window id # 0x400006, 0x40000d").
QList<WId> XpropWindows(const QStringList& arguments)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), arguments);
    QList<WId> ids;
    if (!xprop.waitForFinished(10000))
        return ids;
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    for (const QString& word : out.section(u'#', 1).split(u',', Qt::SkipEmptyParts))
        ids << word.trimmed().toULongLong(nullptr, 16);
    return ids;
}

// The display's windows in the window manager's stacking order, lowest first.
QList<WId> Stacking() { return XpropWindows({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}); }

// The window that `window` names as its owner to the window manager; 0 when none.
WId OwnerOnDisplay(const QWidget* window)
{
    const QList<WId> owner =
        XpropWindows({QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("WM_TRANSIENT_FOR")});
    return owner.isEmpty() ? 0 : owner.front();
}


// Chooses the item of the main window's Windows menu as a user does: on a
// display with the mouse on the menu bar and in the popup, so that the
// window system takes the choice for the user's; offscreen through the
// desk's menu driver. False when the item was not there to choose.
bool ChooseWindowsMenuItem(Desk& desk, const QString& item)
{
    if (!OnDisplay())
        return desk.ChooseMenu({QStringLiteral("&Windows"), item});
    CMainFrame* main = desk.MainWindow();
    QMenu* menu = main->WindowsMenu();
    ClickOnDisplay(main->menuBar(), main->menuBar()->actionGeometry(menu->menuAction()).center());
    if (!WaitFor([&] { return menu->isVisible(); }, DeskWaitMs))
        return false;
    for (QAction* action : menu->actions())
        if (Plain(action->text()) == item) {
            ClickOnDisplay(menu, menu->actionGeometry(action).center());
            return WaitFor([&] { return !menu->isVisible(); }, DeskWaitMs);
        }
    menu->close();
    return false;
}

// The clicks the program's windows have taken in from the window system:
// their releases, whatever widget each was for.
class Releases : public QObject
{
public:
    Releases() { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && event->spontaneous() && watched->isWindowType())
            ++count;
        return false;
    }
};

// A double click at a point of a widget as the user's mouse makes it: on a
// display through the X server, offscreen through the window's own path.
void DoubleClick(QWidget* widget, QPoint at)
{
    if (OnDisplay()) {
        ClickOnDisplay(widget, at, Qt::LeftButton, 2);
        return;
    }
    QWidget* window = widget->window();
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, at));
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
    {"the main window's title names the logged-on user and the database with that view in front, also after "
     "switching windows",
     [](WindowsRun& run) {
         QString title;
         const auto loggedOn = [&] {
             title = run.desk.MainWindow()->windowTitle();
             return title.startsWith(QStringLiteral("zqDesk (User '")) && title.contains(QStringLiteral("' on DB '"));
         };
         EXPECT_TRUE(loggedOn()) << title.toStdString();
         // The user switches to each window in the Windows menu, the tool window among them, and back.
         QMdiSubWindow* before = Mdi(run.desk)->activeSubWindow();
         ASSERT_NE(before, nullptr);
         QList<QMdiSubWindow*> order = Mdi(run.desk)->subWindowList();
         ASSERT_GE(order.size(), 2);
         order.removeOne(before);
         order << before;
         for (QMdiSubWindow* sub : order) {
             SCOPED_TRACE(sub->windowTitle().toStdString());
             const QString item = QStringLiteral("%1 %2").arg(Mdi(run.desk)->subWindowList().indexOf(sub) + 1).arg(sub->windowTitle());
             ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Windows"), item})) << run.desk.Diagnose();
             ASSERT_TRUE(WaitFor([&] { return Mdi(run.desk)->activeSubWindow() == sub; }, DeskWaitMs));
             Settle(run.desk.MainWindow());
             EXPECT_TRUE(loggedOn()) << title.toStdString();
         }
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
         // The form is shown whole: its folder has the least room the form needs.
         ASSERT_NE(form->UpperFolder()->Page(), nullptr);
         const QSize least = form->UpperFolder()->minimumSizeHint();
         EXPECT_GE(form->UpperFolder()->width(), least.width()) << "no label clipped";
         EXPECT_GE(form->UpperFolder()->height(), least.height()) << "no field overlapping";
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
         CFolderFrame* upper = form->UpperFolder();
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
    {"a file dialog opens in the user's home folder, later where the user chose last; Export to directory too",
     [](WindowsRun& run) {
         QWidget* files = OpenManager(run.desk, QStringLiteral("&File manager"));
         ASSERT_NE(files, nullptr) << run.desk.Diagnose();
         CExtGrid* grid = FindGrid(files);
         ASSERT_NE(grid, nullptr);
         // A document of the user's in a folder of their own.
         const QString letters = run.home.filePath(QStringLiteral("letters"));
         ASSERT_TRUE(QDir().mkpath(letters));
         const QString document = letters + QStringLiteral("/welcome.txt");
         const QByteArray content("Welcome to the office\n");
         {
             QFile f(document);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(content);
         }
         // Picked with Record > New > File: the first file dialog of a new
         // installation opens in the home folder, not in the program's
         // working directory.
         QString first;
         run.desk.WhenDialog(QString(), [&](QDialog& dialog) { AnswerFileDialog(dialog, document, &first); });
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("&Record"), QStringLiteral("&New")},
                                         {QStringLiteral("&New"), QStringLiteral("&File")}))
             << run.desk.Diagnose();
         ASSERT_TRUE(WaitFor([&] { return GridColumn(*grid, QStringLiteral("Name")).contains(QStringLiteral("welcome.txt")); }, DeskWaitMs))
             << run.desk.Diagnose();
         EXPECT_EQ(first, QDir::homePath());
         EXPECT_NE(first, QDir::currentPath());
         // Export to directory of the new document: its dialog opens in the
         // folder chosen last and offers the document's name; the copy goes
         // where the user says.
         ASSERT_EQ(GridCell(*grid, grid->GetCurRow(), QStringLiteral("Name")), QStringLiteral("welcome.txt"));
         const QString exports = run.home.filePath(QStringLiteral("exports"));
         ASSERT_TRUE(QDir().mkpath(exports));
         QString exportFirst;
         QString offered;
         run.desk.WhenDialog(QString(), [&](QDialog& dialog) {
             AnswerFileDialog(dialog, exports + QStringLiteral("/welcome.txt"), &exportFirst, &offered);
         });
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("E&xtras"), QStringLiteral("&Export to directory")})) << run.desk.Diagnose();
         EXPECT_TRUE(WaitFor([&] { return QFileInfo(exports + QStringLiteral("/welcome.txt")).size() == content.size(); }, DeskWaitMs))
             << run.desk.Diagnose();
         EXPECT_EQ(exportFirst, letters);
         EXPECT_EQ(offered, QStringLiteral("welcome.txt"));
         // The next export opens where the last one went.
         QString again;
         run.desk.WhenDialog(QString(), [&](QDialog& dialog) {
             auto* picker = qobject_cast<QFileDialog*>(&dialog);
             again = picker ? picker->directory().absolutePath() : QStringLiteral("no file dialog");
             dialog.reject();
         });
         ASSERT_TRUE(run.desk.ChooseMenu({QStringLiteral("E&xtras"), QStringLiteral("&Export to directory")})) << run.desk.Diagnose();
         ASSERT_TRUE(WaitFor([&] { return !again.isEmpty(); }, DeskWaitMs)) << run.desk.Diagnose();
         EXPECT_EQ(again, exports);
     }},
    {"the Record menu of an empty list offers no command that needs a record, a record window's empty page neither",
     [](WindowsRun& run) {
         // The task manager of a new installation lists nothing yet.
         QWidget* tasks = OpenManager(run.desk, QStringLiteral("&Task manager"));
         ASSERT_NE(tasks, nullptr) << run.desk.Diagnose();
         ASSERT_EQ(GridRows(*FindGrid(tasks)), 0);
         const QStringList needRecord = {QStringLiteral("Delete"), QStringLiteral("Open"), QStringLiteral("Record detail information"),
                                         QStringLiteral("Change owner"), QStringLiteral("Change original language")};
         QMap<QString, bool> items = EnabledItems(run.desk, QStringLiteral("&Record"));
         for (const QString& item : needRecord) {
             ASSERT_TRUE(items.contains(item)) << item.toStdString();
             EXPECT_FALSE(items.value(item)) << item.toStdString() << " on the empty task manager";
         }
         EXPECT_TRUE(items.value(QStringLiteral("New"))) << "a new record needs none";
         // A new person's window, the user in its empty Notes page: Delete
         // and Change owner are the page's, and it has nothing to act on.
         CRecordSplitFrame* person = NewAccount(run.desk, QStringLiteral("&Person account"));
         ASSERT_NE(person, nullptr) << run.desk.Diagnose();
         QWidget* notes = ShowRecordPage(person, QStringLiteral("Notes"));
         CExtGrid* list = notes ? FindGrid(notes) : nullptr;
         if (list)
             ClickInto(*list);
         const bool inNotes = list && WaitFor([&] { return person->GetActiveView() && notes->isAncestorOf(person->GetActiveView()); }, DeskWaitMs);
         if (inNotes) {
             items = EnabledItems(run.desk, QStringLiteral("&Record"), person);
             for (const char* item : {"Delete", "Change owner"})
                 EXPECT_FALSE(items.value(QString::fromLatin1(item))) << item << " on the empty Notes page";
         }
         CloseWindow(person);
         ASSERT_TRUE(inNotes) << "the Notes page is the active view";
     }},
    {"a page tab that asks to save the form, answered Yes, shows the new page as the window's active view, the keys in its first field",
     [](WindowsRun& run) {
         // Opened by a click on its tab without changes, a page takes the
         // keys in its first field.
         {
             CRecordSplitFrame* untouched = NewAccount(run.desk, QStringLiteral("&Person account"));
             ASSERT_NE(untouched, nullptr) << run.desk.Diagnose();
             ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == untouched; }, DeskWaitMs));
             QWidget* page = ShowRecordPage(untouched, QStringLiteral("More"));
             ASSERT_NE(page, nullptr) << run.desk.Diagnose();
             QWidget* first = FirstField(page);
             ASSERT_NE(first, nullptr);
             EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == first; }, DeskWaitMs))
                 << "the focus is on " << Describe(QApplication::focusWidget()) << ", not on " << Describe(first);
             CloseWindow(untouched);
         }
         CRecordSplitFrame* person = NewAccount(run.desk, QStringLiteral("&Person account"));
         ASSERT_NE(person, nullptr) << run.desk.Diagnose();
         ASSERT_NE(person->LowerFolder(), nullptr);
         // The user types a name into the form, then clicks into the Notes
         // page below: it is the active view, the form keeps its changes.
         ASSERT_TRUE(TypeInto(FieldByLabel(person, QStringLiteral("Last name")), QStringLiteral("Tabbing")));
         QWidget* notes = ShowRecordPage(person, QStringLiteral("Notes"));
         ASSERT_NE(notes, nullptr);
         CExtGrid* list = FindGrid(notes);
         ASSERT_NE(list, nullptr);
         ClickInto(*list);
         ASSERT_TRUE(WaitFor([&] { return person->GetActiveView() && notes->isAncestorOf(person->GetActiveView()); }, DeskWaitMs));
         // The question's box takes the activation from the record window
         // while the user answers it; here the main window does.
         run.desk.MainWindow()->activateWindow();
         ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == run.desk.MainWindow(); }, DeskWaitMs));
         zq::MessageAnswerer yes(IDYES);
         QWidget* more = ShowRecordPage(person, QStringLiteral("More"));
         ASSERT_NE(more, nullptr) << run.desk.Diagnose();
         EXPECT_EQ(yes.LastText(), QStringLiteral("Do you want to save changes ?"));
         // The record window active again: its active view is the page shown.
         person->activateWindow();
         ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == person; }, DeskWaitMs));
         Settle(person);
         CFrameView* active = person->GetActiveView();
         ASSERT_NE(active, nullptr);
         EXPECT_TRUE(more == active || more->isAncestorOf(active)) << active->metaObject()->className();
         EXPECT_FALSE(notes->isAncestorOf(active)) << "not the Notes page below";
         // The keys go to the page's first field, as after a click on its tab
         // without changes: a "Z" typed lands there.
         QWidget* first = FirstField(more);
         ASSERT_NE(first, nullptr);
         EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == first; }, DeskWaitMs))
             << "the focus is on " << Describe(QApplication::focusWidget()) << ", not on " << Describe(first);
         auto* line = qobject_cast<QLineEdit*>(first);
         ASSERT_NE(line, nullptr) << Describe(first);
         QTest::keyClick(person->windowHandle(), 'Z');
         EXPECT_EQ(line->text(), QStringLiteral("Z"));
         // Record > New (Ctrl+N) speaks for the page shown: the More page
         // makes no records, where the Notes page offers its kinds.
         EXPECT_FALSE(EnabledItems(run.desk, QStringLiteral("&Record"), person).value(QStringLiteral("New")));
         CloseWindow(person);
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
         run.desk.WhenDialog(QString(), [&](QDialog& dialog) { AnswerFileDialog(dialog, path); });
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
                 EXPECT_GE(form->UpperFolder()->height(), form->UpperFolder()->minimumSizeHint().height()) << "no field overlapping";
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
    {"a record window opened from a small main window shows its fields whole and its pages, below the main window's menus",
     [](WindowsRun& run) {
         // Four programs side by side: the user makes the main window a
         // quarter of the screen, in its top left corner.
         CMainFrame* main = run.desk.MainWindow();
         const QRect before = main->geometry();
         main->showNormal();
         main->setGeometry(QRect(main->screen()->availableGeometry().topLeft() + QPoint(0, 30), QSize(800, 500)));
         Settle(main);
         // The company's window was left by the user in a large main window;
         // a group's opens for the first time.
         for (const char* kind : {"&Company account", "&Group account"}) {
             SCOPED_TRACE(kind);
             CRecordSplitFrame* form = NewAccount(run.desk, QString::fromLatin1(kind));
             ASSERT_NE(form, nullptr) << run.desk.Diagnose();
             Settle(form);
             EXPECT_TRUE(FitsBelowTheMenus(run.desk, form));
             // Its pages show, as in a large window.
             EXPECT_TRUE(form->CommandState(zq::frames::CmdChildWindow).checked) << "View > Child window ticked";
             ASSERT_NE(form->LowerFolder(), nullptr);
             EXPECT_TRUE(form->LowerFolder()->isVisible());
             EXPECT_TRUE(TabTexts(form->LowerFolder()).contains(QStringLiteral("Notes")))
                 << TabTexts(form->LowerFolder()).join(u',').toStdString();
             EXPECT_GE(form->LowerFolder()->height(), 60) << "a few rows of the pages";
             // Every field at least its least size, none over another, the
             // form whole in its folder.
             QWidget* page = form->UpperFolder()->Page();
             ASSERT_NE(page, nullptr);
             EXPECT_GE(zq::test::FieldCount(page), 8);
             EXPECT_EQ(zq::test::FieldLayoutFaults(page).join(u'\n').toStdString(), "");
             EXPECT_GE(form->UpperFolder()->height(), form->UpperFolder()->minimumSizeHint().height()) << "the form whole";
             Shot(form, QStringLiteral("small-main-window-") + Plain(QString::fromLatin1(kind)).section(u' ', 0, 0).toLower());
             CloseWindow(form);
         }
         main->setGeometry(before);
         Settle(main);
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
    {"a recurrent task's record window keeps the size it opened with while its title follows three saved subjects",
     [](WindowsRun& run) {
         QWidget* task = NewRecord(run.desk, QStringLiteral("&Task manager"), {QStringLiteral("&New"), QStringLiteral("&Recurrent task")});
         ASSERT_NE(task, nullptr) << run.desk.Diagnose();
         Settle(task);
         const QSize opened = task->size();
         for (const char* subject : {"Weekly report", "Weekly report to the board", "Weekly report to the board of directors and the staff"}) {
             SCOPED_TRACE(subject);
             ASSERT_TRUE(TypeInto(FieldByLabel(task, QStringLiteral("Subject")), QString::fromLatin1(subject)));
             ASSERT_TRUE(ClickButton(task, QStringLiteral("Save")));
             EXPECT_TRUE(WaitFor([&] { return task->windowTitle().contains(QString::fromLatin1(subject)); }, DeskWaitMs))
                 << task->windowTitle().toStdString();
             Settle(task);
             EXPECT_EQ(task->width(), opened.width());
             EXPECT_EQ(task->height(), opened.height());
         }
         CloseWindow(task);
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

// Record windows of each kind belong to the main window: after the user
// clicks the main window they stay above it, and the Windows menu lists
// them and brings them forward. On a display with a window manager (the
// test run by tests/support/on-display.sh) the window manager's own
// stacking order and WM_TRANSIENT_FOR are checked too.
TEST_F(FirstHourWindows, RecordWindowsStayWithTheMainWindow)
{
    ASSERT_TRUE(Started());
    Desk& desk = *s_desk;
    CMainFrame* main = desk.MainWindow();
    QList<QPointer<CRecordSplitFrame>> forms;
    for (const char* kind : {"&Company account", "&Person account"}) {
        // The user goes back to the main window for the next one.
        ASSERT_TRUE(ClickWindow(main)) << desk.Diagnose();
        CRecordSplitFrame* form = NewAccount(desk, QString::fromLatin1(kind));
        ASSERT_NE(form, nullptr) << desk.Diagnose();
        forms << form;
        // It opens in front; the user goes on once it is there.
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == form; }, DeskWaitMs)) << desk.Diagnose();
    }
    // The user clicks the main window.
    ASSERT_TRUE(ClickWindow(main)) << desk.Diagnose();
    for (const QPointer<CRecordSplitFrame>& form : forms) {
        ASSERT_FALSE(form.isNull());
        SCOPED_TRACE(form->windowTitle().toStdString());
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(form->isMinimized());
        EXPECT_EQ(form->windowType(), Qt::Dialog) << "the kind of window a window manager keeps above its owner";
        ASSERT_NE(form->windowHandle(), nullptr);
        EXPECT_EQ(form->windowHandle()->transientParent(), main->windowHandle());
        if (OnDisplay()) {
            EXPECT_EQ(OwnerOnDisplay(form), main->winId()) << "WM_TRANSIENT_FOR";
            EXPECT_TRUE(WaitFor([&] {
                const QList<WId> order = Stacking();
                return order.indexOf(form->winId()) > order.indexOf(main->winId()) && order.contains(main->winId());
            }, DeskWaitMs)) << "above the main window in the window manager's stacking order";
        }
    }
    // The Windows menu lists each and brings it forward.
    for (const QPointer<CRecordSplitFrame>& form : forms) {
        SCOPED_TRACE(form->windowTitle().toStdString());
        const QString item = WindowsMenuItem(desk, form);
        ASSERT_FALSE(item.isEmpty()) << desk.MenuTexts({QStringLiteral("&Windows")}).join(u'|').toStdString();
        ASSERT_TRUE(ClickWindow(main)) << desk.Diagnose();
        ASSERT_TRUE(ChooseWindowsMenuItem(desk, item)) << desk.Diagnose();
        EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == form; }, DeskWaitMs)) << desk.Diagnose();
    }
    Shot(main, QStringLiteral("record-windows-above-main"));
    for (const QPointer<CRecordSplitFrame>& form : forms)
        CloseWindow(form);
}

// A double click on the tool window's Diary opens the diary alone. The tool
// window runs a command on a click, so the diary is under the pointer when
// the second click comes; its day took that for a double click and opened
// its first item too. On a display (FirstHourWindowsOnDisplayTest) the
// clicks are the X server's.
TEST_F(FirstHourWindows, ADoubleClickOnTheToolWindowsDiaryOpensTheDiaryAlone)
{
    ASSERT_TRUE(Started());
    Desk& desk = *s_desk;
    CMainFrame* main = desk.MainWindow();
    // The user puts a task at the day's first hour into the diary (New > Task
    // of the right-click menu on the day's title, where the first hour stays
    // the current one) and closes the diary again.
    ASSERT_TRUE(desk.ChooseMenu({QStringLiteral("&Modules"), QStringLiteral("&Diary")})) << desk.Diagnose();
    QWidget* day = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        day = main->findChild<QWidget*>(QStringLiteral("DiaryDayView"));
        return day && day->isVisible();
    }, DeskWaitMs));
    Settle(main);
    QList<QWidget*> before = desk.Windows();
    ASSERT_TRUE(ChooseFromContextMenu(day, {QStringLiteral("&New"), QStringLiteral("&Task")}, QPoint(day->width() / 2, 3)))
        << desk.Diagnose();
    QWidget* task = desk.WaitForNewWindow(before);
    ASSERT_NE(task, nullptr) << desk.Diagnose();
    ASSERT_TRUE(TypeInto(FieldByLabel(task, QStringLiteral("Subject")), QStringLiteral("First thing")));
    ASSERT_TRUE(ClickButton(task, QStringLiteral("Save")));
    ASSERT_TRUE(CloseWindow(task));
    ASSERT_TRUE(CloseWindow(SubWindowOf(day)));
    // The tool window in front, the user double-clicks its Diary.
    CToolFrameBkg* tool = main->findChild<CToolFrameBkg*>();
    ASSERT_NE(tool, nullptr);
    Mdi(desk)->setActiveSubWindow(SubWindowOf(tool));
    Settle(main);
    QListWidget* icons = tool->View()->List();
    const QList<QListWidgetItem*> diary = icons->findItems(QStringLiteral("Diary"), Qt::MatchExactly);
    ASSERT_EQ(diary.size(), 1);
    before = desk.Windows();
    Releases clicks;
    DoubleClick(icons->viewport(), icons->visualItemRect(diary.front()).center());
    ASSERT_TRUE(WaitFor([&] { return clicks.count >= 2; }, DeskWaitMs)) << "the double click reached the program";
    zq::test::HandlePending();
    QMdiSubWindow* active = Mdi(desk)->activeSubWindow();
    ASSERT_NE(active, nullptr);
    EXPECT_NE(active->findChild<QWidget*>(QStringLiteral("DiaryDayView")), nullptr) << active->windowTitle().toStdString();
    for (QWidget* w : desk.Windows())
        EXPECT_TRUE(before.contains(w)) << "opened too: " << w->windowTitle().toStdString();
    CloseWindow(active);
}

// Typing after a save goes on where the caret was: Save (Ctrl+S) shows the
// note again as stored, and its text fields keep their carets and
// selections. On a display (FirstHourWindowsOnDisplayTest) the fields take
// the keys of a Linux desktop.
TEST_F(FirstHourWindows, TypingAfterASaveGoesOnWhereTheCaretWas)
{
    ASSERT_TRUE(Started());
    Desk& desk = *s_desk;
    QWidget* note = NewRecord(desk, QStringLiteral("&Note manager"), {QStringLiteral("&New"), QStringLiteral("&Note")});
    ASSERT_NE(note, nullptr) << desk.Diagnose();
    // The user works in the note's window, the active one (a click on it
    // where the window manager has not made it so yet).
    if (!WaitForActive(note))
        ASSERT_TRUE(ClickWindow(qobject_cast<QMainWindow*>(note))) << desk.Diagnose();
    auto* subject = qobject_cast<QLineEdit*>(FieldByLabel(note, QStringLiteral("Subject")));
    auto* text = qobject_cast<QPlainTextEdit*>(FieldByLabel(note, QStringLiteral("Text")));
    ASSERT_NE(subject, nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(TypeInto(subject, QStringLiteral("Bakery order")));
    ASSERT_TRUE(TypeInto(text, QStringLiteral("Rolls and bread")));
    // Saved from the text, whose caret is at its end: the words typed next follow.
    const auto saveAndType = [&](QWidget* field, const QString& typed) {
        PressKey(field, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(WaitFor([&] { return note->windowTitle().contains(QStringLiteral("Bakery")); }, DeskWaitMs))
            << note->windowTitle().toStdString();
        zq::test::HandlePending();
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClicks(field, typed);
    };
    saveAndType(text, QStringLiteral(" for Friday"));
    EXPECT_EQ(text->toPlainText().toStdString(), "Rolls and bread for Friday");
    // A word selected in the subject is typed over after the save.
    subject->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == subject; }, DeskWaitMs));
    subject->setSelection(7, 5);
    saveAndType(subject, QStringLiteral("list"));
    EXPECT_EQ(subject->text().toStdString(), "Bakery list");
    EXPECT_EQ(text->toPlainText().toStdString(), "Rolls and bread for Friday");
    PressKey(subject, Qt::Key_S, Qt::ControlModifier);
    CloseWindow(note);
}

} // namespace
