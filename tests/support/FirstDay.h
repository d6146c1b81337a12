// The first-day runner: a new installation made only by the first-run script
// (scripts/first-run.sh, the path a user's first `bash scripts/run.sh`
// takes), and the real program started on it in process (CZqDesk with its
// main frame, the shipped autoexec.cmd of the build, the profile's new
// configuration folder), driven as a user drives it: the password typed into
// the login dialog, the first-login questions answered by clicks, menus
// chosen by their texts, fields typed, buttons clicked, lists read.
//
// A first-day test sets nothing a user would not: no option, colour, seed
// row or file that the first run does not make. Where a case needs another
// setting it makes it the way a user does (Preferences, menus) and says so.
//
//   zq::firstday::Installation inst;
//   ASSERT_TRUE(inst.Made()) << inst.Output().toStdString();
//   zq::firstday::Desk desk(inst);
//   ASSERT_TRUE(desk.Start()) << desk.Diagnose();
//   ASSERT_TRUE(desk.ChooseMenu({"&Modules", "Accounts", "Account manager"})) << desk.Diagnose();
//   QWidget* manager = desk.ActiveView();
//   ASSERT_TRUE(zq::firstday::ClickButton(manager, "Find"));
//   CExtGrid* grid = zq::firstday::FindGrid(manager);
//   EXPECT_TRUE(zq::firstday::WaitForRows(grid, 1));
//   zq::firstday::Shot(manager, "account-manager");  // build/screenshots/first-day-account-manager.png
#pragma once

#include "core/AppMessageBox.h"
#include "platform/fbcreate/FbSession.h"
#include "tests/support/WaitForLayout.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class CExtGrid;
class CMainFrame;
class CZqDesk;
class QAbstractButton;
class QAction;
class QDialog;
class QMainWindow;
class QMenuBar;
class QProcess;
class QProcessEnvironment;
class QTimer;
class QWidget;

namespace zq::firstday {

// One item of a menu as the user sees it when the menu opens.
struct MenuItem {
    QString text;  // "-" for a separator
    bool enabled = false;
    bool checked = false;
    bool submenu = false;
    int command = 0;  // the command ID the item sends (0 for submenus and separators)
};
QStringList TextsOf(const QList<MenuItem>& items);
// The item with that text (accelerators ignored); null when there is none.
const MenuItem* FindItem(const QList<MenuItem>& items, const QString& text);

// What scripts/first-run.sh did: its exit code and everything it printed.
struct ScriptResult {
    int exitCode = -1;
    QString output;
};

// Runs scripts/first-run.sh for `dataDir` with the build's program folder
// and `arguments` after them; standard input is `typed`.
ScriptResult RunFirstRunScript(const QString& dataDir, const QStringList& arguments = {},
                               const QByteArray& typed = {});

// A new installation in a temporary folder, made by the first-run script
// with the profile password in a 0600 file (as an unattended install gives
// it); removed with the object.
class Installation
{
public:
    Installation();
    // A colleague's own installation for an office's database on the server:
    // his profile, for his login, written by zqProfileTool as docs/running.md
    // says, both passwords in 0600 files.
    Installation(const QString& serverDatabase, const QString& login, const QString& loginPassword);

    bool Made() const { return m_made; }
    QString Output() const { return m_output; }
    QString DataDir() const;
    QString ProfileFile() const;
    QString DatabaseFile() const;
    QString ConfigDir() const;
    QString Password() const { return m_password; }
    QString LogFile() const;
    // A direct session on the installation's database as its profile's
    // login, for a case's checks.
    zq::fb::FbSession Attach() const;
    // The first column of every row of `sql`.
    QStringList Query(const std::string& sql) const;

private:
    QTemporaryDir m_dir;
    QString m_password;
    QString m_output;
    zq::fb::Target m_database;
    bool m_made = false;
};

// An office's database on the local Firebird server, made as docs/running.md
// says: `zqCreateDb --admin ADMIN localhost:PATH`, the server account's and
// the new administrator's passwords in 0600 files. When the object goes the
// database is dropped, with the administrator's login and every login the
// program made for it (DropLoginAtEnd).
class Office
{
public:
    explicit Office(const QString& admin);
    ~Office();
    Office(const Office&) = delete;
    Office& operator=(const Office&) = delete;

