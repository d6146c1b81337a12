// The keys the menus show, pressed from every kind of field: the real
// program on an installation made by the first-run script, a company's
// record window and the main window's views opened as a user opens them,
// text typed into a field, then each key the window's menus show. A key
// runs its item's command, or nothing while the item is disabled, wherever
// the focus is; the field never takes it as an editing key, and the text
// typed stays (a list's cell, which the window's commands finish first as
// Enter does, shows it in the list). The clipboard's keys, which the menus show and leave to the
// field, act on the field as the Edit menu's commands do. One table of keys
// per window and one of fields; the walk presses every key from every field
// of its window.
//
// Qt's fields take keys according to the desktop's key bindings: on a Linux
// desktop a line edit takes Ctrl+U, Ctrl+K and Ctrl+D. The test runs on a
// display of its own (tests/support/on-display.sh) for those bindings, and
// offscreen, whose bindings are Windows's.
#include "tests/support/FirstDay.h"
#include "tests/support/FirstDaySuite.h"

#include "core/AppMessageBox.h"
#include "host/app/CMainFrame.h"
#include "platform/qtlayer/CommandRouting.h"
#include "ui/CExtDateTimeCtrl.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/grid/CExtGrid.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>

namespace {

using namespace zq::firstday;

// ---- the keys ------------------------------------------------------------------

enum class Does {
    Command,        // the item's command runs (the route's trace names it); nothing while the item is disabled
    Help,           // the program's help window opens
    Clipboard,      // the field's own cut, copy or paste, as the record window's Edit menu does it (the main
                    // window's Edit items stay disabled while a field has the focus; the keys are the field's)
    WindowManager,  // the window manager's: the program binds nothing, runs nothing and edits nothing
};

struct MenuKey {
    const char* key;
    const char* menu;  // the menu bar's title
    const char* item;
    Does does;
};

// Every key the record window's menus show.
const MenuKey RecordKeys[] = {
    {"Ctrl+N", "&Record", "&New", Does::Command},
    {"Ctrl+D", "&Record", "&Delete", Does::Command},
    {"Ctrl+O", "&Record", "&Open", Does::Command},
    {"Ctrl+S", "&Record", "S&ave *", Does::Command},
    {"F2", "&Record", "&Save and close *", Does::Command},
    {"Alt+F4", "&Record", "&Close *", Does::WindowManager},
    {"Ctrl+I", "&Record", "Record detail information", Does::Command},
    {"Ctrl+U", "&Record", "Change &owner", Does::Command},
    {"Ctrl+R", "&View", "&Refresh *", Does::Command},
    {"Ctrl+X", "&Edit", "Cu&t", Does::Clipboard},
    {"Ctrl+C", "&Edit", "&Copy", Does::Clipboard},
    {"Ctrl+V", "&Edit", "&Paste", Does::Clipboard},
    {"Ctrl+F", "&Edit", "&Find text", Does::Command},
    {"Ctrl+Shift+F", "&Edit", "Find RID", Does::Command},
    {"F1", "&?", "&Help", Does::Help},
};

// Every key the main window's menus show.
const MenuKey MainKeys[] = {
    {"Alt+F4", "&DB", "&Exit", Does::WindowManager},
    {"Ctrl+R", "&View", "&Refresh *", Does::Command},
    {"Ctrl+N", "&Record", "&New", Does::Command},
    {"Ctrl+D", "&Record", "&Delete", Does::Command},
    {"Ctrl+O", "&Record", "&Open", Does::Command},
    {"Ctrl+X", "&Edit", "Cut", Does::Clipboard},
    {"Ctrl+C", "&Edit", "Copy", Does::Clipboard},
    {"Ctrl+V", "&Edit", "Paste", Does::Clipboard},
    {"F9", "&Edit", "&Find text", Does::Command},
    {"F1", "&?", "&Help", Does::Help},
};

// The key an item of a menu bar shows: its shortcut, else the one its text names after a tab.
QString ShownKey(const QAction& item)
{
    if (!item.shortcut().isEmpty())
        return item.shortcut().toString();
    const qsizetype tab = item.text().indexOf(u'\t');
    return tab < 0 ? QString() : QKeySequence(item.text().mid(tab + 1).remove(u'&')).toString();
}

// The keys shown by `items` and their submenus, each submenu filled as it is when it opens.
void KeysShownIn(const QList<QAction*>& items, std::set<std::string>& keys)
{
    for (QAction* item : items) {
        if (QMenu* menu = item->menu()) {
            emit menu->aboutToShow();
            KeysShownIn(menu->actions(), keys);
        } else if (const QString key = ShownKey(*item); !key.isEmpty()) {
            keys.insert(key.toStdString());
        }
    }
}

// ---- the fields ----------------------------------------------------------------

enum class Kind { OneLine, MultiLine, GridCell, Date, List };
enum class Window { Record, Main };

// What a key is pressed in: the field with the focus, the list that holds a
// cell's editor or is the field, and the window.
struct Target {
    QPointer<QWidget> field;
    QPointer<CExtGrid> grid;
    QPointer<QWidget> window;
};

struct KeysRun;

struct Field {
    const char* name;
    Window window;
    Kind kind;
    const char* typed;   // typed into the field before each key
    const char* pasted;  // on the clipboard for Paste
    // Opens what holds the field as a user does and gives the field the focus.
    std::function<Target(KeysRun&)> open;
    // A list's cell, which the window's commands finish first as Enter
    // does: whether the list took the typed text; the old text is put back
    // for the next key. Null for other fields.
    std::function<bool(KeysRun&, const QString& typed)> taken = nullptr;
};

// What the fields of the walk are made of, made once by the walk as a user makes them.
struct KeysRun : SuiteRun {
    QString company = QStringLiteral("Keys Ltd");
    bool companyMade = false;
    QString group = QStringLiteral("KEYS");
    bool groupMade = false;
};

QString TextOf(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(field))
        return plain->toPlainText();
    if (const auto* rich = qobject_cast<const QTextEdit*>(field))
        return rich->toPlainText();
    return {};
}

