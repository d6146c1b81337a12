// The main frame: menus, bars, routing of popups and commands.
#include "host/app/CMainFrame.h"

#include "host/app/CTopFrameList.h"
#include "host/app/CommandIds.h"
#include "host/HostContext.h"
#include "host/views/CDynViewWindows.h"
#include "host/views/CToolWindow.h"

#include "core/CAppLog.h"
#include "core/CIniFile.h"
#include "platform/qtlayer/CommandStateNotice.h"
#include "platform/qtlayer/ExceptionGuard.h"
#include "platform/qtlayer/ImageList.h"
#include "platform/qtlayer/MenuKeys.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/CColorStatusBar.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/CFrameView.h"
#include "ui/frames/CRecordSplitFrame.h"
#include "ui/frames/CSplitFrame.h"
#include "ui/frames/ViewMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QThread>
#include <QToolBar>

#include <vector>

using namespace zq::app::cmd;
using zq::win::CmdState;
using zq::win::UINT;

namespace {

// Items and submenus that already have their handler.
constexpr const char* WiredProperty = "zqWired";

// Input after which what the commands may do can have changed: a press
// handled, a record typed into, a drop taken, a window activated.
bool MayChangeCommandStates(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::Drop:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        return true;
    default:
        return false;
    }
}

// Gives the context's small icon strip back as an image list. The result can be null; InitGUI
// tests for that and then leaves its buttons without pictures.
const zq::win::ImageList* SmallImages()
{
    return reinterpret_cast<const zq::win::ImageList*>(zq::host::Context().imageSmall);
}

// The view that speaks for a window: the active view of a frame, else the window.
QWidget* ActiveViewOf(QWidget* window)
{
    // A host without an active view falls through to the window itself, so the result is null only
    // when the window was null.
    if (auto* host = dynamic_cast<CFrameHost*>(window))
        if (CFrameView* view = host->GetActiveView())
            return view;
    return window;
}

// The view the user is in: a view's MDI window is the view it was opened
// for, whatever panes it is made of; a record window is its active page.
int ViewIDOf(QWidget* window)
{
    const s_DynServices* services = zq::host::Services();
    if (!window || !services->GetViewID)
        return 0;
    if (qobject_cast<CSplitFrame*>(window))
        return services->GetViewID(window);
    return services->GetViewID(ActiveViewOf(window));
}

// Offers a command to one window and tells whether it was taken. The kind of window decides how it
// is handed over, and the first matching kind gives the final answer, even when that is a refusal.
bool RouteToChild(QWidget* child, int id)
{
    const auto command = static_cast<UINT>(id);
    if (auto* frame = qobject_cast<CSplitFrame*>(child))
        return frame->RouteCommand(command);
    if (auto* record = qobject_cast<CRecordSplitFrame*>(child))
        return record->RouteCommand(command);
    // A window that a view's own opening made: its window procedure.
    if (auto* target = dynamic_cast<zq::win::MsgTarget*>(child))
        return zq::win::sendMsg(target, zq::win::WM_COMMAND_ID, command, 0) != 0;
    return false;
}

