// Moving the focus between the views of a frame.
#include "host/app/ViewTabbing.h"

#include "ui/frames/CFrameView.h"

#include <QApplication>
#include <QWidget>

namespace zq::app {

namespace {

// Climbs the parents from the focus and returns the innermost view. The frame itself is not
// tested, even if it is a view; null means that no view lies between the two.
CFrameView* ViewHolding(QWidget* focus, QWidget* frame)
{
    for (QWidget* w = focus; w && w != frame; w = w->parentWidget())
        if (auto* view = qobject_cast<CFrameView*>(w))
            return view;
    return nullptr;
}

} // namespace

bool TabToNextView(QWidget* frame, bool backwards)
{
    QWidget* focus = QApplication::focusWidget();
    if (!frame || !focus || !zq::frames::IsInside(focus, frame))
        return false;
    CFrameView* current = ViewHolding(focus, frame);
    if (!current)
        return false;
    const QList<QWidget*> stops = zq::frames::TabStops(current);
    qsizetype at = -1;
    // Finds the first stop that is or contains the focus. With three stops, forward tabbing goes
    // on only from index 2 and backward only from index 0. If no stop matches, `at` stays -1 and
    // the focus may leave the view.
    for (qsizetype i = 0; i < stops.size() && at < 0; ++i)
        if (zq::frames::IsInside(focus, stops[i]))
            at = i;
    // Not at the edge of the view: the ordinary tab order moves on.
    if (at >= 0 && (backwards ? at > 0 : at < stops.size() - 1))
        return false;

    QList<CFrameView*> views;
    for (CFrameView* v : zq::frames::ViewsIn(frame)) {
        // A view that cannot take the focus is passed over.
        const bool focusable = v == current || (v->focusPolicy() & Qt::TabFocus) || !zq::frames::TabStops(v).isEmpty();
        if (v->isVisibleTo(frame->window()) && v->isEnabled() && focusable)
            views.append(v);
    }
    const qsizetype here = views.indexOf(current);
    if (views.size() < 2 || here < 0)
        return false;
    // Adding size - 1 steps back without a negative operand for the modulo: of three views,
    // backwards from 0 gives (0 + 2) % 3 = 2, and forwards from 2 gives 3 % 3 = 0.
    CFrameView* next = views[(here + (backwards ? views.size() - 1 : 1)) % views.size()];
    if (next == current)
        return false;
    if (CFrameHost* host = zq::frames::ParentFrame(next)) {
        host->SetActiveView(nullptr, false);
        host->SetActiveView(next, false);
    }
    const QList<QWidget*> nextStops = zq::frames::TabStops(next);
    QWidget* target = nextStops.isEmpty() ? next : (backwards ? nextStops.last() : nextStops.first());
    target->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

} // namespace zq::app
