// The month view's geometry and date moves.
#include "modules/diary/MonthLayout.h"

#include <QDate>

#include <algorithm>

namespace zq::diary {
namespace {

// Lays six weeks of seven days over the client area below the header, and moves a day by weeks or
// months. Cell sizes stay fractional and are cut to whole pixels only at each edge, so rounding
// errors do not add up across the grid. The hit test asks for the same boxes that MonthCellBox
// gives for drawing, so the two cannot drift apart.
float MonthCellWidth(QSize client) { return static_cast<float>(client.width()) * (1.0f / 7.0f); }
float MonthCellHeight(QSize client) { return static_cast<float>(client.height() - MonthHeaderHeight) * (1.0f / 6.0f); }

} // namespace

CTimestamp DayStart(const CTimestamp& t) { return CTimestamp(t.year, t.month, t.day); }

CTimestamp MonthFirstCell(const CTimestamp& day)
{
    const QDate first(day.year, day.month, 1);
    // dayOfWeek: 1 Monday .. 7 Sunday.
    return CTimestamp(day.year, day.month, 1).AddDays(-(first.dayOfWeek() - 1));
}

std::array<CTimestamp, MonthCells> MonthCellDates(const CTimestamp& day)
{
    std::array<CTimestamp, MonthCells> dates;
    const CTimestamp first = MonthFirstCell(day);
    for (int i = 0; i < MonthCells; ++i)
        dates[static_cast<std::size_t>(i)] = first.AddDays(i);
    return dates;
}

QRect MonthCellBox(QSize client, int row, int column)
{
    const float cw = MonthCellWidth(client);
    const float ch = MonthCellHeight(client);
    const int left = static_cast<int>(column * cw);
    const int top = static_cast<int>(row * ch + MonthHeaderHeight);
    // The extra pixel makes neighbours share an edge: at a width of 700, column 0 covers 0 to 100
    // and column 1 begins at 100. Header cells have no such overlap.
    const int right = static_cast<int>((column + 1) * cw + 1);
    const int bottom = static_cast<int>((row + 1) * ch + MonthHeaderHeight + 1);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect MonthHeaderCell(QSize client, int column)
{
    const float cw = MonthCellWidth(client);
    const int left = static_cast<int>(column * cw);
    const int right = static_cast<int>((column + 1) * cw);
    return QRect(QPoint(left, 0), QPoint(right - 1, MonthHeaderHeight - 1));
}

bool MonthCellAtPoint(QSize client, QPoint point, int* row, int* column)
{
    // On a shared edge the first match wins, which is the upper or left cell. Points in the header
    // match nothing and leave *row and *column unchanged.
    for (int r = 0; r < MonthRows; ++r)
        for (int c = 0; c < MonthColumns; ++c)
            if (MonthCellBox(client, r, c).contains(point)) {
                *row = r;
                *column = c;
                return true;
            }
    return false;
}

int MonthHiddenLines(int lines, int innerTop, int innerBottom, int lineHeight)
{
    if (lineHeight <= 0)
        return 0;
    // One line height goes to the label first. From 20 to 100 with lines of 15, (100 - 35) / 15
    // gives 4, so 2 of 6 lines are hidden.
    const int fit = std::max(0, (innerBottom - (innerTop + lineHeight)) / lineHeight);
    return std::max(0, lines - fit);
}

CTimestamp AddMonthsClamped(const CTimestamp& day, int months)
{
    // Counts months from year 0, so year changes need no special case: January 2024 less one is
    // 24287, which is year 2023, month 12. The index must not be negative.
    const int index = day.year * 12 + (day.month - 1) + months;
    const int year = index / 12;
    const int month = index % 12 + 1;
    const int last = DaysInMonth(month, year);
    return CTimestamp(year, month, std::min<int>(day.day, last), day.hour, day.minute, day.second, day.fraction);
}

void MonthMoveDown(CTimestamp* day, int* line, int lines)
{
    // Clamping also settles the 100 left by MonthMoveUp: with 5 lines it becomes 4, and the day
    // stays.
    const int next = std::clamp(*line + 1, 0, std::max(0, lines - 1));
    if (next == *line)
        *day = day->AddDays(7);
    else
        *line = next;
}

void MonthMoveUp(CTimestamp* day, int* line)
{
    // A line still at 100 would only drop to 99 here, so it has to be clamped to the cell's lines
    // before the next move up.
    if (*line > 0) {
        --*line;
        return;
    }
    *day = day->AddDays(-7);
    *line = 100;
}

} // namespace zq::diary