// Tells whether the window can answer at all, not whether the command is enabled: true with a
// disabled state ends the search in CommandState. A null child, or a window of another kind, gives
// false and leaves the state untouched.
bool ChildCommandState(QWidget* child, int id, CmdState& state)
{
    const auto command = static_cast<UINT>(id);
    if (auto* frame = qobject_cast<CSplitFrame*>(child)) {
        state = frame->CommandState(command);
        return true;
    }
    if (auto* record = qobject_cast<CRecordSplitFrame*>(child)) {
        state = record->CommandState(command);
        return true;
    }
    return false;
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent)
    , m_mdi(new QMdiArea(this))
{
    setObjectName(QStringLiteral("mainFrame"));
    m_mdi->setObjectName(QStringLiteral("mdi"));
    m_mdi->setBackground(QColor(0x70, 0x80, 0x90));
    setCentralWidget(m_mdi);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    // Paired with Remove in the destructor; a frame left in the list would be a dangling pointer
    // for those who ask it for windows.
    zq::app::TopFrames().Add(this);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] {
        UpdateViewMenu();
        UpdateCommandStates();
    });
    // The active view inside a window decides which view menu shows.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        UpdateViewMenu();
        zq::win::noteCommandStates();
    });
    // The buttons of the bars show the states when what they depend on has
    // changed (the menus ask when they open); an idle program asks nothing.
    connect(&zq::win::CommandStateNotice::instance(), &zq::win::CommandStateNotice::changed, this, [this] {
        if (isVisible())
            UpdateCommandStates();
    });
    // Installed on the application, the filter sees the events of every object in this thread, not
    // just the frame's, so eventFilter must stay cheap and must not swallow anything.
    qApp->installEventFilter(this);
    // A menu key works only while its item is enabled: the items ask their
    // routes as the key comes, before it is matched, not after.
    zq::win::KeepMenuKeys(this, [this] {
        if (isVisible())
            UpdateCommandStates();
    });
}

CMainFrame::~CMainFrame()
{
    zq::app::TopFrames().Remove(this);
}

// Makes a menu item that runs its command through RunCommand and enters it in m_actions, where
// UpdateCommandStates finds it. Marking it as wired keeps WireMenu from connecting it a second
// time, which would run the command twice per click.
QAction* CMainFrame::AddCommand(QMenu* menu, int id, const QString& text, const QKeySequence& key)
{
    QAction* a = menu->addAction(text);
    a->setData(id);
    a->setObjectName(QStringLiteral("cmd%1").arg(id));
    a->setProperty(WiredProperty, true);
    if (!key.isEmpty()) {
        // The keys of the menus work while the frame (and its MDI children) is active.
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        // Qt shows the shortcut by itself, so the part after the tab is cut: "&Refresh *\tCtrl+R"
        // becomes "&Refresh *". Items given no key keep their tab text, which is then only a label
        // and binds nothing.
        a->setText(text.left(text.indexOf(u'\t')));
    }
    connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    m_actions.emplace(id, a);
    return a;
}

