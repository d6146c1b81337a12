// CFrameView and the helpers that find views and ask them.
#include "ui/frames/CFrameView.h"

#include "ui/frames/FrameIds.h"

// Gives views their one-time first update and turns command messages into a close query or a
// command. The free functions search the widget tree: downwards to collect views, ask them or send
// them commands, and upwards to find the frame that holds a window. The last ones choose the
// widget that gets the keyboard when a view becomes active.
CFrameView::CFrameView(QWidget* parent)
    : QWidget(parent)
{
}

void CFrameView::InitialUpdate()
{
    if (m_updated)
        return;
    // Set before the call, so a nested call does nothing and an update that throws is not run
    // again.
    m_updated = true;
    OnInitialUpdate();
}

zq::win::LRESULT CFrameView::windowProc(zq::win::UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM)
{
    if (msg == zq::win::WM_COMMAND_ID) {
        // Only Refuse gives 0; Allow and NotHandled both give 1, so a view without an opinion does
        // not block closing.
        if (wParam == zq::frames::CmdCloseQuery)
            return QueryClose() == zq::frames::CloseAnswer::Refuse ? 0 : 1;
        return onCommand(static_cast<zq::win::UINT>(wParam)) ? 1 : 0;
    }
    return 0;
}

namespace zq::frames {

QList<CFrameView*> ViewsIn(QWidget* root)
{
    QList<CFrameView*> out;
    if (!root)
        return out;
    // The search goes on below a view it has found, so nested views follow the one that holds
    // them.
    if (auto* v = qobject_cast<CFrameView*>(root))
        out.append(v);
    for (QObject* child : root->children()) {
        if (auto* w = qobject_cast<QWidget*>(child))
            out.append(ViewsIn(w));
    }
    return out;
}

CFrameView* FirstViewIn(QWidget* root)
{
    const QList<CFrameView*> views = ViewsIn(root);
    return views.isEmpty() ? nullptr : views.first();
}

CloseAnswer AskClose(QWidget* window)
{
    CFrameView* view = FirstViewIn(window);
    return view ? view->QueryClose() : CloseAnswer::NotHandled;
}

CFrameHost* ParentFrame(const QWidget* window)
{
    for (QWidget* w = window ? window->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* frame = dynamic_cast<CFrameHost*>(w))
            return frame;
    }
    return nullptr;
}

bool RouteCmdToChildren(QWidget* root, zq::win::UINT id)
{
    bool ran = false;
    for (CFrameView* view : ViewsIn(root)) {
        // Does not stop at the first view that runs the command.
        if (view->onCommand(id)) {
            zq::win::traceCommand(id, view);
            ran = true;
        }
    }
    return ran;
}

bool IsInside(const QWidget* inner, const QWidget* outer)
{
    for (const QWidget* w = inner; w; w = w->parentWidget()) {
        if (w == outer)
            return true;
    }
    return false;
}

namespace {

bool TakesFocus(const QWidget* w, const QWidget* view)
{
    // Visibility is tested relative to the window, so this also works before the window itself is
    // shown.
    return w->isEnabled() && w->isVisibleTo(view->window()) && w->focusPolicy() != Qt::NoFocus && IsInside(w, view);
}

} // namespace

QList<QWidget*> TabStops(QWidget* view)
{
    QList<QWidget*> stops;
    QWidget* start = view->window();
    QWidget* w = start;
    do {
        // A widget with a focus proxy hands the focus on, so it is no stop of its own.
        if (TakesFocus(w, view) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            stops.append(w);
        w = w->nextInFocusChain();
    } while (w && w != start);
    return stops;
}

QWidget* FocusTarget(QWidget* view)
{
    QWidget* last = view->focusWidget();
    // The remembered widget may have been disabled or hidden since, so it is tested again.
    if (last && last != view && TakesFocus(last, view))
        return last;
    const QList<QWidget*> stops = TabStops(view);
    return stops.isEmpty() ? view : stops.first();
}

} // namespace zq::frames
