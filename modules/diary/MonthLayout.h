// The month view's geometry and date moves as plain functions: the six
// weeks shown around a day, the cell boxes of a client size, how many of a
// cell's lines do not fit, hit tests, and the keyboard's moves between days
// and months. Nothing here touches a window.
#pragma once

#include "core/CTimestamp.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>

namespace zq::diary {

inline constexpr int MonthRows = 6;
inline constexpr int MonthColumns = 7;
inline constexpr int MonthCells = MonthRows * MonthColumns;
inline constexpr int MonthHeaderHeight = 15;

// 00:00 of the day.
CTimestamp DayStart(const CTimestamp& t);
// The Monday on or before the 1st of the day's month (a 1st on a Sunday
// goes back six days), and the 42 consecutive dates from it.
CTimestamp MonthFirstCell(const CTimestamp& day);
std::array<CTimestamp, MonthCells> MonthCellDates(const CTimestamp& day);

// The inclusive pixel box of cell (row, column) for a client area of w × h,
// and the column span of a weekday name in the header.
QRect MonthCellBox(QSize client, int row, int column);
QRect MonthHeaderCell(QSize client, int column);
// The cell a point lies in; false outside every cell box.
bool MonthCellAtPoint(QSize client, QPoint point, int* row, int* column);

// Lines of a cell that do not fit below its label line: lines - free lines
// of height `lineHeight` in the inner box from innerTop to innerBottom; 0
// when none are hidden or lineHeight is 0.
int MonthHiddenLines(int lines, int innerTop, int innerBottom, int lineHeight);

// The same day of the month `months` away, kept within that month's days
// (31 January and one month on: the last day of February).
CTimestamp AddMonthsClamped(const CTimestamp& day, int months);

// Down on line `line` of a cell with `lines` lines: the next line, or, when
// the line was the last one, the same line a week on (*day moves by 7).
// Up: the previous line, or at line 0 a week back with the line set to the
// last (100, clamped when drawn).
void MonthMoveDown(CTimestamp* day, int* line, int lines);
void MonthMoveUp(CTimestamp* day, int* line);

} // namespace zq::diary