void SelectAll(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        plain->selectAll();
}

QString SelectedText(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->selectedText();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(field))
        return plain->textCursor().selectedText();
    return {};
}

// The cursor at the start of the text, nothing selected: a key that edits
// the line (Ctrl+U, Ctrl+K, Ctrl+D on Linux) shows it there.
void CursorToStart(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->deselect();
        line->setCursorPosition(0);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        plain->moveCursor(QTextCursor::Start);
    }
}

// The widget's window made the active one as a user does (a click on it,
// its view's window brought forward inside the main window), the widget
// given the focus.
bool Focus(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            sub->mdiArea()->setActiveSubWindow(sub);
    auto* window = qobject_cast<QMainWindow*>(widget->window());
    if (!window)
        return false;
    if (QApplication::activeWindow() != window) {
        window->raise();
        if (!ClickWindow(window))
            return false;
    }
    widget->setFocus(Qt::MouseFocusReason);
    return WaitFor([&] { return QApplication::focusWidget() == widget; }, DeskWaitMs);
}

QWidget* OpenWindowTitled(const QString& start)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<CRecordSplitFrame*>(w) && w->windowTitle().startsWith(start))
            return w;
    return nullptr;
}

// The row of `grid` whose `column` shows `text`; -1 when none does.
int RowShowing(const CExtGrid& grid, const QString& column, const QString& text)
{
    return static_cast<int>(GridColumn(grid, column).indexOf(text));
}

void ClickRow(CExtGrid& grid, int row)
{
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellPoint(grid, row, false));
}

