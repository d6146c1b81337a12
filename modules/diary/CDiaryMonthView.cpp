// The month view: refresh, painting and input.
#include "modules/diary/CDiaryMonthView.h"

#include "modules/diary/DiaryCommand.h"
#include "modules/diary/DiaryNavigator.h"
#include "modules/diary/DiaryTables.h"
#include "modules/diary/DiaryViewSupport.h"

#include "ui/WindowHelpers.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

using zq::win::UINT;

namespace zq::diary {
namespace {

// For comparing with the current time, whose hour and minute would make a plain comparison fail.
bool SameDay(const CTimestamp& a, const CTimestamp& b) { return a.year == b.year && a.month == b.month && a.day == b.day; }

} // namespace

CDiaryMonthView::CDiaryMonthView(QWidget* parent)
    : CDiaryPageView(DiaryMonthView, parent)
    , m_font(DiaryFont(16))
{
    setObjectName(QStringLiteral("DiaryMonthView"));
}

void CDiaryMonthView::OnRefresh()
{
    CExtWaitCursor wait;
    m_background = DiaryBackground();
    const CTimestamp day = GridDay().IsNull() ? TimestampNow() : GridDay();
    // Kept at the start of the day, because the selected cell is found by comparing its date with
    // this value for equality.
    m_current = DayStart(day);
    m_line = 0;
    const auto dates = MonthCellDates(day);
    for (int i = 0; i < MonthCells; ++i) {
        m_cells[static_cast<std::size_t>(i)].date = dates[static_cast<std::size_t>(i)];
        // The old lines belong to the previous dates. They stay empty until the next painting
        // fills them.
        m_cells[static_cast<std::size_t>(i)].lines.clear();
    }
    // Covers every cell shown, including the days of the neighbouring months.
    m_data.Init(dates.front(), dates.back(), m_grid ? m_grid->GetCurrentFilter() : s_DiaryFilter {});
    // Makes the next Draw fetch each cell's segments from the newly loaded data.
    m_segmentsValid = false;
    update();
}

void CDiaryMonthView::OnItemsChanged()
{
    // The dates stay the same, so only the cached segments are dropped; the next painting reads
    // them again without a new Init.
    m_segmentsValid = false;
    update();
}

int CDiaryMonthView::HiddenOn(QDate day) const
{
    // Gives the number found at the last painting, since DrawCell computes it from the cell's
    // size. A day not shown gives -1.
    for (const s_MonthCell& cell : m_cells)
        if (cell.date == CTimestamp(day.year(), day.month(), day.day()))
            return cell.hidden;
    return -1;
}

int CDiaryMonthView::LinesOn(QDate day) const
{
    for (const s_MonthCell& cell : m_cells)
        if (cell.date == CTimestamp(day.year(), day.month(), day.day()))
            return static_cast<int>(cell.lines.size());
    // Tells a day outside the shown cells from a shown day without lines, which gives 0.
    return -1;
}

bool CDiaryMonthView::GetSelectedSegment(s_DiarySegment* out) const
{
    *out = s_DiarySegment {};
    for (const s_MonthCell& cell : m_cells) {
        if (!(cell.date == m_current))
            continue;
        // A click beside the lines sets -1, which selects no item until the next painting corrects
        // it.
        if (m_line < 0 || m_line >= static_cast<int>(cell.lines.size()))
            return false;
        const s_MonthEntry& entry = cell.lines[static_cast<std::size_t>(m_line)];
        // The segment is looked up by the day on which the stored entry starts, not by the date of
        // the cell.
        return m_data.GetItemSegment(entry.rID, DayStart(entry.start), out, false) != 0;
    }
    return false;
}

// ---- painting ------------------------------------------------------------------------

void CDiaryMonthView::Draw(QPainter& p)
{
    p.setFont(m_font);
    // Values that are the same for all cells are gathered once per painting and handed to
    // DrawCell.
    s_MonthPaint paint;
    paint.a = p.fontMetrics().height();
    paint.today = TimestampNow();
    paint.images = DiaryImages();
    paint.otherMonth = palette().color(QPalette::Button);
    paint.background = zq::win::toQColor(m_background);
    p.fillRect(QRect(0, 0, width(), MonthHeaderHeight), paint.otherMonth);
    p.setPen(Qt::black);
    // The week starts on Monday, and the names stay English in every locale.
    static const char* const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (int c = 0; c < MonthColumns; ++c)
        p.drawText(MonthHeaderCell(size(), c), Qt::AlignCenter | Qt::TextSingleLine, QString::fromLatin1(names[c]));
    for (int r = 0; r < MonthRows; ++r)
        for (int c = 0; c < MonthColumns; ++c)
            DrawCell(p, r, c, paint);
    // Set only after every cell has filled its segments. Later paintings, for a new selection or
    // focus, then reuse them.
    m_segmentsValid = true;
}

void CDiaryMonthView::DrawCell(QPainter& p, int row, int column, const s_MonthPaint& paint)
{
    const int a = paint.a;
    // Cells are stored row by row: row 2, column 3 is index 2 * 7 + 3 = 17.
    s_MonthCell& cell = m_cells[static_cast<std::size_t>(row * MonthColumns + column)];
    const bool inMonth = cell.date.month == m_current.month && cell.date.year == m_current.year;
    const QColor& fill = inMonth ? paint.background : paint.otherMonth;
    // Computed anew at each painting, so the cells follow the window size.
    cell.box = MonthCellBox(size(), row, column);
    p.setPen(QColor(128, 128, 128));
    p.setBrush(fill);
    p.drawRect(cell.box.adjusted(0, 0, -1, -1));
    p.setBrush(Qt::NoBrush);
    const QRect inner = cell.box.adjusted(1, 1, -1, -1);
    // The label line: the day, or the month's name on the 1st; today in red.
    const QRect label(inner.left(), inner.top(), inner.width(), a);
    const QColor labelColour = SameDay(cell.date, paint.today) ? Qt::red : Qt::black;
    p.setPen(labelColour);
    const QString dayText = cell.date.day == 1
        ? QStringLiteral("%1 1").arg(QLocale::c().standaloneMonthName(cell.date.month, QLocale::LongFormat))
        : QString::number(cell.date.day);
    p.drawText(label, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, dayText);
    std::vector<s_DiarySegment>& segments = m_segments[static_cast<std::size_t>(row * MonthColumns + column)];
    // The segments are read from the data only after a load or an item change.
    if (!m_segmentsValid) {
        segments.clear();
        m_data.GetDayItems(cell.date, &segments, true, false);
    }
    // The inner box's bottom as an exclusive edge.
    cell.hidden = MonthHiddenLines(static_cast<int>(segments.size()), inner.top(), inner.bottom() + 1, a);
    // "+3H" at the left of the label line means that three items do not fit into the cell.
    if (cell.hidden > 0)
        p.drawText(label, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("+%1H").arg(cell.hidden));
    // Rebuilt at each painting, so clicks and tips are matched against the lines as they are on
    // screen.
    cell.lines.clear();
    // The items at the end are the ones left out: of 7 segments with 3 hidden, the first 4 are
    // drawn.
    const int shown = static_cast<int>(segments.size()) - cell.hidden;
    // The first item line starts right below the label line.
    int y = inner.top() + a;
    s_DiaryItemLook look;
    for (int i = 0; i < shown; ++i, y += a) {
        const s_DiarySegment& s = segments[static_cast<std::size_t>(i)];
        const int L = inner.left();
        m_data.GetItemLook(s.rID, &look);
        const QColor colour = zq::win::toQColor(static_cast<zq::win::COLORREF>(look.color));
        // An item that starts on this day shows its image; one begun earlier has a bar in its
        // colour in the lower part of the line.
        if (s.startsToday)
            DrawDiaryImage(p, paint.images, look.image, QRect(L, y, a, a), fill);
        else
            p.fillRect(QRect(L, static_cast<int>(2 * a / 3 + y), a, static_cast<int>(a / 3 + 1)), colour);
        DrawDiaryImage(p, paint.images, look.marker, QRect(L + a, y, a, a), fill);
        const QRect text(QPoint(L + 2 * a + 1, y), QPoint(inner.right(), y + a - 1));
        p.setPen(colour);
        p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, look.text);
        if (look.done)
            p.drawLine(L, y + a / 2, inner.right(), y + a / 2);
        // The rectangle spans the full inner width, so a click or tip also works on the empty
        // space behind a short text.
        cell.lines.push_back({s.rID, s.start, QRect(QPoint(L, y), QPoint(inner.right(), y + a - 1))});
    }
    // What follows draws the selection, which only the current day's cell has.
    if (!(cell.date == m_current))
        return;
    const bool focused = hasFocus();
    p.setPen(QPen(palette().color(focused ? QPalette::Active : QPalette::Inactive, QPalette::Highlight), 2));
    p.drawRect(cell.box.adjusted(1, 1, -1, -1));
    // Brings the line back into range after items have gone or a click has set -1: with 3 lines, 5
    // becomes 2 and -1 becomes 0.
    m_line = cell.lines.empty() ? 0 : std::clamp(m_line, 0, static_cast<int>(cell.lines.size()) - 1);
    if (focused && !cell.lines.empty()) {
        const QRect line = cell.lines[static_cast<std::size_t>(m_line)].line;
        // Combining white with the pixels by exclusive or inverts the selected line, so a channel
        // value of 255 becomes 0. The normal mode must be restored for later drawing.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(line, Qt::white);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

// ---- input -------------------------------------------------------------------------------

void CDiaryMonthView::SelectDate(const CTimestamp& day, int line)
{
    // Stored first, because the move through the grid reaches OnPageCommand without a line number.
    m_line = line;
    if (!GridDay().IsNull()) {
        // The grid posts 43006 to the frame, which moves this view.
        m_grid->SetCurrentDay(DayStart(day), true);
        // The current day is left unchanged here; OnPageCommand sets it from the grid's day.
        return;
    }
    // Without a grid day nobody reports the change back, so the view moves its selection itself.
    m_current = DayStart(day);
    update();
}

void CDiaryMonthView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    int row = 0, column = 0;
    if (MonthCellAtPoint(size(), at, &row, &column)) {
        const s_MonthCell& cell = m_cells[static_cast<std::size_t>(row * MonthColumns + column)];
        // Stays -1 when the click hits the cell but none of its lines.
        int line = -1;
        for (int i = 0; i < static_cast<int>(cell.lines.size()); ++i)
            if (cell.lines[static_cast<std::size_t>(i)].line.contains(at))
                line = i;
        if (!(cell.date == m_current && line == m_line)) {
            // Another line of the same day needs no round trip through the grid, only a repaint.
            if (cell.date == m_current) {
                m_line = line;
                update();
            } else {
                SelectDate(cell.date, line);
            }
        }
    }
    CDiaryPageView::mousePressEvent(event);
}

void CDiaryMonthView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The press before the double click has already chosen the day and line.
    if (event->button() == Qt::LeftButton)
        RunDiaryCommand(CmdOpen, nullptr);
}

