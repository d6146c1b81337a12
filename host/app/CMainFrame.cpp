// The main frame: menus, bars, routing of popups and commands.
#include "host/app/CMainFrame.h"

#include "host/app/CTopFrameList.h"
#include "host/app/CommandIds.h"
#include "host/HostContext.h"
#include "host/views/CDynViewWindows.h"
#include "host/views/CToolWindow.h"

#include "core/CIniFile.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/CColorStatusBar.h"
#include "ui/WindowHelpers.h"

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

namespace {

const zq::win::ImageList* SmallImages()
{
    return reinterpret_cast<const zq::win::ImageList*>(zq::host::Context().imageSmall);
}

s_DynFunctionParam MenuParam(QWidget* target, int functionID, int mode)
{
    s_DynFunctionParam p {};
    QMdiArea* mdi = nullptr;
    if (auto* frame = qobject_cast<QMainWindow*>(target))
        mdi = qobject_cast<QMdiArea*>(frame->centralWidget());
    QMdiSubWindow* child = mdi ? mdi->activeSubWindow() : nullptr;
    p.viewID = child ? child->property("zqViewID").toInt() : 0;
    p.mode = mode;
    p.place = DYNPLACE_MENU;
    p.result = 0;
    p.target = target;
    p.functionID = functionID;
    return p;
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
    zq::app::TopFrames().Add(this);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] { UpdateCommandStates(); });
}

CMainFrame::~CMainFrame()
{
    zq::app::TopFrames().Remove(this);
}

QAction* CMainFrame::AddCommand(QMenu* menu, int id, const QString& text)
{
    QAction* a = menu->addAction(text);
    a->setData(id);
    a->setObjectName(QStringLiteral("cmd%1").arg(id));
    connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    m_actions.emplace(id, a);
    return a;
}

QAction* CMainFrame::Action(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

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
    AddCommand(view, Refresh, QStringLiteral("&Refresh *\tCtrl+R"));
    AddCommand(view, SaveUserInterface, QStringLiteral("Save user interface"));
    AddCommand(view, HideSelection, QStringLiteral("&Hide selection"));
    view->addSeparator();
    AddCommand(view, ChangeLanguage, QStringLiteral("Change actual &language"));
    AddCommand(view, Preferences, QStringLiteral("&Preferences"));

    QMenu* record = menuBar()->addMenu(QStringLiteral("&Record"));
    AddCommand(record, RecordNew, QStringLiteral("&New\tCtrl+N"));
    AddCommand(record, RecordDelete, QStringLiteral("&Delete\tCtrl+D"));
    AddCommand(record, RecordOpen, QStringLiteral("&Open\tCtrl+O"));
    record->addSeparator();
    AddCommand(record, RecordDetails, QStringLiteral("Record detail information"));
    record->addSeparator();
    AddCommand(record, RecordDuplicate, QStringLiteral("&Duplicate"));
    AddCommand(record, ChangeOwner, QStringLiteral("Change &owner"));
    AddCommand(record, ChangeOriginalLanguage, QStringLiteral("Change original &language"));
    AddCommand(record, OpenByRID, QStringLiteral("Open record by &RID"));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    AddCommand(edit, EditCut, QStringLiteral("Cut\tCtrl+&X"));
    AddCommand(edit, EditCopy, QStringLiteral("Copy\tCtrl+&C"));
    AddCommand(edit, EditPaste, QStringLiteral("Paste\tCtrl+&V"));
    edit->addSeparator();
    AddCommand(edit, FindText, QStringLiteral("&Find text\tF9"));
    AddCommand(edit, FindRID, QStringLiteral("Find RID"));

    m_modulesMenu = menuBar()->addMenu(QStringLiteral("&Modules"));
    m_modulesMenu->setObjectName(QStringLiteral("modulesMenu"));
    m_modulesMenu->addSeparator();
    m_jobsMenu = menuBar()->addMenu(QStringLiteral("Import / E&xport"));
    m_jobsMenu->addSeparator();
    m_windowsMenu = menuBar()->addMenu(QStringLiteral("&Windows"));
    AddCommand(m_windowsMenu, WindowCascade, QStringLiteral("&Cascade"));
    AddCommand(m_windowsMenu, WindowTileHorz, QStringLiteral("&Tile horizontally"));
    AddCommand(m_windowsMenu, WindowTileVert, QStringLiteral("&Tile vertically"));
    AddCommand(m_windowsMenu, WindowArrange, QStringLiteral("&Rearrange"));
    m_windowsMenu->addSeparator();
    QMenu* help = menuBar()->addMenu(QStringLiteral("&?"));
    AddCommand(help, Help, QStringLiteral("&Help\tF1"));
    AddCommand(help, About, QStringLiteral("&About..."));

    auto& reg = zq::host::Reg();
    reg.functions.MapSubmenu(m_modulesMenu, DYNFUNCID_MODULES);
    reg.userJobUI.AddMenu(m_jobsMenu);
}