// The company the record window's fields are in, with a person linked on
// its Accounts page: made once as a user makes them (Record > New in the
// account manager, its name typed and saved, a person made from its
// Accounts page), opened again from the account manager when a key closed it.
QWidget* Company(KeysRun& run)
{
    const QString title = QStringLiteral("Company: ") + run.company;
    if (QWidget* open = OpenWindowTitled(title))
        return open;
    Desk& desk = run.desk;
    if (!run.companyMade) {
        QWidget* company = NewRecord(desk, QStringLiteral("Account manager"), {QStringLiteral("&Company account")});
        if (!company || !TypeInto(FieldByLabel(company, QStringLiteral("Full name")), run.company)
            || !ClickButton(company, QStringLiteral("Save")))
            return nullptr;
        QWidget* accounts = ShowRecordPage(company, QStringLiteral("Accounts"));
        CExtGrid* linked = FindGrid(accounts);
        if (!linked)
            return nullptr;
        const QList<QWidget*> before = desk.Windows();
        if (!ChooseFromContextMenu(linked->viewport(), {QStringLiteral("&New"), QStringLiteral("&Person account")},
                                   CellPoint(*linked, 0, false)))
            return nullptr;
        QWidget* person = desk.WaitForNewWindow(before);
        if (!person || !TypeInto(FieldByLabel(person, QStringLiteral("Last name")), QStringLiteral("Keyson"))
            || !ClickButton(person, QStringLiteral("Save")) || !CloseWindow(person) || !WaitForRows(*linked, 1))
            return nullptr;
        run.companyMade = true;
        return OpenWindowTitled(title);
    }
    QWidget* manager = OpenManager(desk, QStringLiteral("Account manager"));
    CExtGrid* list = FindEverything(manager);
    if (!list || !WaitFor([&] { return RowShowing(*list, QStringLiteral("Full name"), run.company) >= 0; }, DeskWaitMs))
        return nullptr;
    ClickRow(*list, RowShowing(*list, QStringLiteral("Full name"), run.company));
    const QList<QWidget*> before = desk.Windows();
    if (!desk.ChooseMenu({QStringLiteral("&Record"), QStringLiteral("&Open")}))
        return nullptr;
    desk.WaitForNewWindow(before);
    return OpenWindowTitled(title);
}

// The list of the company's Accounts page, the linked person's row current.
CExtGrid* CompanyAccounts(KeysRun& run)
{
    QWidget* company = Company(run);
    CExtGrid* grid = company ? FindGrid(ShowRecordPage(company, QStringLiteral("Accounts"))) : nullptr;
    if (!grid || !WaitForRows(*grid, 1) || !Focus(grid))
        return nullptr;
    ClickRow(*grid, 0);
    return grid;
}

Target FieldOf(QWidget* window, const QString& label)
{
    QWidget* field = window ? FieldByLabel(window, label) : nullptr;
    if (!field || !Focus(field))
        return {};
    return {field, nullptr, field->window()};
}

// A cell's editor opened as Enter opens it.
Target CellEditor(CExtGrid* grid, int row, const QString& column)
{
    if (!grid || row < 0)
        return {};
    for (int c = 0; c < grid->ColumnCount(); ++c) {
        if (Plain(grid->Column(c).Title()) != column)
            continue;
        if (!Focus(grid))
            return {};
        grid->BeginEdit(row + 1, grid->Column(c).position + 1, false, grid->CtrlId(), zq::grid::EditByEnter);
        if (!grid->Editor() || !Focus(grid->Editor()))
            return {};
        return {grid->Editor(), grid, grid->window()};
    }
    return {};
}

// A task's record window: the one open, else a new one (Record > New in the task manager).
QWidget* Task(KeysRun& run)
{
    if (QWidget* open = OpenWindowTitled(QStringLiteral("Task: ")))
        return open;
    return NewRecord(run.desk, QStringLiteral("&Task manager"), {QStringLiteral("&New"), QStringLiteral("&Task")});
}

