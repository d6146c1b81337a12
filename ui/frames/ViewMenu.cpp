// The menus of views in the menu bars of their frames.
#include "ui/frames/ViewMenu.h"

#include "ui/frames/CFrameView.h"
#include "ui/frames/FrameServices.h"

#include "core/CAppLog.h"
#include "protocol/DynMessageTables.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using zq::win::UINT;

namespace zq::frames {

namespace {

MenuResourceSource& Source()
{
    static MenuResourceSource source;
    return source;
}

const s_DynView* ViewWithMenu(int viewID)
{
    if (viewID == 0)
        return nullptr;
    const s_DynView* view = FindViewInfo(viewID);
    return view && view->menuID != 0 ? view : nullptr;
}

} // namespace

void SetMenuResourceSource(MenuResourceSource source) { Source() = std::move(source); }

const s_DynView* MenuViewOf(QWidget* window, QWidget* activeView)
{
    s_DynServices* services = Services();
    if (!window || !services || !services->GetViewID)
        return nullptr;
    // Up from the active view: every view ID met on the way, innermost first.
    int last = 0;
    for (QWidget* w = activeView; w && IsInside(w, window); w = w->parentWidget()) {
        const int id = services->GetViewID(w);
        if (id == last)
            continue;
        last = id;
        if (const s_DynView* view = ViewWithMenu(id))
            return view;
    }
    // A window of several panes keeps its menu while a pane without one is active.
    for (CFrameView* view : ViewsIn(window))
        if (const s_DynView* found = ViewWithMenu(services->GetViewID(view)))
            return found;
    return nullptr;
}

CViewMenu::CViewMenu(QMenuBar* bar, Run run, State state, QObject* parent)
    : QObject(parent)
    , m_bar(bar)
    , m_run(std::move(run))
    , m_state(std::move(state))
{
}

CViewMenu::~CViewMenu() { Clear(); }

void CViewMenu::Update(QWidget* window, QWidget* activeView, QAction* before)
{
    const s_DynView* view = window ? MenuViewOf(window, activeView) : nullptr;
    const int menuID = view ? view->menuID : 0;
    if (window == m_window && menuID == m_menuID)
        return;
    Clear();
    if (menuID == 0)
        return;
    m_window = window;
    m_menuID = menuID;
    // A menu the view names but no module has is logged where it is looked
    // up; the window then shows none (and it is not looked up again while it
    // stays active).
    if (const s_DynMenuResource* menu = Source() ? Source()(*view) : nullptr)
        Build(*menu, before);
}

void CViewMenu::Clear()
{
    for (const QPointer<QMenu>& popup : m_popups) {
        if (!popup)
            continue;  // gone with the menu bar
        if (m_bar)
            m_bar->removeAction(popup->menuAction());
        popup->deleteLater();
    }
    m_popups.clear();
    m_window = nullptr;
    m_menuID = 0;
}

void CViewMenu::Build(const s_DynMenuResource& menu, QAction* before)
{
    if (!m_bar)
        return;
    const QPointer<QWidget> window = m_window;
    const bool shown = window && window->isVisible();
    for (const s_DynMenuPopup* p = menu.popups; p && p->text; ++p) {
        auto* popup = new QMenu(zq::dyn::Text(p->text), m_bar);
        popup->setObjectName(QStringLiteral("viewMenu%1").arg(menu.menuID));
        for (const s_DynMenuItem* item = p->items; item && item->text; ++item) {
            if (item->commandID == 0) {
                popup->addSeparator();
                continue;
            }
            QAction* action = popup->addAction(zq::dyn::Text(item->text));
            const auto id = static_cast<UINT>(item->commandID);
            zq::win::setCommandId(action, id);
            action->setObjectName(QStringLiteral("cmd%1").arg(id));
            connect(action, &QAction::triggered, this, [this, window, shown, id] {
                // A window that was shown and is no longer has been closed.
                Trigger(window && (!shown || window->isVisible()) ? window : QPointer<QWidget>(), id);
            });
        }
        connect(popup, &QMenu::aboutToShow, this, [this, popup] { Refresh(popup); });
        m_bar->insertMenu(before, popup);
        m_popups.append(popup);
    }
}

void CViewMenu::Refresh(QMenu* popup)
{
    for (QAction* action : popup->actions()) {
        const UINT id = zq::win::commandId(action);
        if (id == 0)
            continue;
        const zq::win::CmdState state = m_window && m_state ? m_state(m_window, id) : zq::win::CmdState {false, false};
        action->setEnabled(state.enabled);
        if (state.checked && !action->isCheckable())
            action->setCheckable(true);
        if (action->isCheckable())
            action->setChecked(state.checked);
    }
}

void CViewMenu::Trigger(const QPointer<QWidget>& window, UINT id)
{
    // The menu may outlive its window for a moment (a menu left open while a
    // record change closed the window): the command then goes nowhere and
    // never to another window.
    if (!window) {
        zq::RootLog().LogSource(QStringLiteral("CViewMenu::Trigger"), LogLevel::Warning,
                                u"Command %i: the window of its menu is closed", static_cast<int>(id));
        return;
    }
    if (m_run)
        m_run(window, id);
}

} // namespace zq::frames