QAction* CMainFrame::Action(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// The short menu for the state without a connection. It sets none of the menu members, so
// UpdateViewMenu and the window list have nothing to work on while it shows.
void CMainFrame::BuildMenu208()
{
    QMenu* db = menuBar()->addMenu(QStringLiteral("&DB"));
    AddCommand(db, Connect, QStringLiteral("&Connect"));
    AddCommand(db, Disconnect, QStringLiteral("&Disconnect"));
    AddCommand(db, ProfileEditor, QStringLiteral("&Profile editor"));
    AddCommand(db, AppExit, QStringLiteral("&Exit\tAlt+F4"));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&?"));
    AddCommand(help, Help, QStringLiteral("&Help\tF1"));
    AddCommand(help, About, QStringLiteral("About..."));
}

// The full menu for a connected program. SetMainMenu must have installed the new menu bar already,
// since everything here is added to menuBar().
void CMainFrame::BuildMenu158()
{
    QMenu* db = menuBar()->addMenu(QStringLiteral("&DB"));
    AddCommand(db, Connect, QStringLiteral("&Connect"));
    AddCommand(db, Disconnect, QStringLiteral("&Disconnect"));
    AddCommand(db, ProfileEditor, QStringLiteral("&Profile editor"));
    AddCommand(db, AppExit, QStringLiteral("&Exit\tAlt+F4"));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    QMenu* bars = view->addMenu(QStringLiteral("&Toolbar"));
    AddCommand(bars, ToolbarStandard, QStringLiteral("Standard"))->setCheckable(true);
    AddCommand(bars, ToolbarLanguages, QStringLiteral("Languages"))->setCheckable(true);
    AddCommand(bars, ToolWindow, QStringLiteral("Tool window"));
    AddCommand(view, StatusBar, QStringLiteral("Status &Bar"))->setCheckable(true);
    view->addSeparator();
    AddCommand(view, Refresh, QStringLiteral("&Refresh *\tCtrl+R"), QKeySequence(Qt::CTRL | Qt::Key_R));
    AddCommand(view, SaveUserInterface, QStringLiteral("Save user interface"));
    AddCommand(view, HideSelection, QStringLiteral("&Hide selection"));
    view->addSeparator();
    AddCommand(view, ChangeLanguage, QStringLiteral("Change actual &language"));
    AddCommand(view, Preferences, QStringLiteral("&Preferences"));

    QMenu* record = menuBar()->addMenu(QStringLiteral("&Record"));
    AddCommand(record, RecordNew, QStringLiteral("&New\tCtrl+N"), QKeySequence(Qt::CTRL | Qt::Key_N));
    AddCommand(record, RecordDelete, QStringLiteral("&Delete\tCtrl+D"), QKeySequence(Qt::CTRL | Qt::Key_D));
    AddCommand(record, RecordOpen, QStringLiteral("&Open\tCtrl+O"), QKeySequence(Qt::CTRL | Qt::Key_O));
    record->addSeparator();
    AddCommand(record, RecordDetails, QStringLiteral("Record detail information"));
    record->addSeparator();
    AddCommand(record, RecordDuplicate, QStringLiteral("&Duplicate"));
    AddCommand(record, ChangeOwner, QStringLiteral("Change &owner"));
    AddCommand(record, ChangeOriginalLanguage, QStringLiteral("Change original &language"));
    AddCommand(record, OpenByRID, QStringLiteral("Open record by &RID"));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    // The clipboard keys stay with the widget that has the focus.
    AddCommand(edit, EditCut, QStringLiteral("Cut\tCtrl+&X"));
    AddCommand(edit, EditCopy, QStringLiteral("Copy\tCtrl+&C"));
    AddCommand(edit, EditPaste, QStringLiteral("Paste\tCtrl+&V"));
    edit->addSeparator();
    AddCommand(edit, FindText, QStringLiteral("&Find text\tF9"), QKeySequence(Qt::Key_F9));
    AddCommand(edit, FindRID, QStringLiteral("Find RID"));

    m_modulesMenu = menuBar()->addMenu(QStringLiteral("&Modules"));
    m_modulesMenu->setObjectName(QStringLiteral("modulesMenu"));
    m_modulesMenu->addSeparator();
    m_jobsMenu = menuBar()->addMenu(QStringLiteral("Import / E&xport"));
    m_jobsMenu->setObjectName(QStringLiteral("jobsMenu"));
    m_jobsMenu->addSeparator();
    // FillWindowList counts on exactly five entries here, the four commands and the separator
    // after them; adding or removing one means changing its start index as well.
    m_windowsMenu = menuBar()->addMenu(QStringLiteral("&Windows"));
    m_windowsMenu->setObjectName(QStringLiteral("windowsMenu"));
    AddCommand(m_windowsMenu, WindowCascade, QStringLiteral("&Cascade"));
    AddCommand(m_windowsMenu, WindowTileHorz, QStringLiteral("&Tile horizontally"));
    AddCommand(m_windowsMenu, WindowTileVert, QStringLiteral("&Tile vertically"));
    AddCommand(m_windowsMenu, WindowArrange, QStringLiteral("&Rearrange"));
    m_windowsMenu->addSeparator();
    QMenu* help = menuBar()->addMenu(QStringLiteral("&?"));
    AddCommand(help, Help, QStringLiteral("&Help\tF1"));
    AddCommand(help, About, QStringLiteral("&About..."));

    auto& reg = zq::host::Reg();
    // Ties the Modules menu to the function registry, which fills it when it opens. SetMainMenu
    // drops this tie with PurgeSubmenus before the menu goes.
    reg.functions.MapSubmenu(m_modulesMenu, DYNFUNCID_MODULES);
    reg.userJobUI.AddMenu(m_jobsMenu);
    // The two callbacks give the view menu its run and its state. Both name the window they are
    // for, so its commands go to that window and not to whatever ActiveChild finds. Being a child
    // of the menu bar, the object is deleted with it.
    m_viewMenu = new zq::frames::CViewMenu(
        menuBar(), [this](QWidget* child, UINT id) { RunCommand(static_cast<int>(id), child); },
        [this](QWidget* child, UINT id) {
            // Starts disabled, because ChildCommandState leaves the state alone for a window that
            // cannot answer.
            CmdState state {false, false};
            ChildCommandState(child, static_cast<int>(id), state);
            return state;
        },
        menuBar());
}

// Follows the current MDI window alone, unlike ActiveChild, which prefers a visible top-level
// window. With no current window it passes null for both the window and its view.
void CMainFrame::UpdateViewMenu()
{
    if (!m_viewMenu || !m_windowsMenu)
        return;
    QMdiSubWindow* sub = m_mdi->currentSubWindow();
    QWidget* child = sub ? sub->widget() : nullptr;
    m_viewMenu->Update(child, child ? ActiveViewOf(child) : nullptr, m_windowsMenu->menuAction());
}

// Replaces the whole menu bar by the one for menuID; any other number is ignored. The order
// matters: registry ties and m_actions entries of the old items go first, while those items still
// exist, then the bar is exchanged and the new menu is built.
void CMainFrame::SetMainMenu(int menuID)
{
    if (menuID != MenuNotConnected && menuID != MenuConnected)
        return;
    auto& reg = zq::host::Reg();
    reg.functions.PurgeSubmenus();
    // The toolbar buttons stay; the menu items go with the old bar.
    std::erase_if(m_actions, [](const auto& entry) { return qobject_cast<QMenu*>(entry.second->parent()) != nullptr; });
    // Cleared here because BuildMenu208 does not set them; otherwise they would point into the
    // deleted bar after a disconnect.
    m_modulesMenu = m_jobsMenu = m_windowsMenu = nullptr;
    m_viewMenu = nullptr;  // it goes with the old bar
    auto* bar = new QMenuBar(this);
    setMenuBar(bar);  // deletes the old bar and its menus
    if (menuID == MenuNotConnected)
        BuildMenu208();
    else
        BuildMenu158();
    // The search is recursive, so nested menus such as Toolbar get the handler too. It has to run
    // after the menu is built, or it would find nothing.
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        menu->setProperty(WiredProperty, true);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { OnPopup(menu); });
    }
    m_menuID = menuID;
    UpdateViewMenu();
    UpdateCommandStates();
}