// A view of the main window opened from the Modules menu, or the one open brought forward.
QWidget* View(KeysRun& run, const QStringList& path)
{
    for (QMdiSubWindow* sub : run.desk.MainWindow()->Mdi()->subWindowList())
        if (sub->isVisible() && Plain(sub->windowTitle()) == Plain(path.last())) {
            sub->mdiArea()->setActiveSubWindow(sub);
            return run.desk.ActiveView();
        }
    return run.desk.ChooseMenu(path) ? run.desk.ActiveView() : nullptr;
}

QWidget* AccountManager(KeysRun& run)
{
    return View(run, {QStringLiteral("&Modules"), QStringLiteral("Account manager")});
}

// The group list with the walk's own group, made once as a user makes one
// (Record > New in the list, its name typed into its cell).
CExtGrid* Groups(KeysRun& run)
{
    QWidget* view = View(run, {QStringLiteral("&Modules"), QStringLiteral("&Administration"), QStringLiteral("&Database"),
                               QStringLiteral("&Group list")});
    CExtGrid* grid = view ? FindGrid(view) : nullptr;
    if (!grid)
        return nullptr;
    if (!run.groupMade) {
        const int rows = GridRows(*grid);
        if (!run.desk.ChooseMenu({QStringLiteral("&Record"), QStringLiteral("&New")}) || !WaitForRows(*grid, rows + 1))
            return nullptr;
        const Target name = CellEditor(grid, rows, QStringLiteral("Name"));
        if (!TypeInto(name.field, run.group))
            return nullptr;
        PressKey(name.field, Qt::Key_Return);
        if (!WaitFor([&] { return !grid->Editor() && RowShowing(*grid, QStringLiteral("Name"), run.group) >= 0; }, DeskWaitMs))
            return nullptr;
        run.groupMade = true;
    }
    return grid;
}

// The group's name put back as a user types it, where a key finished its
// cell with the text typed; false when the list shows no such name.
bool GroupNameTaken(KeysRun& run, const QString& typed)
{
    CExtGrid* grid = Groups(run);
    const int row = grid ? RowShowing(*grid, QStringLiteral("Name"), typed) : -1;
    if (row < 0)
        return false;
    const Target name = CellEditor(grid, row, QStringLiteral("Name"));
    if (!TypeInto(name.field, run.group))
        return false;
    PressKey(name.field, Qt::Key_Return);
    return WaitFor([&] { return !grid->Editor() && RowShowing(*grid, QStringLiteral("Name"), run.group) >= 0; }, DeskWaitMs);
}

// The person's relation note put back (none) as a user empties it, where a
// key finished its cell with the text typed; false when the list does not
// show the typed note.
bool RelationNoteTaken(KeysRun& run, const QString& typed)
{
    CExtGrid* grid = CompanyAccounts(run);
    if (!grid || GridCell(*grid, 0, QStringLiteral("Relation note")) != typed)
        return false;
    const Target note = CellEditor(grid, 0, QStringLiteral("Relation note"));
    if (!TypeInto(note.field, QString()))
        return false;
    PressKey(note.field, Qt::Key_Return);
    return WaitFor([&] { return !grid->Editor() && GridCell(*grid, 0, QStringLiteral("Relation note")).isEmpty(); }, DeskWaitMs);
}