    bool Made() const { return m_made; }
    QString Output() const { return m_output; }
    // "localhost:/path/office.fdb", as the profiles name it.
    QString Database() const { return m_database; }
    QString Admin() const { return m_admin; }
    QString AdminPassword() const { return m_adminPassword; }
    void DropLoginAtEnd(const QString& login) { m_logins << login; }
    // The first column of every row of `sql`, read as the server's administrator.
    QStringList Query(const std::string& sql) const;

private:
    QTemporaryDir m_secrets;
    std::filesystem::path m_folder;
    QString m_database;
    QString m_admin;
    QString m_adminPassword;
    QString m_output;
    QStringList m_logins;
    bool m_made = false;
};

// The real program in process on an installation, as a user starts it.
// Every message box is answered OK and recorded (Messages()); a scoped
// zq::MessageAnswerer answers differently, as the user would click.
class Desk
{
public:
    explicit Desk(const Installation& installation);
    ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // Starts the program, types the profile password into the login dialog
    // and answers the first-login questions by clicking; TRUE once it is
    // connected with its main window shown. `arguments` are what the user
    // adds to the command line (e.g. "-console", or their own -dbconnect script).
    bool Start(int timeoutMs = 120000, const QStringList& arguments = {});
    // The program's log, the messages it showed and the dialogs nobody
    // expected, for a failing check.
    std::string Diagnose() const;

    CZqDesk& Program() const { return *m_desk; }
    CMainFrame* MainWindow() const;
    zq::MessageAnswerer& Messages() { return m_answers; }

    // Runs `action` on the next modal dialog whose title contains `title`
    // (any dialog when empty), as the user acts on it. A dialog that no
    // rule expects is recorded (Diagnose); the guard of modal windows names
    // it in a failure and closes it, so a case never hangs.
    void WhenDialog(const QString& title, std::function<void(QDialog&)> action);
    // Drops the rules no dialog came for (a case that stopped early).
    void ForgetDialogs() { m_rules.clear(); }
    // Shows `look` every modal dialog once it is up (again when its title
    // changes), before any rule acts on it; also the dialogs of the start.
    void LookAtEveryDialog(std::function<void(QDialog&)> look) { m_look = std::move(look); }

    // The items of the menu-bar popup at `path` (its first text is the bar's
    // title, e.g. "&Modules"), filled as they are when opened; "-" for a
    // separator. Empty when the path does not lead to a popup.
    QStringList MenuTexts(const QStringList& path);
    // The same with each item's state, in the menu bar of `window` (a record
    // window) or of the main window when it is null.
    QList<MenuItem> MenuItems(const QStringList& path, QWidget* window = nullptr);
    // Opens the menu bar's popups along `path` and chooses its last item as a
    // user does; FALSE (and Diagnose says why) when an item is missing or
    // disabled. `thenPopup` is picked in the menu the command opens in turn
    // (Record > New asks which kind of record).
    bool ChooseMenu(const QStringList& path, const QStringList& thenPopup = {});
    // The same in the menu bar of `window` (a record window; the main window
    // when null).
    bool ChooseMenuIn(QWidget* window, const QStringList& path, const QStringList& thenPopup = {});
    // Opens the popups along `path` in the menu bar of `window` (the main
    // window when null) and grabs the window with the open menus over it
    // into build/screenshots/<name>.png; the path, empty when it failed.
    QString MenuShot(const QStringList& path, const QString& name, QWidget* window = nullptr);
    // The view of the active MDI child of the main window; null when none.
    QWidget* ActiveView() const;
    // The top-level windows shown now (record windows, dialogs left open).
    QList<QWidget*> Windows() const;
    // The first window shown that is not in `before`, within the time limit.
    QWidget* WaitForNewWindow(const QList<QWidget*>& before, int timeoutMs = 15000) const;

private:
    void WatchDialogs();
    QAction* MenuBarItem(QWidget* window, const QString& title);
    bool WalkMenuBar(QWidget* window, const QStringList& path, bool readOnly, const QStringList& then,
                     QList<MenuItem>* shown, const std::function<void()>& whileOpen = {});
    void Note(const QString& text) const;