// The window that commands without an explicit target go to: a visible top-level window named by
// TopFrames, else the current MDI window, else null. Callers must expect null.
QWidget* CMainFrame::ActiveChild() const
{
    QWidget* top = zq::app::TopFrames().MainWindow();
    if (top && top != this && top->isVisible())
        return top;
    if (QMdiSubWindow* sub = m_mdi->currentSubWindow())
        return sub->widget();
    return nullptr;
}

// Runs each time a menu opens. The function registry is asked first, then the user jobs; whichever
// fills the menu has its new items wired. A menu neither knows is left alone, except Windows,
// whose list is rebuilt.
void CMainFrame::OnPopup(QMenu* menu)
{
    zq::win::guarded("menu", [this, menu] {
        auto& reg = zq::host::Reg();
        QWidget* child = ActiveChild();
        s_DynFunctionParam param {ViewIDOf(child), 0, DYNPLACE_MENU, 0, this, 0};
        if (reg.functions.FillMenu(menu, &param) || reg.userJobUI.PrepareMenu(menu, &param))
            WireMenu(menu);
        else if (menu == m_windowsMenu)
            FillWindowList(menu);
    });
    // Outside the guarded call and after the filling, so the states shown match the menu as it is
    // about to appear.
    UpdateCommandStates();
}

// Connects the items that the registry or the user jobs put into a menu. A menu can be filled
// again at each opening, so the property on the action keeps items that stayed from being
// connected twice.
void CMainFrame::WireMenu(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || action->property(WiredProperty).toBool())
            continue;
        action->setProperty(WiredProperty, true);
        if (QMenu* sub = action->menu()) {
            // A submenu that the registry made fills itself when it opens.
            connect(sub, &QMenu::aboutToShow, this, [this, sub] { OnPopup(sub); });
            continue;
        }
        // An item without data carries no command number; converted anyway, it would run command
        // 0.
        if (!action->data().isValid())
            continue;
        // These items are not entered in m_actions, so UpdateCommandStates does not change what
        // the registry set on them.
        const int id = action->data().toInt();
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    }
}