// The main window's views hold no multi-line field: none is walked there.
const Field Fields[] = {
    {"the Full name of a company", Window::Record, Kind::OneLine, "Keys Ltd", "Keys Limited",
     [](KeysRun& run) { return FieldOf(Company(run), QStringLiteral("Full name")); }},
    {"the Next address of a company", Window::Record, Kind::MultiLine, "Back door", "Front door",
     [](KeysRun& run) { return FieldOf(Company(run), QStringLiteral("Next address")); }},
    {"the Relation note cell of the person on a company's Accounts page", Window::Record, Kind::GridCell, "Buyer", "Seller",
     [](KeysRun& run) { return CellEditor(CompanyAccounts(run), 0, QStringLiteral("Relation note")); },
     RelationNoteTaken},
    {"the list of a company's Accounts page", Window::Record, Kind::List, "", "",
     [](KeysRun& run) {
         CExtGrid* grid = CompanyAccounts(run);
         return grid ? Target {grid, grid, grid->window()} : Target {};
     }},
    {"the Start date of a task", Window::Record, Kind::Date, "14.01.2027", "15.02.2028",
     [](KeysRun& run) { return FieldOf(Task(run), QStringLiteral("Start date")); }},
    {"the search text of the account manager", Window::Main, Kind::OneLine, "Keys", "Keyson",
     [](KeysRun& run) {
         QWidget* manager = AccountManager(run);
         for (QLineEdit* line : manager ? manager->findChildren<QLineEdit*>() : QList<QLineEdit*> {})
             if (line->isVisible())
                 return Focus(line) ? Target {line, nullptr, line->window()} : Target {};
         return Target {};
     }},
    {"the account manager's list", Window::Main, Kind::List, "", "",
     [](KeysRun& run) {
         CExtGrid* grid = FindEverything(AccountManager(run));
         if (!grid || !WaitFor([&] { return GridRows(*grid) > 0; }, DeskWaitMs) || !Focus(grid))
             return Target {};
         ClickRow(*grid, 0);
         return Target {grid, grid, grid->window()};
     }},
    {"the Name cell of a group in the group list", Window::Main, Kind::GridCell, "KEYS TEAM", "KEYS CREW",
     [](KeysRun& run) {
         CExtGrid* grid = Groups(run);
         return grid ? CellEditor(grid, RowShowing(*grid, QStringLiteral("Name"), run.group), QStringLiteral("Name")) : Target {};
     },
     GroupNameTaken},
    {"a date of the reminders", Window::Main, Kind::Date, "14.01.2027", "15.02.2028",
     [](KeysRun& run) {
         // The interval's days take dates once the user chose the interval.
         QWidget* reminders = View(run, {QStringLiteral("&Modules"), QStringLiteral("&Reminders")});
         QWidget* from = reminders ? FieldByLabel(reminders, QStringLiteral("from")) : nullptr;
         if (from && !from->isEnabled())
             ClickButton(reminders, QStringLiteral("Interval"));
         return FieldOf(reminders, QStringLiteral("from"));
     }},
};

// ---- what a key did ----------------------------------------------------------

// Watches what happens while a key is pressed: the commands the routes ran
// (with the field's text as each ran), dialogs and popup menus (closed
// again), questions (answered No), windows that opened.
class KeyWatch
{
public:
    KeyWatch(Desk& desk, const Target& target) : m_desk(desk), m_target(target), m_before(desk.Windows())
    {
        zq::win::CommandRouter::setTrace([this](zq::win::UINT id, zq::win::CmdTarget*) {
            m_ran.push_back({id, m_target.field ? TextOf(m_target.field) : QStringLiteral("(gone)")});
        });
        desk.WhenDialog(QString(), [this](QDialog& dialog) {
            m_shown << dialog.windowTitle();
            dialog.reject();
        });
        m_popups.setInterval(10);
        QObject::connect(&m_popups, &QTimer::timeout, [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                m_shown << QStringLiteral("popup menu");
                popup->close();
            }
        });
        m_popups.start();
    }

    ~KeyWatch()
    {
        zq::win::CommandRouter::setTrace({});
        m_desk.ForgetDialogs();
    }

    // The text of the field when the route ran `id`; null when it did not run it.
    std::optional<QString> Ran(zq::win::UINT id) const
    {
        for (const auto& [ran, text] : m_ran)
            if (ran == id)
                return text;
        return std::nullopt;
    }

    // What the user was shown: dialogs, popup menus, questions, new windows.
    QStringList Shown() const
    {
        QStringList shown = m_shown;
        for (const zq::RecordedMessage& m : m_questions.Messages())
            shown << m.caption + QStringLiteral(": ") + m.text;
        for (QWidget* w : NewWindows())
            shown << QStringLiteral("window ") + w->windowTitle();
        return shown;
    }

    QList<QWidget*> NewWindows() const
    {
        QList<QWidget*> out;
        for (QWidget* w : m_desk.Windows())
            if (!m_before.contains(w))
                out << w;
        return out;
    }

    // The commands the routes ran, for a failing check.
    QString RanIds() const
    {
        QStringList ids;
        for (const auto& [id, text] : m_ran)
            ids << QString::number(id);
        return ids.join(u',');
    }