void CDiaryMonthView::keyPressEvent(QKeyEvent* event)
{
    // Only these three modifiers count, so Page Up and Page Down on the keypad still change the
    // month. With a modifier held, the key goes to the base class.
    const bool plain = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        RunDiaryCommand(CmdOpen, nullptr);
        return;
    case Qt::Key_Left:
        SelectDate(m_current.AddDays(-1), 0);
        return;
    case Qt::Key_Right:
        SelectDate(m_current.AddDays(1), 0);
        return;
    case Qt::Key_Up: {
        CTimestamp day = m_current;
        MonthMoveUp(&day, &m_line);
        // An unchanged day means that just the line moved, which concerns this view alone.
        // Otherwise the grid has to be told of the new day.
        if (day == m_current)
            update();
        else
            SelectDate(day, m_line);
        return;
    }
    case Qt::Key_Down: {
        // Counts the lines drawn, not the hidden ones, so the move down stays among the lines that
        // can be seen.
        int lines = 0;
        for (const s_MonthCell& cell : m_cells)
            if (cell.date == m_current)
                lines = static_cast<int>(cell.lines.size());
        CTimestamp day = m_current;
        MonthMoveDown(&day, &m_line, lines);
        if (day == m_current)
            update();
        else
            SelectDate(day, m_line);
        return;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (plain) {
            SelectDate(AddMonthsClamped(m_current, event->key() == Qt::Key_PageUp ? -1 : 1), 0);
            return;
        }
        break;
    default:
        break;
    }
    CDiaryPageView::keyPressEvent(event);
}