void CMainFrame::FillWindowList(QMenu* menu)
{
    // The list of open windows after the fixed items.
    const QList<QAction*> actions = menu->actions();
    // Skips the five fixed entries. The loop walks a copy of the list, so removing an entry does
    // not shift the ones still to come.
    for (qsizetype i = 5; i < actions.size(); ++i)
        menu->removeAction(actions[i]), actions[i]->deleteLater();
    // One count runs through both loops: with two MDI windows and one record window the entries
    // are numbered 1, 2 and 3.
    int n = 1;
    for (QMdiSubWindow* w : m_mdi->subWindowList()) {
        QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == m_mdi->currentSubWindow());
        connect(a, &QAction::triggered, m_mdi, [this, w] { m_mdi->setActiveSubWindow(w); });
    }
    // The record windows are the main frame's too, though windows of their own.
    for (QWidget* w : zq::host::views::ViewWindows().RecordWindows()) {
        QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(w->windowTitle()));
        // The window itself is the context of the connection, so the entry does nothing once that
        // window has been destroyed.
        connect(a, &QAction::triggered, w, [w] { zq::host::views::ViewWindows().BringForward(w); });
    }
}

// With a child, the command goes straight to that window's route and the frame's own commands are
// not tried; without one, RouteCommand tries them first. The states are computed again afterwards,
// since the command may have changed what they depend on.
void CMainFrame::RunCommand(int id, QWidget* child)
{
    // A command that throws was taken: the guard reports it.
    if (!zq::win::guarded("command", true, [this, id, child] { return child ? RouteCommandTo(child, id) : RouteCommand(id); }))
        zq::RootLog().LogSource(QStringLiteral("CMainFrame::RunCommand"), LogLevel::Warning, u"Command %i is not available", id);
    UpdateCommandStates();
}

// The commands the frame carries out itself. True means the command belongs to the frame, even
// when its bar does not exist and nothing happens, so it goes no further along the route.
// OwnCommandState has to know the same numbers.
bool CMainFrame::OwnCommand(int id)
{
    switch (id) {
    case ToolbarStandard:
        if (m_standard)
            m_standard->setVisible(!m_standard->isVisible());
        return true;
    case ToolbarLanguages:
        if (m_languages)
            m_languages->setVisible(!m_languages->isVisible());
        return true;
    case StatusBar:
        if (m_status)
            m_status->setVisible(!m_status->isVisible());
        return true;
    case SaveUserInterface: SaveLayouts(); return true;
    case WindowCascade: m_mdi->cascadeSubWindows(); return true;
    // Horizontal tiling means full-width rows below each other, vertical tiling full-height
    // columns; Rearrange leaves the layout to Qt.
    case WindowTileHorz: TileWindows(false); return true;
    case WindowTileVert: TileWindows(true); return true;
    case WindowArrange: m_mdi->tileSubWindows(); return true;
    case AppExit: close(); return true;
    default: return false;
    }
}

bool CMainFrame::OwnCommandState(int id, CmdState& state) const
{
    // The state is reset before the number is known, so it is overwritten even when the answer is
    // false.
    state = CmdState {};
    switch (id) {
    case ToolbarStandard: state.checked = m_standard && m_standard->isVisible(); return true;
    case ToolbarLanguages: state.checked = m_languages && m_languages->isVisible(); return true;
    case StatusBar: state.checked = m_status && m_status->isVisible(); return true;
    case SaveUserInterface:
    case WindowCascade:
    case WindowTileHorz:
    case WindowTileVert:
    case WindowArrange:
    case AppExit: return true;
    default: return false;
    }
}

