// The day timetable: refresh, painting and input.
#include "modules/diary/CDiaryDayView.h"

#include "modules/diary/DiaryCommand.h"
#include "modules/diary/DiaryNavigator.h"
#include "modules/diary/DiaryTables.h"
#include "modules/diary/DiaryViewSupport.h"
#include "modules/diary/MonthLayout.h"

#include "core/CTimestamp.h"
#include "ui/WindowHelpers.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace zq::diary {
namespace {

QColor DayColour(zq::win::COLORREF c) { return zq::win::toQColor(c); }

// Turns the day's segments into the input of LayoutDay: minutes counted from midnight, so an item
// from 09:30 to 11:00 becomes 570 to 660. Seconds are dropped, and the spans keep the order in
// which GetDayItems delivers the segments.
std::vector<s_DaySpan> DaySpans(const CDiaryBase& data, const CTimestamp& day)
{
    std::vector<s_DiarySegment> segments;
    data.GetDayItems(day, &segments, true, false);
    std::vector<s_DaySpan> spans;
    spans.reserve(segments.size());
    for (const s_DiarySegment& s : segments)
        spans.push_back({s.rID, s.start.hour * 60 + s.start.minute, s.end.hour * 60 + s.end.minute});
    return spans;
}

// Compares the date fields only, because the current timestamp also carries a time of day.
bool IsToday(const CTimestamp& day)
{
    const CTimestamp now = TimestampNow();
    return now.year == day.year && now.month == day.month && now.day == day.day;
}

} // namespace

CDiaryDayView::CDiaryDayView(QWidget* parent)
    : CDiaryPageView(DiaryDayView, parent)
    , m_font(DiaryFont(16))
    , m_headerFont(DiaryFont(20))
{
    setObjectName(QStringLiteral("DiaryDayView"));
}

// Falls back to the current time when the grid has no day, so loading and painting have a date to
// work with. Code that must know whether a grid day exists tests GridDay() itself, as
// GetSelectedTime and MoveDay do.
CTimestamp CDiaryDayView::Day() const
{
    const CTimestamp day = GridDay();
    return day.IsNull() ? TimestampNow() : day;
}

void CDiaryDayView::OnRefresh()
{
    // Set before LayoutDayItems runs, which takes the slot length from the old layout and hands it
    // to the new one.
    m_layout.slotMinutes = DaySlotMinutes(DiaryOptionInt(u"daymindiff"));
    const CTimestamp day = Day();
    {
        CExtWaitCursor wait;
        // The range is this single day, so its first and last day are the same. Without a grid an
        // empty default filter applies.
        m_data.Init(day, day, m_grid ? m_grid->GetCurrentFilter() : s_DiaryFilter {});
    }
    // Remembered so that OnPageCommand can tell a repeated day message from a real change.
    m_loadedDay = day;
    m_background = DiaryBackground();
    LayoutDayItems();
}

bool CDiaryDayView::OnPageCommand(zq::win::UINT id)
{
    // The grid tells the frame its day once it is made, after this page read
    // that day at its own start: a day already loaded is not loaded again.
    if (id != CmdDayChanged || m_loadedDay.IsNull() || !(Day() == m_loadedDay))
        return false;
    update();
    return true;
}

void CDiaryDayView::LayoutDayItems()
{
    // LayoutDay returns a whole new layout, so the slot length is carried over and the pixel boxes
    // have to be computed again below.
    m_layout = LayoutDay(DaySpans(m_data, Day()), m_layout.slotMinutes);
    // The new layout may be smaller: a selection in column 2 moves to column 0 when just one
    // column is left.
    m_row = std::min(m_row, m_layout.rows - 1);
    m_column = std::min(m_column, m_layout.columns - 1);
    ComputeDayBoxes(&m_layout, Client());
    update();
}

QString CDiaryDayView::LayoutText() const
{
    QStringList parts;
    for (const s_DayPlacement& p : m_layout.placements)
        parts << QStringLiteral("%1:%2:%3-%4").arg(p.rID).arg(p.column).arg(p.firstRow).arg(p.lastRow);
    return parts.join(QLatin1Char(';'));
}

// Right and bottom are exclusive edges here, unlike the inclusive ones of a QRect, which is why
// Draw subtracts 1 when it builds the body.
s_DayClient CDiaryDayView::Client() const { return {0, 0, width(), height()}; }