private:
    Desk& m_desk;
    Target m_target;
    QList<QWidget*> m_before;
    std::vector<std::pair<zq::win::UINT, QString>> m_ran;
    QStringList m_shown;
    QTimer m_popups;
    zq::MessageAnswerer m_questions {IDNO};
};

// The field as the key finds it: its text, or a list's rows and current row.
std::string StateOf(const Field& field, const Target& target)
{
    if (field.kind != Kind::List)
        return target.field ? TextOf(target.field).toStdString() : "(gone)";
    if (!target.grid)
        return "(gone)";
    return QStringLiteral("%1 rows, row %2 current").arg(GridRows(*target.grid)).arg(target.grid->Row()).toStdString();
}

// Whether the key reached the focused widget as a key press.
class KeyReach : public QObject
{
public:
    KeyReach(QWidget* widget, QKeyCombination key) : m_key(key) { widget->installEventFilter(this); }
    bool reached = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->keyCombination() == m_key)
            reached = true;
        return false;
    }

private:
    QKeyCombination m_key;
};

struct ItemState {
    bool enabled;
    zq::win::UINT command;
    QString key;  // the key it shows
};

// A menu bar item's state as its menu shows it when it opens: the menu is
// asked as it asks when opened, not opened, so that the focus stays in the
// field. Null when the window's menus have no such item.
std::optional<ItemState> ItemStateOf(QWidget* window, const MenuKey& key)
{
    auto* frame = qobject_cast<QMainWindow*>(window);
    for (QAction* title : frame ? frame->menuBar()->actions() : QList<QAction*> {}) {
        if (!title->menu() || Plain(title->text()) != Plain(QString::fromUtf8(key.menu)))
            continue;
        emit title->menu()->aboutToShow();
        for (QAction* item : title->menu()->actions())
            if (!item->isSeparator() && Plain(item->text()) == Plain(QString::fromUtf8(key.item)))
                return ItemState {item->isEnabled(), zq::win::commandId(item) ? zq::win::commandId(item) : item->data().toUInt(),
                                  ShownKey(*item)};
    }
    return std::nullopt;
}