// The frame's own commands come first, so no window can take them over. This is also why
// SaveLayouts hands its command to the windows directly: sent through here, it would call
// SaveLayouts again.
bool CMainFrame::RouteCommand(int id)
{
    if (OwnCommand(id))
        return true;
    return RouteCommandTo(ActiveChild(), id);
}

// The order is registry functions, user jobs, the window, then the application's handler, and the
// first that takes the command ends it. Without a child the functions still run, with view ID 0.
// False means that nobody took it.
bool CMainFrame::RouteCommandTo(QWidget* child, int id)
{
    // Functions and user jobs first: a plain function is left to the route.
    s_DynFunctionParam param {ViewIDOf(child), DYNMODE_RUN, DYNPLACE_MENU, 0, this, id};
    auto& reg = zq::host::Reg();
    if (reg.functions.Execute(id, &param) || reg.userJobUI.Execute(&param))
        return true;
    if (child && RouteToChild(child, id))
        return true;
    return m_handler && m_handler(id);
}

// Asks in nearly the order in which RouteCommand runs, so an item is enabled where its command
// would be taken. Registry functions and user jobs are not asked here.
CmdState CMainFrame::CommandState(int id) const
{
    CmdState state;
    if (OwnCommandState(id, state))
        return state;
    // The child's route ends with the application; without a child only the
    // application answers, and view commands are disabled.
    if (ChildCommandState(ActiveChild(), id, state))
        return state;
    bool enabled = false;
    bool checked = false;
    // A missing query, or one that does not know the number, leaves the command disabled.
    if (m_query && m_query(id, enabled, checked))
        return CmdState {enabled, checked};
    return CmdState {false, false};
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The frame's own Show counts as well, because updates are skipped while it is hidden and its
    // states may be out of date when it appears.
    if (MayChangeCommandStates(type) || (watched == this && type == QEvent::Show))
        zq::win::noteCommandStates();
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::UpdateCommandStates()
{
    // Lives until the end of the function and so spans every state asked for and set below.
    const zq::win::ComputingCommandStates computing;
    for (const auto& [id, action] : m_actions) {
        const CmdState s = CommandState(id);
        action->setEnabled(s.enabled);
        // An action becomes checkable the first time its state is checked and stays so, which lets
        // a later pass take the mark away again.
        if (s.checked && !action->isCheckable())
            action->setCheckable(true);
        if (action->isCheckable())
            action->setChecked(s.checked);
    }
}

void CMainFrame::SaveLayouts()
{
    CExtWaitCursor wait;
    // Every open view and record window writes its layout, then the bars.
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        QWidget* w = sub->widget();
        // A window that does not take the command itself has it passed to its child windows, so
        // panes inside other containers can save too.
        if (!RouteToChild(w, SaveUserInterface))
            zq::frames::RouteCmdToChildren(w, SaveUserInterface);
    }
    auto& records = zq::host::views::ViewWindows();
    for (int i = 0; i < records.RecordWindowCount(); ++i) {
        QWidget* w = records.GetRecordAt(i).window;
        if (w && !RouteToChild(w, SaveUserInterface))
            zq::frames::RouteCmdToChildren(w, SaveUserInterface);
    }
    SaveBarState();
}

void CMainFrame::TileWindows(bool sideBySide)
{
    std::vector<QMdiSubWindow*> windows;
    // Hidden and minimised windows get no tile and do not count in the division.
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        if (w->isVisible() && !w->isMinimized())
            windows.push_back(w);
    if (windows.empty())
        return;
    // Side by side: full-height columns; else full-width rows.
    const QRect area = m_mdi->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[static_cast<std::size_t>(i)];
        // Leaves the maximised state first, so that the geometry set next is the one shown.
        w->showNormal();
        if (sideBySide) {
            // Both edges come from the same formula, so neighbours meet without a gap and the last
            // one ends at the border: 1000 pixels for three windows give edges 0, 333, 666 and
            // 1000, so widths of 333, 333 and 334.
            const int x0 = area.width() * i / n;
            const int x1 = area.width() * (i + 1) / n;
            w->setGeometry(x0, 0, x1 - x0, area.height());
        } else {
            const int y0 = area.height() * i / n;
            const int y1 = area.height() * (i + 1) / n;
            w->setGeometry(0, y0, area.width(), y1 - y0);
        }
    }
}

