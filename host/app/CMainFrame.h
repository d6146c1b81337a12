// CMainFrame: the MDI frame of the program. Not connected it shows the menu
// "&DB" / "&?" and "(not logged on)"; connected it carries the full menu,
// the status bar and the toolbars "Standard" and "Languages", and fills the
// "&Modules" and "Import / E&xport" popups from the registries when they open.
//
// Its commands go to the frame itself (bars, windows, saving the layout),
// then to the function registry and the user jobs, then to the active child
// (the record window when one was activated last, else the current MDI
// child: its view, the frame around the view), then to the application. The
// enabled and checked state of an item comes from the same route.
#pragma once

#include "platform/qtlayer/CommandRouting.h"

#include <QMainWindow>

#include <functional>
#include <map>

class CColorStatusBar;
namespace zq::frames {
class CViewMenu;
}
class QMdiArea;
class QMenu;
class QToolBar;

class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    // Command handler and enable query of the application (CZqDesk).
    using CommandHandler = std::function<bool(int id)>;
    using StateQuery = std::function<bool(int id, bool& enabled, bool& checked)>;

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    void SetCommandHandler(CommandHandler handler) { m_handler = std::move(handler); }
    void SetStateQuery(StateQuery query) { m_query = std::move(query); }
    // Asked when the frame is to close (the exit question); TRUE lets it close.
    void SetCloseHandler(std::function<bool()> handler) { m_close = std::move(handler); }

    void SetMainMenu(int menuID);
    // The title of a logged-on program: the login and the database. Set
    // before the start script opens a view: a view shown maximised keeps the
    // title it found and gives it back when another window comes to the front.
    void ShowLoggedOn(const QString& user, const QString& database);
    // The connected interface: menus, status bar, toolbars.
    bool InitGUI();
    void ResetGUI();
    bool CloseAllWindows();
    // Destroys the record windows and the MDI children but the tool window
    // without asking (the modules whose views they show are about to go).
    void DestroyAllWindows();
    // Sets the three language buttons (texts of up to three languages).
    void UpdateLanguageButtons(const QStringList& texts);
    void SetStatusText(int pane, const QString& text);

    QMdiArea* Mdi() const { return m_mdi; }
    CColorStatusBar* Status() const { return m_status; }
    QToolBar* StandardBar() const { return m_standard; }
    QToolBar* LanguageBar() const { return m_languages; }
    QMenu* ModulesMenu() const { return m_modulesMenu; }
    QMenu* WindowsMenu() const { return m_windowsMenu; }
    int MenuID() const { return m_menuID; }
    QAction* Action(int id) const;
    // Refreshes the enabled/checked state of every action. Runs by itself
    // when what the states depend on changes (zq::win::noteCommandStates:
    // selections, the focus, window activation, record changes, input).
    void UpdateCommandStates();

    // The window that view commands go to: the record window when it is the
    // most recently activated top-level frame, else the current MDI child's
    // window; null when there is none.
    QWidget* ActiveChild() const;
    // Runs a command along the route; TRUE when some stage took it.
    bool RouteCommand(int id);
    // The same for the command of a given window (the one whose view menu
    // it comes from): functions and user jobs for its view, then its route.
    bool RouteCommandTo(QWidget* child, int id);
    // The state of a command along the route; a command that no stage owns
    // is disabled.
    zq::win::CmdState CommandState(int id) const;
    // Runs a command as a menu item or button does (exceptions are reported),
    // for `child` when given, else for the active child.
    void RunCommand(int id, QWidget* child = nullptr);
    // The menu of the current MDI child's view (its popups before "&Windows").
    zq::frames::CViewMenu* ViewMenu() const { return m_viewMenu; }
    void UpdateViewMenu();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Watches the application's input for what may change command states.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddCommand(QMenu* menu, int id, const QString& text, const QKeySequence& key = {});
    void BuildMenu208();
    void BuildMenu158();
    void OnPopup(QMenu* menu);
    // Items and submenus that the registries added get their handlers.
    void WireMenu(QMenu* menu);
    void FillWindowList(QMenu* menu);
    bool OwnCommand(int id);
    bool OwnCommandState(int id, zq::win::CmdState& state) const;
    void SaveLayouts();
    void TileWindows(bool sideBySide);
    void SaveBarState();
    void RestoreBarState();

    QMdiArea* m_mdi;
    CColorStatusBar* m_status = nullptr;
    QToolBar* m_standard = nullptr;
    QToolBar* m_languages = nullptr;
    QMenu* m_modulesMenu = nullptr;
    QMenu* m_jobsMenu = nullptr;
    QMenu* m_windowsMenu = nullptr;
    zq::frames::CViewMenu* m_viewMenu = nullptr;
    int m_menuID = 0;
    std::multimap<int, QAction*> m_actions;
    CommandHandler m_handler;
    StateQuery m_query;
    std::function<bool()> m_close;
};