    const Installation& m_installation;
    zq::MessageAnswerer m_answers {IDOK};
    std::unique_ptr<CZqDesk> m_desk;
    struct DialogRule {
        QString title;
        std::function<void(QDialog&)> action;
    };
    QList<DialogRule> m_rules;
    std::function<void(QDialog&)> m_look;
    std::unique_ptr<QTimer> m_watch;
    QPointer<QDialog> m_unexpected;
    mutable QStringList m_notes;
};

// ---- a second computer ---------------------------------------------------------

// This test program started again as a separate process that runs only the
// test `test` ("Suite.Name"): its own program on its own desk, as a
// colleague's computer runs it, told what it needs by `environment` (added
// to this one's). Its output is merged into one channel.
std::unique_ptr<QProcess> StartSecondComputer(const QString& test, const QProcessEnvironment& environment);
// The end of that process's output so far, for a failing check.
std::string OutputOf(QProcess& process);

// ---- what a user does with widgets ------------------------------------------

// The drivers wait with the tests' wait (tests/support/WaitFor.h), on the
// whole program a little longer than its default.
using zq::test::WaitFor;
inline constexpr int DeskWaitMs = 15000;

// A text as compared by the drivers: without '&' accelerators, trimmed.
QString Plain(const QString& text);
// The visible button of `window` whose text is `text` (accelerators ignored).
QAbstractButton* FindButton(QWidget* window, const QString& text);
// Clicks that button with the mouse where a user clicks it (a check box or a
// radio button on its box or text); FALSE when there is none or it is disabled.
bool ClickButton(QWidget* window, const QString& text);
// The field a label names: the label's buddy, else the widget right of it
// in its layout row. Null when no visible label has that text.
QWidget* FieldByLabel(QWidget* window, const QString& label);
// Gives the field focus and types `text` over its content, key by key (line
// edits, text edits, editable combo boxes); FALSE for other widgets.
bool TypeInto(QWidget* field, const QString& text);
// Opens the list of a drop-down field and picks the item with that text
// (accelerators ignored), as a user does; FALSE when there is no such item.
bool ChooseInCombo(QWidget* combo, const QString& text);
// Whether the program runs on a display of its own (tests/support/on-display.sh:
// Qt's xcb platform, a window manager) rather than offscreen.
bool OnDisplay();
// A click of the X server at a point of a widget, as the user's mouse
// clicks, so that the window manager sees it too (on a display only); two
// `clicks` make a double click. It reaches the program later, as the user's
// click does.
void ClickOnDisplay(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton, int clicks = 1);
// The user clicks a frame window (its status bar, where no record window
// covers it: one larger than the main window's area may reach over it) to
// make it the active one: on a display through the X server, offscreen the
// window is activated and clicked. False when it did not become the active
// window.
bool ClickWindow(QMainWindow* window);
// Waits until the window is the active one; false when it did not become it.
bool WaitForActive(QWidget* window);
// Presses a key on the widget (the focused one of the window when null).
void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Does `open` (a key pressed, a right click) and chooses the item at `path`
// of the popup menu that appears; FALSE when no menu appeared or the item is
// missing or disabled. `shown` gets the texts of the last menu opened.
bool ChooseFromPopup(const std::function<void()>& open, const QStringList& path, QStringList* shown = nullptr);
// Right-clicks `widget` at `at` (its centre when null) and chooses the item at
// `path` of the menu that appears, as ChooseFromPopup.
bool ChooseFromContextMenu(QWidget* widget, const QStringList& path, QPoint at = {}, QStringList* shown = nullptr);
// Does `open` (a key pressed, a right click) and reads the popup menu that
// appears, or the submenu at `path` inside it; nothing is chosen. Empty when
// no menu appeared. `whileOpen` runs while the menu read is still open.
QList<MenuItem> PopupItems(const std::function<void()>& open, const QStringList& path = {},
                           const std::function<void()>& whileOpen = {});
// Right-clicks `widget` at `at` (its centre when null) and reads the menu
// that appears, as PopupItems. With `shotName` the window is grabbed with
// the menu open over it into build/screenshots/<shotName>.png.
QList<MenuItem> ContextMenuItems(QWidget* widget, QPoint at = {}, const QStringList& path = {},
                                 const QString& shotName = QString());

// The first visible list (CExtGrid) in `window`; null when none.
CExtGrid* FindGrid(QWidget* window);
// The data rows of a list.
int GridRows(const CExtGrid& grid);
// Waits until the list has `rows` data rows.
bool WaitForRows(const CExtGrid& grid, int rows, int timeoutMs = 15000);
// The text a data row shows under the column titled `column`; empty when
// there is no such column.
QString GridCell(const CExtGrid& grid, int row, const QString& column);
// The texts of one column, row by row.
QStringList GridColumn(const CExtGrid& grid, const QString& column);
// A point of row `row` (0: the first, or the line for new records) of the
// list's viewport: in its first check column, or in its first column that is
// no check column. (-1, -1) when there is no such column.
QPoint CellPoint(const CExtGrid& grid, int row, bool checkColumn);

// A user job made as a user makes it: "Import / E&xport" > "&Modify...",
// "&New user job" under "<root>", named `name`, the process `process` chosen
// in its list, "&Next >>"; `options` gets the job's options dialog (titled
// like the process) and finishes it; the job manager closed again. FALSE
// (and the desk's Diagnose says why) when a step failed.
bool MakeUserJob(Desk& desk, const QString& name, const QString& process, std::function<void(QDialog&)> options);
// An export job made with MakeUserJob whose options are the translator and
// the template document (`templatePath`; empty keeps the example the dialog
// offers for the translator's records), then "&Finish". The job does not
// start on its own: run, it shows these options to be confirmed.
bool MakeExportJob(Desk& desk, const QString& name, const QString& process, const QString& templatePath,
                   const QString& translator);

// ---- what a user does in the program ---------------------------------------

// A manager of the Modules menu (`item` as the menu reads), opened as a user
// opens it, once its list shows; null when it did not open.
QWidget* OpenManager(Desk& desk, const QString& item);
// A record made with Record > New in that manager, `kind` picked in the menu
// that asks which; its record window, null when none opened.
QWidget* NewRecord(Desk& desk, const QString& manager, const QStringList& kind);
// In a manager, "&ignore tree selection" ticked where it is not and "&Find"
// clicked, as a user lists every record; the manager's list, null when a
// button is missing.
CExtGrid* FindEverything(QWidget* manager);
// Closes a window as the user does (its close button) and waits until it is
// gone; FALSE when it stayed.
bool CloseWindow(QWidget* window);

// Clicks the tab of a record window's pages (the upper ones, then the lower
// ones) as a user clicks it; the page once it is shown, null when there is
// no such tab.
QWidget* ShowRecordPage(QWidget* recordWindow, const QString& tab);

// A file of the user's written at `path` with `content`, then stored with
// Record > New > File in the file manager (the active view): the path typed
// into the file dialog's name field, Enter. FALSE when a step failed.
bool AddDocument(Desk& desk, const QString& path, const QByteArray& content);

// Grabs the window into build/screenshots/first-day-<name>.png, with the
// popup dropped from it (a calendar, a menu) where one is given, which may
// reach past the window; the path, empty when it could not be written.
QString Shot(QWidget* window, const QString& name, QWidget* popup = nullptr);

} // namespace zq::firstday