void CMainFrame::ShowLoggedOn(const QString& user, const QString& database)
{
    // All three texts are filled in by one call, so a user name that contains "%3" is not taken
    // for a placeholder.
    setWindowTitle(QStringLiteral("%1 (User '%2' on DB '%3')").arg(QApplication::applicationName(), user, database));
}

// Builds the connected frame: menu, status bar, then both toolbars. The saved bar layout is
// applied only when all bars exist, and the states come last, so the check marks of the bar
// commands follow the restored visibility.
bool CMainFrame::InitGUI()
{
    SetMainMenu(MenuConnected);
    setDockNestingEnabled(true);

    m_status = new CColorStatusBar(this);
    m_status->setObjectName(QStringLiteral("statusBar"));
    setStatusBar(m_status);
    for (int pane = 0; pane < 7; ++pane)
        m_status->SetPaneText(pane, QString(), zq::win::sysColor(zq::win::SysColor::ButtonFace));
    m_status->SetPaneText(4, QStringLiteral("CAP"), zq::win::sysColor(zq::win::SysColor::ButtonFace), DT_CENTER | DT_VCENTER);
    m_status->SetPaneText(5, QStringLiteral("NUM"), zq::win::sysColor(zq::win::SysColor::ButtonFace), DT_CENTER | DT_VCENTER);
    m_status->SetPaneText(6, QStringLiteral("SCRL"), zq::win::sysColor(zq::win::SysColor::ButtonFace), DT_CENTER | DT_VCENTER);
    m_status->SetPaneWidth(2, 160);
    m_status->SetPaneWidth(3, 50);

    m_standard = addToolBar(QStringLiteral("Standard"));
    // saveState and restoreState recognise a toolbar by its object name; changing it loses the
    // position saved for that bar.
    m_standard->setObjectName(QStringLiteral("toolbar160"));
    m_standard->setIconSize(QSize(16, 16));
    // image: the picture's position in the icon strips (host/app/tools/make_icons.py).
    struct Button { int id; int image; const char* tip; };
    const Button buttons[] = {
        {Refresh, 0, "Refresh"}, {0, -1, nullptr}, {RecordOpen, 1, "Open"}, {RecordNew, 2, "New"},
        {RecordDelete, 3, "Delete"}, {RecordDuplicate, 4, "Duplicate"}, {0, -1, nullptr},
        {FindText, 10, "Find text"}, {ChangeOwner, 11, "Change owner"},
        {ChangeOriginalLanguage, 9, "Change original language"}, {RecordDetails, 12, "Record detail information"},
        {Shares, 13, "Shares"}, {Translations, 16, "Translations"},
    };
    const zq::win::ImageList* images = SmallImages();
    for (const Button& b : buttons) {
        // Number 0 stands for a separator in the table, so image and tip are not read for it.
        if (b.id == 0) {
            m_standard->addSeparator();
            continue;
        }
        QAction* a = m_standard->addAction(QString::fromLatin1(b.tip));
        if (images)
            a->setIcon(images->icon(b.image));
        a->setToolTip(QString::fromLatin1(b.tip));
        a->setData(b.id);
        a->setObjectName(QStringLiteral("button%1").arg(b.id));
        // Copied, because the handler runs long after the table on the stack is gone.
        const int id = b.id;
        connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
        m_actions.emplace(id, a);
    }

    m_languages = new QToolBar(QStringLiteral("Languages"), this);
    m_languages->setObjectName(QStringLiteral("toolbar192"));
    addToolBar(m_languages);
    for (int id : {Language1, Language2, Language3}) {
        // Blank until UpdateLanguageButtons supplies the texts.
        QAction* a = m_languages->addAction(QStringLiteral(" "));
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
        m_actions.emplace(id, a);
    }
    // Hidden by default; a restored layout may show it again.
    m_languages->hide();

    RestoreBarState();
    UpdateCommandStates();
    return true;
}

