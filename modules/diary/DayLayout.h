// The day timetable's layout as plain functions: from a day's segments and
// the row length to rows, columns and placements, and from those and the
// client size to the boxes the day view paints, the cell rectangles, hit
// tests and the keyboard's row moves. Nothing here touches a window.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

namespace zq::diary {

// The layout's occupancy matrix bounds the day: at most this many rows
// (rows of at least 10 minutes) and columns of overlapping items.
inline constexpr int DayMaxRows = 144;
inline constexpr int DayMaxColumns = 32;
inline constexpr int DayMinSlotMinutes = 1440 / DayMaxRows;
inline constexpr int DayHeaderHeight = 35;
inline constexpr int DayTimeColumnWidth = 75;

// One segment of the day as the layout takes it: minutes after 00:00 of
// its start and end (0 .. 1439).
struct s_DaySpan {
    std::int64_t rID = 0;
    int startMinute = 0;
    int endMinute = 0;
};

struct s_DayPlacement {
    std::int64_t rID = 0;
    int column = 0;
    int firstRow = 0;
    int lastRow = 0;
    QRect box;  // inclusive pixel rectangle, empty until the boxes are computed
};

struct s_DayLayout {
    int slotMinutes = 60;
    int rows = 24;
    int columns = 2;
    std::vector<s_DayPlacement> placements;  // one per span, in span order
};

// The row length from option daymindiff: 60 for 0 or less, at least 10 (the
// matrix holds 144 rows), at most a whole day.
int DaySlotMinutes(int option);
// Rows of a day: every minute of 00:00 .. 23:59 falls into one (a length
// that does not divide the day gets a shorter last row).
int DayRows(int slotMinutes);
// The time label of a row, "%02i:%02i".
QString DayRowLabel(int slotMinutes, int row);

// Places the spans (in their order) into columns: an item takes the first
// column whose rows first .. last are free; an end time falls into the row
// that contains it. An item for which none of the 32 columns is free goes
// into the last one. At least two columns.
s_DayLayout LayoutDay(const std::vector<s_DaySpan>& spans, int slotMinutes);

// The client area (L, T, R, B) as the geometry takes it: R and B are the
// width and height for a client area at the origin.
struct s_DayClient {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Computes every placement's box for the client area.
void ComputeDayBoxes(s_DayLayout* layout, const s_DayClient& client);
// The x of column j's vertical line and the y of row i's horizontal line.
int DayColumnLineX(const s_DayLayout& layout, const s_DayClient& client, int column);
int DayRowLineY(const s_DayLayout& layout, const s_DayClient& client, int row);
// The selection rectangle of a cell (without the item box it may snap to).
QRect DayCellRect(const s_DayLayout& layout, const s_DayClient& client, int row, int column);
// The cell under a point of a client area of the given size; false outside.
bool DayCellAtPoint(const s_DayLayout& layout, QSize clientSize, QPoint point, int* row, int* column);
// The rID of the first placement whose box contains the point; 0 when none.
std::int64_t DayItemAtPoint(const s_DayLayout& layout, QPoint point);
// The item occupying a cell (the first placement in that column whose rows
// contain it); 0 when the cell is empty.
std::int64_t DayItemAtCell(const s_DayLayout& layout, int row, int column);

// The row the Up (step -1) or Down (step +1) key reaches from `row` in
// `column`: it moves until the item under the cell differs from the one at
// the start (from an empty cell one row). -1 when Up starts at row 0 and
// `rows` when Down starts at the last row: the day changes.
int DayMoveRow(const s_DayLayout& layout, int row, int column, int step);

} // namespace zq::diary