CTimestamp CDiaryDayView::GetSelectedTime() const
{
    if (GridDay().IsNull())
        return CTimestamp();
    // The row counts slots from midnight: row 19 with 30-minute slots is 19 * 30 * 60000 =
    // 34200000 ms, or 09:30. The cast makes the product 64-bit.
    return DayStart(GridDay()).AddMs(static_cast<std::int64_t>(m_row) * m_layout.slotMinutes * 60000);
}

bool CDiaryDayView::GetSelectedSegment(s_DiarySegment* out) const
{
    *out = s_DiarySegment {};
    // An empty cell gives 0. The output was reset first, so it holds no leftover of an earlier
    // call when this returns false.
    const std::int64_t rID = DayItemAtCell(m_layout, m_row, m_column);
    return rID != 0 && m_data.GetItemSegment(rID, Day(), out, false) != 0;
}

// ---- painting ------------------------------------------------------------------------

void CDiaryDayView::Draw(QPainter& p)
{
    const s_DayClient c = Client();
    p.setFont(m_font);
    // Measured while the item font is set, before the header font replaces it; DrawItem sizes its
    // images and first text line with it.
    const int a = p.fontMetrics().height();
    const CTimestamp day = Day();
    // Header.
    const QRect header(c.left, c.top, c.right - c.left, DayHeaderHeight);
    p.fillRect(header, palette().color(QPalette::Button));
    p.setFont(m_headerFont);
    p.setPen(IsToday(day) ? Qt::red : Qt::black);
    // The C locale keeps the weekday in English whatever the user's language.
    const QString weekday = QLocale::c().dayName(QDate(day.year, day.month, day.day).dayOfWeek(), QLocale::LongFormat);
    p.drawText(header, Qt::AlignCenter | Qt::TextSingleLine,
               QStringLiteral("%1 (%2)").arg(FormatTimestamp(day, TS_DATE), weekday));
    // Body: background, frame, column and row lines, time labels.
    p.setFont(m_font);
    const QRect body(QPoint(c.left, c.top + DayHeaderHeight), QPoint(c.right - 1, c.bottom - 1));
    p.fillRect(body, DayColour(m_background));
    p.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so the
    // rectangle is shrunk to keep the frame inside the body.
    p.drawRect(body.adjusted(0, 0, -1, -1));
    for (int j = 0; j < m_layout.columns; ++j) {
        const int x = DayColumnLineX(m_layout, c, j);
        p.drawLine(x, c.top + DayHeaderHeight, x, c.bottom);
    }
    for (int i = 0; i < m_layout.rows; ++i) {
        const int y = DayRowLineY(m_layout, c, i);
        // The label is centred between this row's line and the next one, so it follows whatever
        // height the layout gives the row.
        const int next = DayRowLineY(m_layout, c, i + 1);
        p.drawLine(c.left, y, c.right, y);
        p.drawText(QRect(QPoint(c.left, y), QPoint(c.left + DayTimeColumnWidth, next)), Qt::AlignCenter | Qt::TextSingleLine,
                   DayRowLabel(m_layout.slotMinutes, i));
    }
    // Painted after the grid lines, since each item fills its box white and must cover them.
    for (const s_DayPlacement& placement : m_layout.placements)
        DrawItem(p, placement, a);
    // The selection: the item box under the cell's corner, else the cell.
    QRect selection = DayCellRect(m_layout, c, m_row, m_column);
    // An item over rows 18 to 20 is framed as a whole when row 19 is selected, because its box
    // contains that cell's corner. The first match wins.
    for (const s_DayPlacement& placement : m_layout.placements)
        if (placement.box.contains(selection.topLeft())) {
            selection = placement.box;
            break;
        }
    const bool focused = hasFocus();
    QPen pen(palette().color(focused ? QPalette::Active : QPalette::Inactive, QPalette::Highlight), focused ? 2 : 1);
    p.setPen(pen);
    // Without a brush the frame leaves the item under it visible.
    p.setBrush(Qt::NoBrush);
    p.drawRect(selection);
}

