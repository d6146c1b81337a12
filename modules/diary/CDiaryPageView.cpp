// What the diary's day and month pages share.
#include "modules/diary/CDiaryPageView.h"

#include "modules/diary/DiaryCommand.h"
#include "modules/diary/DiaryModule.h"
#include "modules/diary/DiaryNavigator.h"
#include "modules/diary/DiaryViewSupport.h"

#include "ui/frames/FrameIds.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QPixmap>

using zq::win::UINT;

namespace zq::diary {

// The frame's day grid supplies the day, m_data holds the items, and the derived page draws them
// and names its selection through the pure virtuals. OnInitialUpdate must find m_grid first, since
// GridDay answers a null day until then and the diary commands refuse a null day. A command passes
// from the page's own handler through refresh, diary commands and diary functions to CFrameView;
// record notices arrive in windowProc and reach the page as OnItemsChanged.
CDiaryPageView::CDiaryPageView(int viewID, QWidget* parent)
    : CFrameView(parent)
    , m_viewID(viewID)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void CDiaryPageView::OnInitialUpdate()
{
    m_grid = FindDiaryNavigator(this);
    if (!GridDay().IsNull())
        OnRefresh();
    if (s_DynServices* s = State().services; s && s->RegisterChangeWindow)
        s->RegisterChangeWindow(this);
}

CTimestamp CDiaryPageView::GridDay() const { return m_grid ? m_grid->GetCurrentDay() : CTimestamp(); }

void CDiaryPageView::paintEvent(QPaintEvent*)
{
    // Drawn off-screen and copied in one go, so nothing flickers.
    if (m_buffer.size() != size())
        m_buffer = QPixmap(size());
    // With WA_OpaquePaintEvent set Qt does not erase the widget first, so this fill must cover
    // every pixel that Draw leaves alone.
    m_buffer.fill(palette().color(QPalette::Window));
    {
        // The inner block ends this painter before the pixmap is copied to the widget.
        QPainter p(&m_buffer);
        Draw(p);
    }
    QPainter(this).drawPixmap(0, 0, m_buffer);
}

void CDiaryPageView::contextMenuEvent(QContextMenuEvent* event) { ShowDiaryFunctionMenu(this, event->globalPos()); }

void CDiaryPageView::focusInEvent(QFocusEvent* event)
{
    CFrameView::focusInEvent(event);
    update();
}

void CDiaryPageView::focusOutEvent(QFocusEvent* event)
{
    CFrameView::focusOutEvent(event);
    update();
}

int CDiaryPageView::RunDiaryCommand(UINT id, zq::win::CmdState* state)
{
    const CTimestamp day = GridDay();
    // A 0 here lets the callers offer the command to the next handler.
    if (day.IsNull() || !m_data.IsInPeriod(day))
        return 0;
    s_DiarySegment segment;
    GetSelectedSegment(&segment);
    const CTimestamp cellTime = CellTime();
    return OnDiaryCommand(&m_data, &segment, &cellTime, m_viewID, this, id, state);
}

bool CDiaryPageView::onCommand(UINT id)
{
    // The page comes first, so it can take over even the refresh commands below.
    if (OnPageCommand(id))
        return true;
    if (id == zq::frames::CmdRefresh || id == CmdFilterChanged || id == CmdDayChanged) {
        OnRefresh();
        return true;
    }
    if (RunDiaryCommand(id, nullptr))
        return true;
    return RunDiaryFunction(this, id) || CFrameView::onCommand(id);
}

bool CDiaryPageView::onCommandState(UINT id, zq::win::CmdState& state)
{
    if (id == zq::frames::CmdRefresh) {
        state.enabled = true;
        return true;
    }
    return RunDiaryCommand(id, &state) != 0 || CFrameView::onCommandState(id, state);
}

zq::win::LRESULT CDiaryPageView::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    // Negative means the message is no record notice; 1 means the items changed; any other result
    // is consumed without a redraw.
    const int changed = DiaryRecordMessage(m_data, msg, wParam, lParam);
    if (changed < 0)
        return CFrameView::windowProc(msg, wParam, lParam);
    if (changed == 1)
        OnItemsChanged();
    return 0;
}

} // namespace zq::diary