void CMainFrame::ResetGUI()
{
    SetMainMenu(MenuNotConnected);
    if (m_status) {
        setStatusBar(nullptr);  // deletes it
        m_status = nullptr;
    }
    // Goes through the addresses of the members so that each is set to null after the delete;
    // OwnCommand and UpdateLanguageButtons test them. removeToolBar only takes the bar out of the
    // layout.
    for (QToolBar** bar : {&m_standard, &m_languages}) {
        if (*bar) {
            removeToolBar(*bar);
            delete *bar;
            *bar = nullptr;
        }
    }
    // The buttons were deleted with their bars, so their entries now dangle. They must go before
    // SetMainMenu, which reads the parent of every entry. The menu items registered above go too,
    // and the call below builds and registers them anew.
    m_actions.clear();
    SetMainMenu(MenuNotConnected);
    setWindowTitle(QStringLiteral("%1 (not logged on)").arg(QApplication::applicationName()));
}

bool CMainFrame::CloseAllWindows()
{
    // A window that refuses to close stops the whole sequence. Record
    // windows are top-level windows: they go first.
    if (!zq::host::views::ViewWindows().CloseAllRecords())
        return false;
    for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::ActivationHistoryOrder)) {
        // The tool window stays while connected; the disconnect takes it down.
        if (qobject_cast<CToolFrameBkg*>(w->widget()))
            continue;
        // Windows closed before a refusal stay closed; false only tells the caller not to go on.
        if (!w->close())
            return false;
    }
    return true;
}

// Takes the windows down without asking: they are deleted, not closed, so none can refuse. The
// tool window is spared here too.
void CMainFrame::DestroyAllWindows()
{
    auto& windows = zq::host::views::ViewWindows();
    // Collected before the first delete, since the collection may change as windows go. A window
    // that disappears along with another leaves a null pointer here, and deleting null does
    // nothing.
    std::vector<QPointer<QWidget>> records;
    for (int i = 0; i < windows.RecordWindowCount(); ++i)
        records.push_back(windows.GetRecordAt(i).window);
    for (const QPointer<QWidget>& w : records)
        delete w.data();
    for (QMdiSubWindow* w : m_mdi->subWindowList()) {
        if (!qobject_cast<CToolFrameBkg*>(w->widget()))
            delete w;
    }
}

// Texts that are missing or empty give a blank button: a single text "EN" yields "EN" and two
// blanks. Without the toolbar the call does nothing.
void CMainFrame::UpdateLanguageButtons(const QStringList& texts)
{
    if (!m_languages)
        return;
    const QList<QAction*> actions = m_languages->actions();
    for (int i = 0; i < actions.size() && i < 3; ++i)
        actions[i]->setText(i < texts.size() && !texts[i].isEmpty() ? texts[i] : QStringLiteral(" "));
}

void CMainFrame::SetStatusText(int pane, const QString& text)
{
    if (m_status)
        m_status->SetPaneText(pane, text, zq::win::sysColor(zq::win::SysColor::ButtonFace));
}

void CMainFrame::SaveBarState()
{
    const QString gui = zq::host::Context().guiIniPath;
    if (gui.isEmpty())
        return;
    // The state is binary, so it is written as Base64 to fit on one line of the ini file;
    // RestoreBarState decodes it.
    CIniFile(gui).WriteString(QStringLiteral("State"), QString::fromLatin1(saveState().toBase64()), QStringLiteral("GUI"));
}

void CMainFrame::RestoreBarState()
{
    const QString gui = zq::host::Context().guiIniPath;
    QString text;
    if (gui.isEmpty() || !CIniFile(gui).GetString(QStringLiteral("State"), text, QStringLiteral("GUI")))
        return;
    // A layout that does not fit the bars of this frame is ignored.
    restoreState(QByteArray::fromBase64(text.toLatin1()));
}

// The application's close callback decides: false keeps the frame open. Without a callback the
// frame closes. The Exit command ends up here as well, through close().
void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_close && !m_close())
        event->ignore();
    else
        event->accept();
}