// One key pressed from one field, with text typed, and what must follow.
void PressFromField(KeysRun& run, const Field& field, const MenuKey& key)
{
    Desk& desk = run.desk;
    Target target = field.open(run);
    ASSERT_TRUE(target.field) << "the field did not open\n" << desk.Diagnose();
    const QString typed = QString::fromUtf8(field.typed);
    const QString pasted = QString::fromUtf8(field.pasted);
    const bool clipboard = key.does == Does::Clipboard;
    if (field.kind != Kind::List) {
        ASSERT_TRUE(TypeInto(target.field, typed));
        ASSERT_EQ(TextOf(target.field).toStdString(), typed.toStdString()) << "typed";
        if (clipboard) {
            QApplication::clipboard()->setText(pasted);
            SelectAll(target.field);
        } else {
            CursorToStart(target.field);
        }
    }
    const std::optional<ItemState> item = ItemStateOf(target.window, key);
    ASSERT_TRUE(item.has_value()) << "no item " << key.menu << " > " << key.item;
    ASSERT_EQ(item->key.toStdString(), QKeySequence(QString::fromLatin1(key.key)).toString().toStdString())
        << "the key the item shows";
    const bool enabled = item->enabled;
    const zq::win::UINT command = item->command;
    const std::string before = StateOf(field, target);
    const QKeySequence sequence(QString::fromLatin1(key.key));
    const QKeyCombination pressed = sequence[0];
    KeyReach reach(target.field, pressed);
    {
        KeyWatch watch(desk, target);
        PressKey(target.field, pressed.key(), pressed.keyboardModifiers());
        zq::test::HandlePending();
        const std::optional<QString> ran = command ? watch.Ran(command) : std::nullopt;
        switch (key.does) {
        case Does::Command:
            if (enabled) {
                EXPECT_TRUE(ran.has_value()) << "the enabled item's command " << command << " did not run; ran: "
                                             << watch.RanIds().toStdString()
                                             << "; shown: " << watch.Shown().join(u'|').toStdString();
                if (ran && field.kind != Kind::List && *ran != QStringLiteral("(gone)")) {
                    EXPECT_EQ(ran->toStdString(), typed.toStdString()) << "the text as the command ran";
                }
            } else {
                EXPECT_FALSE(ran.has_value()) << "the disabled item's command " << command << " ran";
                EXPECT_EQ(watch.Shown().join(u'|').toStdString(), "") << "the disabled item's key showed something";
            }
            EXPECT_FALSE(reach.reached) << "the field took the key";
            break;
        case Does::Help:
            EXPECT_TRUE(WaitFor([&] {
                for (QWidget* w : watch.NewWindows())
                    if (w->windowTitle().startsWith(QStringLiteral("Help")))
                        return true;
                return false;
            }, DeskWaitMs)) << "shown: " << watch.Shown().join(u'|').toStdString();
            EXPECT_FALSE(reach.reached) << "the field took the key";
            break;
        case Does::WindowManager:
            EXPECT_EQ(watch.RanIds().toStdString(), "") << "commands ran";
            EXPECT_EQ(watch.Shown().join(u'|').toStdString(), "");
            EXPECT_TRUE(target.window && target.window->isVisible()) << "the window closed";
            break;
        case Does::Clipboard:
            EXPECT_EQ(watch.RanIds().toStdString(), "") << "commands ran";
            EXPECT_EQ(watch.Shown().join(u'|').toStdString(), "");
            EXPECT_TRUE(reach.reached) << "the field did not get the key";
            break;
        }
        const QList<QWidget*> opened = watch.NewWindows();
        for (QWidget* w : opened)
            CloseWindow(w);
    }

    // The field keeps what was typed, or what the clipboard key made of it.
    const bool alive = target.field && (field.kind != Kind::GridCell || target.grid->Editor() == target.field);
    if (alive && clipboard && field.kind != Kind::List) {
        switch (pressed.key()) {
        case Qt::Key_X:
            EXPECT_EQ(TextOf(target.field).toStdString(), "") << "cut";
            EXPECT_EQ(QApplication::clipboard()->text().toStdString(), typed.toStdString()) << "cut";
            break;
        case Qt::Key_C:
            EXPECT_EQ(TextOf(target.field).toStdString(), typed.toStdString()) << "copied";
            EXPECT_EQ(QApplication::clipboard()->text().toStdString(), typed.toStdString()) << "copied";
            break;
        default:
            EXPECT_EQ(TextOf(target.field).toStdString(), pasted.toStdString()) << "pasted over the selection";
            break;
        }
    } else if (alive && !(field.kind == Kind::List && clipboard)) {
        EXPECT_EQ(StateOf(field, target), before) << "the field changed";
    }
    if (field.kind == Kind::GridCell && target.grid && target.grid->Editor())
        target.grid->CancelEdit();
    // A command of the window took the list's cell as typed before it ran.
    if (field.taken) {
        const bool taken = field.taken(run, typed);
        if (key.does == Does::Command && enabled) {
            EXPECT_TRUE(taken) << "the list does not show the typed text";
        }
    }
}

