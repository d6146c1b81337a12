// The menu of a view's own in a frame's menu bar: a registered view may name
// a menu of its module (s_DynView::menuID); while a view of a window shows
// such a menu, its popups ("E&xtras" ...) stand in the menu bar of the frame
// that holds the window (the main frame for a view's MDI window, the record
// window's own bar for its pages) and go when the window is no longer the
// active one. Their commands go to the window the menu was shown for.
#pragma once

#include "platform/qtlayer/CommandRouting.h"
#include "protocol/DynProtocol.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace zq::frames {

// Where the frames find the menu a registered view names (the program: the
// resources of the view's module); null when there is none.
using MenuResourceSource = std::function<const s_DynMenuResource*(const s_DynView& view)>;
void SetMenuResourceSource(MenuResourceSource source);

// The registered view whose menu a window shows: the innermost view around
// `activeView` (itself included, up to `window`) whose record names a menu,
// else the first such view inside `window`; null when no view of the window
// names one.
const s_DynView* MenuViewOf(QWidget* window, QWidget* activeView);

class CViewMenu : public QObject {
    Q_OBJECT
public:
    // Runs a command of the shown menu for the window it was shown for.
    using Run = std::function<void(QWidget* window, zq::win::UINT id)>;
    // The state of a command in that window, asked when a popup opens.
    using State = std::function<zq::win::CmdState(QWidget* window, zq::win::UINT id)>;

    CViewMenu(QMenuBar* bar, Run run, State state, QObject* parent = nullptr);
    ~CViewMenu() override;

    // Shows the menu of `window` (the popups go in before `before`, at the
    // end when it is null); removes the shown one when `window` is null or
    // names none. A window and menu already shown are left as they are.
    void Update(QWidget* window, QWidget* activeView, QAction* before);

    // The menu shown (0 when none) and the window it is shown for.
    int MenuID() const { return m_menuID; }
    QWidget* Window() const { return m_window; }

private:
    void Clear();
    void Build(const s_DynMenuResource& menu, QAction* before);
    void Refresh(QMenu* popup);
    void Trigger(const QPointer<QWidget>& window, zq::win::UINT id);

    QPointer<QMenuBar> m_bar;
    Run m_run;
    State m_state;
    QPointer<QWidget> m_window;
    int m_menuID = 0;
    QList<QPointer<QMenu>> m_popups;
};

} // namespace zq::frames