void CMainFrame::SetMainMenu(int menuID)
{
    if (menuID != MenuNotConnected && menuID != MenuConnected)
        return;
    auto& reg = zq::host::Reg();
    reg.functions.PurgeSubmenus();
    m_actions.clear();
    m_modulesMenu = m_jobsMenu = m_windowsMenu = nullptr;
    auto* bar = new QMenuBar(this);
    setMenuBar(bar);  // deletes the old bar and its menus
    if (menuID == MenuNotConnected)
        BuildMenu208();
    else
        BuildMenu158();
    for (QMenu* menu : bar->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { OnPopup(menu); });
    m_menuID = menuID;
    UpdateCommandStates();
}

void CMainFrame::OnPopup(QMenu* menu)
{
    auto& reg = zq::host::Reg();
    s_DynFunctionParam param = MenuParam(this, 0, 0);
    if (reg.functions.FillMenu(menu, &param) || reg.userJobUI.PrepareMenu(menu, &param))
        return;
    if (menu == m_windowsMenu) {
        // The list of open windows after the fixed items.
        const QList<QAction*> actions = menu->actions();
        for (qsizetype i = 5; i < actions.size(); ++i)
            menu->removeAction(actions[i]), actions[i]->deleteLater();
        int n = 1;
        for (QMdiSubWindow* w : m_mdi->subWindowList()) {
            QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(w->windowTitle()));
            a->setCheckable(true);
            a->setChecked(w == m_mdi->activeSubWindow());
            connect(a, &QAction::triggered, m_mdi, [this, w] { m_mdi->setActiveSubWindow(w); });
        }
    }
    UpdateCommandStates();
}

void CMainFrame::RunCommand(int id)
{
    switch (id) {
    case ToolbarStandard:
        if (m_standard)
            m_standard->setVisible(!m_standard->isVisible());
        break;
    case ToolbarLanguages:
        if (m_languages)
            m_languages->setVisible(!m_languages->isVisible());
        break;
    case StatusBar:
        if (m_status)
            m_status->setVisible(!m_status->isVisible());
        break;
    case SaveUserInterface: {
        CExtWaitCursor wait;
        SaveBarState();
        QThread::msleep(100);
        break;
    }
    case WindowCascade: m_mdi->cascadeSubWindows(); break;
    case WindowTileHorz:
    case WindowTileVert:
    case WindowArrange: m_mdi->tileSubWindows(); break;
    case AppExit: close(); break;
    default: {
        // Commands of the active view go through the function registry first.
        s_DynFunctionParam param = MenuParam(this, id, DYNMODE_RUN);
        auto& reg = zq::host::Reg();
        if (m_mdi->activeSubWindow() && (reg.functions.Execute(id, &param) || reg.userJobUI.Execute(&param)))
            break;
        if (m_handler)
            m_handler(id);
        break;
    }
    }
    UpdateCommandStates();
}

void CMainFrame::UpdateCommandStates()
{
    for (const auto& [id, action] : m_actions) {
        bool enabled = true;
        bool checked = action->isChecked();
        switch (id) {
        case ToolbarStandard: checked = m_standard && m_standard->isVisible(); break;
        case ToolbarLanguages: checked = m_languages && m_languages->isVisible(); break;
        case StatusBar: checked = m_status && m_status->isVisible(); break;
        case SaveUserInterface:
        case WindowCascade:
        case WindowTileHorz:
        case WindowTileVert:
        case WindowArrange:
        case AppExit: break;
        default:
            if (!m_query || !m_query(id, enabled, checked))
                enabled = m_mdi->activeSubWindow() != nullptr;  // view commands want a view
            break;
        }
        action->setEnabled(enabled);
        if (action->isCheckable())
            action->setChecked(checked);
    }
}

bool CMainFrame::InitGUI(const QString& user, const QString& database)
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
        if (b.id == 0) {
            m_standard->addSeparator();
            continue;
        }
        QAction* a = m_standard->addAction(QString::fromLatin1(b.tip));
        if (images)
            a->setIcon(images->icon(b.image));
        a->setToolTip(QString::fromLatin1(b.tip));
        a->setData(b.id);
        const int id = b.id;
        connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
        m_actions.emplace(id, a);
    }

    m_languages = new QToolBar(QStringLiteral("Languages"), this);
    m_languages->setObjectName(QStringLiteral("toolbar192"));
    addToolBar(m_languages);
    for (int id : {Language1, Language2, Language3}) {
        QAction* a = m_languages->addAction(QStringLiteral(" "));
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
        m_actions.emplace(id, a);
    }
    m_languages->hide();

    setWindowTitle(QStringLiteral("%1 (User '%2' on DB '%3')").arg(QApplication::applicationName(), user, database));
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
    for (QToolBar** bar : {&m_standard, &m_languages}) {
        if (*bar) {
            removeToolBar(*bar);
            delete *bar;
            *bar = nullptr;
        }
    }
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
        if (!w->close())
            return false;
    }
    return true;
}

void CMainFrame::DestroyAllWindows()
{
    auto& windows = zq::host::views::ViewWindows();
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

QString CMainFrame::StatusText(int pane) const
{
    return m_status ? m_status->GetPaneText(pane) : QString();
}

void CMainFrame::SaveBarState()
{
    const QString gui = zq::host::Context().guiIniPath;
    if (gui.isEmpty())
        return;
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

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_close && !m_close())
        event->ignore();
    else
        event->accept();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        zq::app::TopFrames().OnActivateTopLevel(this, isActiveWindow());
}