// One program for the suite, and what its tests made in it for their fields.
class MenuKeys : public FirstDaySuite
{
protected:
    static void TearDownTestSuite()
    {
        delete s_run;
        s_run = nullptr;
        FirstDaySuite::TearDownTestSuite();
    }

    static KeysRun& Run()
    {
        if (!s_run)
            s_run = new KeysRun {{*s_installation, *s_desk}};
        return *s_run;
    }

    inline static KeysRun* s_run = nullptr;
};

// Every key a window's menus show is in the table of its window's keys, so
// that the walk presses it.
TEST_F(MenuKeys, TheTablesHoldEveryKeyTheMenusShow)
{
    ASSERT_TRUE(Started());
    KeysRun& run = Run();
    for (const auto& [window, table] : {std::pair {Window::Record, std::span<const MenuKey>(RecordKeys)},
                                        std::pair {Window::Main, std::span<const MenuKey>(MainKeys)}}) {
        QWidget* shown = window == Window::Record ? Company(run) : static_cast<QWidget*>(s_desk->MainWindow());
        ASSERT_NE(shown, nullptr) << s_desk->Diagnose();
        std::set<std::string> keys;
        KeysShownIn(static_cast<QMainWindow*>(shown)->menuBar()->actions(), keys);
        std::set<std::string> listed;
        for (const MenuKey& key : table)
            listed.insert(QKeySequence(QString::fromLatin1(key.key)).toString().toStdString());
        EXPECT_EQ(keys, listed) << shown->windowTitle().toStdString();
    }
}

// Every key the menus show, pressed from every kind of field of its window
// with text typed.
TEST_F(MenuKeys, EveryMenuKeyWorksFromEveryKindOfField)
{
    ASSERT_TRUE(Started());
    KeysRun& run = Run();
    for (const Field& field : Fields) {
        const std::span<const MenuKey> keys = field.window == Window::Record ? std::span<const MenuKey>(RecordKeys)
                                                                             : std::span<const MenuKey>(MainKeys);
        for (const MenuKey& key : keys) {
            SCOPED_TRACE(std::string(key.key) + " from " + field.name);
            PressFromField(run, field, key);
        }
    }
}

// Keys no menu shows stay the field's: its own editing keys (Ctrl+A selects
// the text typed), the date field's calendar key (Alt+Down, which the record
// window binds to its next area without showing it in a menu).
TEST_F(MenuKeys, KeysNoMenuShowsStayTheFields)
{
    ASSERT_TRUE(Started());
    KeysRun& run = Run();
    for (const Field& field : Fields) {
        if (field.kind == Kind::List)
            continue;
        SCOPED_TRACE(field.name);
        const Target target = field.open(run);
        ASSERT_TRUE(target.field) << s_desk->Diagnose();
        const QString typed = QString::fromUtf8(field.typed);
        ASSERT_TRUE(TypeInto(target.field, typed));
        CursorToStart(target.field);
        PressKey(target.field, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(SelectedText(target.field).toStdString(), typed.toStdString()) << "Ctrl+A selects the text";
        if (field.kind == Kind::Date) {
            PressKey(target.field, Qt::Key_Down, Qt::AltModifier);
            EXPECT_TRUE(WaitFor([] {
                QWidget* popup = QApplication::activePopupWidget();
                return popup && popup->findChild<QCalendarWidget*>();
            }, DeskWaitMs)) << "Alt+Down opens the calendar";
            if (QWidget* calendar = QApplication::activePopupWidget())
                calendar->close();
        }
        EXPECT_EQ(TextOf(target.field).toStdString(), typed.toStdString());
        if (target.grid && target.grid->Editor())
            target.grid->CancelEdit();
    }
}

} // namespace
