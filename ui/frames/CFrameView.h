// CFrameView: the base of every view shown in a frame (pages of folder
// frames, split-frame views, tool views): it takes commands, answers the
// system's messages and the close query. CFrameHost: what a frame offers its
// views (the active view). Helpers to find views and ask them.
#pragma once

#include "platform/qtlayer/CommandRouting.h"
#include "platform/qtlayer/WindowMessages.h"

#include <QWidget>

namespace zq::frames {

// The answer to the close query: a form with unsaved changes refuses; a view
// that does not care does not handle it.
enum class CloseAnswer { Allow, Refuse, NotHandled };

} // namespace zq::frames

class CFrameView : public QWidget, public zq::win::CmdTarget, public zq::win::MsgTarget {
    Q_OBJECT
public:
    explicit CFrameView(QWidget* parent = nullptr);

    // Asked before the window or page that holds the view goes away.
    virtual zq::frames::CloseAnswer QueryClose() { return zq::frames::CloseAnswer::NotHandled; }
    // Runs OnInitialUpdate the first time only.
    void InitialUpdate();

protected:
    // Once the view is in its frame.
    virtual void OnInitialUpdate() {}

public:
    zq::win::LRESULT windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam) override;

private:
    bool m_updated = false;
};

class CFrameHost {
public:
    virtual ~CFrameHost() = default;
    virtual void SetActiveView(CFrameView* view, bool notify = true) = 0;
    virtual CFrameView* GetActiveView() const = 0;
};

namespace zq::frames {

// The answer of the view (or the first view inside the window); NotHandled
// when there is none.
CloseAnswer AskClose(QWidget* window);
// Every view in `root` (itself included) in depth-first order.
QList<CFrameView*> ViewsIn(QWidget* root);
// The window itself when it is a view, else its first view depth-first.
CFrameView* FirstViewIn(QWidget* root);
// The nearest frame above the window (the window itself excluded).
CFrameHost* ParentFrame(const QWidget* window);
// Offers the command to every view in `root`; true when one ran it.
bool RouteCmdToChildren(QWidget* root, zq::win::UINT id);
// True when `inner` is `outer` or lies inside it.
bool IsInside(const QWidget* inner, const QWidget* outer);
// The tab stops inside `view` (enabled, shown, taking the focus by Tab) in
// its window's tab order.
QList<QWidget*> TabStops(QWidget* view);
// Where the keyboard goes when `view` becomes the active view: the field
// it had the focus in last (or gave it when it was made), else its first
// tab stop, else the view itself.
QWidget* FocusTarget(QWidget* view);

} // namespace zq::frames