void CDiaryMonthView::wheelEvent(QWheelEvent* event)
{
    // Backward: the next month; forward: the previous.
    if (event->angleDelta().y() != 0)
        SelectDate(AddMonthsClamped(m_current, event->angleDelta().y() < 0 ? 1 : -1), 0);
    // Accepted for horizontal turns too, so a parent widget does not scroll.
    event->accept();
}

bool CDiaryMonthView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (const s_MonthCell& cell : m_cells)
            for (const s_MonthEntry& entry : cell.lines)
                if (entry.line.contains(help->pos())) {
                    // Passing the line's rectangle lets Qt hide the tip as soon as the mouse
                    // leaves that line.
                    QToolTip::showText(help->globalPos(), m_data.GetItemTip(entry.rID), this, entry.line, 10000);
                    return true;
                }
        QToolTip::hideText();
        return true;
    }
    return CDiaryPageView::event(event);
}

// ---- commands ------------------------------------------------------------------------------

CTimestamp CDiaryMonthView::CellTime() const
{
    // The grid's day at the current time of day.
    const CTimestamp day = GridDay();
    const CTimestamp now = TimestampNow();
    return CTimestamp(day.year, day.month, day.day, now.hour, now.minute);
}

bool CDiaryMonthView::OnPageCommand(UINT id)
{
    if (id != CmdDayChanged)
        return false;
    // Within the shown month only the selection moves.
    const CTimestamp day = GridDay();
    if (!day.IsNull() && day.year == m_current.year && day.month == m_current.month) {
        // The line is left alone, so one chosen through SelectDate survives a move within the
        // month.
        m_current = DayStart(day);
        update();
    } else {
        // Another month needs new cell dates and a new load. OnRefresh also puts the selection
        // back on the first line.
        OnRefresh();
    }
    return true;
}

} // namespace zq::diary