void CDiaryDayView::DrawItem(QPainter& p, const s_DayPlacement& placement, int a)
{
    s_DiarySegment segment;
    // An item without a segment on this day has nothing to draw.
    if (!m_data.GetItemSegment(placement.rID, Day(), &segment, false))
        return;
    const QRect box = placement.box;
    const QColor colour = DayColour(static_cast<zq::win::COLORREF>(m_data.GetItemColor(placement.rID)));
    p.fillRect(box, Qt::white);
    // Two squares of side a come first, image and marker, then the text from 2a + 1 on. The bar
    // that replaces the image fills the lower third: with a = 16 it starts 10 pixels down and is 6
    // high.
    if (segment.startsToday)
        DrawDiaryImage(p, m_data.GetItemImage(placement.rID), QRect(box.left(), box.top(), a, a), Qt::white);
    else  // begun on an earlier day: a bar in the item's colour
        p.fillRect(QRect(box.left(), static_cast<int>(2 * a / 3 + box.top()), a, static_cast<int>(a / 3 + 1)), colour);
    DrawDiaryImage(p, m_data.GetItemMarker(placement.rID), QRect(box.left() + a, box.top(), a, a), Qt::white);
    p.setPen(colour);
    p.drawText(QRect(QPoint(box.left() + 2 * a + 1, box.top()), box.bottomRight()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
               m_data.GetItemText(placement.rID));
    // A finished item is struck through at half the height of its first text line.
    if (m_data.IsItemDone(placement.rID))
        p.drawLine(box.left(), box.top() + a / 2, box.right(), box.top() + a / 2);
}

void CDiaryDayView::resizeEvent(QResizeEvent* event)
{
    // Only the pixel boxes depend on the window size; rows and columns stay as they are, so
    // nothing is loaded or laid out again.
    ComputeDayBoxes(&m_layout, Client());
    CDiaryPageView::resizeEvent(event);
    update();
}

// ---- input -------------------------------------------------------------------------------

void CDiaryDayView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    int row = 0, column = 0;
    // A click outside the cells leaves the selection alone, and a click on the selected cell
    // causes no repaint. The base class gets the press in both cases.
    if (DayCellAtPoint(m_layout, size(), event->position().toPoint(), &row, &column) && (row != m_row || column != m_column)) {
        m_row = row;
        m_column = column;
        update();
    }
    CDiaryPageView::mousePressEvent(event);
}

void CDiaryDayView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press of the double click has already selected the cell, so Open acts on the one
    // under the mouse.
    if (event->button() == Qt::LeftButton)
        Open();
}

void CDiaryDayView::Open() { RunDiaryCommand(CmdOpen, nullptr); }

void CDiaryDayView::MoveDay(int days, int row)
{
    if (GridDay().IsNull())
        return;
    // A negative row keeps the current one. The row is set before the grid changes its day, so the
    // layout of the new day can clamp it.
    if (row >= 0)
        m_row = row;
    m_grid->SetCurrentDay(GridDay().AddDays(days), true);
}

void CDiaryDayView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Open();
        return;
    case Qt::Key_PageUp:
        MoveDay(-1, -1);
        return;
    case Qt::Key_PageDown:
        MoveDay(1, -1);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Left and right stop at the outer columns; they do not change the day.
        m_column = std::clamp(m_column + (event->key() == Qt::Key_Left ? -1 : 1), 0, m_layout.columns - 1);
        update();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int to = DayMoveRow(m_layout, m_row, m_column, event->key() == Qt::Key_Up ? -1 : 1);
        // A target outside the rows leaves the day: above row 0 it goes to the last row of the
        // previous day, and with 48 rows a target of 48 goes to row 0 of the next.
        if (to < 0)
            MoveDay(-1, m_layout.rows - 1);
        else if (to >= m_layout.rows)
            MoveDay(1, 0);
        else
            m_row = to;
        update();
        return;
    }
    default:
        CDiaryPageView::keyPressEvent(event);
    }
}

void CDiaryDayView::wheelEvent(QWheelEvent* event)
{
    // Forward: the previous day; backward: the next.
    if (event->angleDelta().y() != 0)
        MoveDay(event->angleDelta().y() > 0 ? -1 : 1, -1);
    // Accepted even for a purely horizontal turn, so the event does not travel on to the parent
    // widget.
    event->accept();
}

bool CDiaryDayView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::int64_t rID = DayItemAtPoint(m_layout, help->pos());
        if (rID)
            QToolTip::showText(help->globalPos(), m_data.GetItemTip(rID), this, QRect(), 10000);
        else
            QToolTip::hideText();
        // Handled here whether or not an item was hit, so the base class shows no tip of its own.
        return true;
    }
    return CDiaryPageView::event(event);
}

} // namespace zq::diary
