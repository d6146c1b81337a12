// The day timetable's layout: rows, columns, placements, boxes, cells.
#include "modules/diary/DayLayout.h"

#include <algorithm>
#include <array>

namespace zq::diary {
namespace {

// The single-precision row height and column width of the item area.
float DayRowHeight(const s_DayLayout& layout, const s_DayClient& c)
{
    // Leaves out one pixel per row for its line, so rows lie height + 1 apart. For a client (0, 0,
    // 679, 636) with 24 rows: (637 - 24 - 35 - 2) / 24 = 24, a pitch of 25.
    return static_cast<float>((c.bottom + 1) - layout.rows - (c.top + DayHeaderHeight) - 2) / layout.rows;
}

float DayColumnWidth(const s_DayLayout& layout, const s_DayClient& c)
{
    // The same client with 2 columns gives (679 - 2 - 0 - 77) / 2 = 300, a pitch of 301.
    return static_cast<float>(c.right - layout.columns - c.left - 77) / layout.columns;
}

int DayRowOfMinute(int minute, int slotMinutes, int rows)
{
    // The clamp keeps the matrix index valid for minutes outside the day, such as a negative
    // start.
    return std::clamp(minute / slotMinutes, 0, rows - 1);
}

} // namespace

int DaySlotMinutes(int option)
{
    if (option <= 0)
        return 60;
    // An option of 5 becomes 10 and 2000 becomes 1440. A value already in range comes back
    // unchanged, so callers may pass a normalized length again.
    return std::clamp(option, DayMinSlotMinutes, 1440);
}

int DayRows(int slotMinutes)
{
    const int slot = DaySlotMinutes(slotMinutes);
    // Rounds up: with 50 minutes, 1489 / 50 gives 29 rows, the last covering only the 40 minutes
    // from 23:20.
    return (1440 + slot - 1) / slot;
}

QString DayRowLabel(int slotMinutes, int row)
{
    const int minutes = row * DaySlotMinutes(slotMinutes);
    return QString::asprintf("%02i:%02i", minutes / 60, minutes % 60);
}

// With 60 minute rows, 09:00-10:30 takes rows 9 to 10 in column 0. 10:00-11:00 takes rows 10 to 11
// and moves to column 1, as row 10 is occupied. 11:30-12:00 finds rows 11 to 12 free in column 0
// again. The order of the spans therefore decides the columns, and a span needs a nonzero rID,
// because 0 marks a free cell.
s_DayLayout LayoutDay(const std::vector<s_DaySpan>& spans, int slotMinutes)
{
    s_DayLayout layout;
    layout.slotMinutes = DaySlotMinutes(slotMinutes);
    layout.rows = DayRows(layout.slotMinutes);
    layout.columns = 2;
    layout.placements.reserve(spans.size());
    // Whose item occupies each cell (0: free); rows never exceed 144.
    std::vector<std::array<std::int64_t, DayMaxColumns>> matrix(static_cast<std::size_t>(layout.rows));
    for (auto& row : matrix)
        row.fill(0);
    // Cells taken per row: a row with all columns taken leaves no column to search.
    std::vector<int> taken(static_cast<std::size_t>(layout.rows), 0);
    for (const s_DaySpan& span : spans) {
        s_DayPlacement p;
        p.rID = span.rID;
        p.firstRow = DayRowOfMinute(span.startMinute, layout.slotMinutes, layout.rows);
        p.lastRow = DayRowOfMinute(span.endMinute, layout.slotMinutes, layout.rows);
        if (p.lastRow >= p.firstRow) {
            // Past the 32nd column every further overlapping item shares the last.
            p.column = DayMaxColumns - 1;
            bool full = false;
            // One row with all columns taken rules out every column, so the search is skipped and
            // the last column stays.
            for (int r = p.firstRow; r <= p.lastRow && !full; ++r)
                full = taken[static_cast<std::size_t>(r)] == DayMaxColumns;
            for (int j = 0; j < DayMaxColumns && !full; ++j) {
                bool free = true;
                for (int r = p.firstRow; r <= p.lastRow && free; ++r)
                    free = matrix[static_cast<std::size_t>(r)][static_cast<std::size_t>(j)] == 0;
                if (free) {
                    p.column = j;
                    break;
                }
            }
            for (int r = p.firstRow; r <= p.lastRow; ++r) {
                std::int64_t& cell = matrix[static_cast<std::size_t>(r)][static_cast<std::size_t>(p.column)];
                // Counts a cell only when it is first taken; items sharing the last column would
                // otherwise push the count past DayMaxColumns and the test for a full row would
                // miss it.
                if (cell == 0)
                    ++taken[static_cast<std::size_t>(r)];
                cell = span.rID;
            }
        } else {
            // A span ending in an earlier row than it starts occupies no cell and DayItemAtCell
            // cannot find it, but it still gets a placement so that the placements match the spans
            // one to one.
            p.column = 0;
        }
        layout.columns = std::max(layout.columns, p.column + 1);
        layout.placements.push_back(p);
    }
    return layout;
}

// Call it again whenever the client size or the layout changes; until then the boxes are empty and
// DayItemAtPoint finds nothing.
void ComputeDayBoxes(s_DayLayout* layout, const s_DayClient& client)
{
    const float rh = DayRowHeight(*layout, client);
    const float cw = DayColumnWidth(*layout, client);
    for (s_DayPlacement& p : layout->placements) {
        const int left = static_cast<int>(p.column * cw + p.column + 76);
        const int top = static_cast<int>(p.firstRow * rh + p.firstRow + DayHeaderHeight);
        const int right = static_cast<int>((p.column + 1) * cw + p.column + 76 + 2);
        // In the 679 by 636 example, row 0 gives top 35 and bottom 61, so the box covers y 36 to
        // 59, between the lines at 35 and 60.
        int bottom = static_cast<int>((p.lastRow + 1) * rh + p.lastRow + 36 + 1);
        // The last row gains a pixel, because rows + 1 lines are not all inside the client: here
        // its box ends at 635, the last visible pixel.
        if (p.lastRow == layout->rows - 1)
            ++bottom;
        // (left, top, right, bottom) is an exclusive rectangle, shrunk by 1 on every side.
        p.box = QRect(QPoint(left + 1, top + 1), QPoint(right - 2, bottom - 2));
    }
}

int DayColumnLineX(const s_DayLayout& layout, const s_DayClient& client, int column)
{
    return static_cast<int>(column * DayColumnWidth(layout, client) + column + 76);
}

int DayRowLineY(const s_DayLayout& layout, const s_DayClient& client, int row)
{
    return static_cast<int>(row * DayRowHeight(layout, client) + row + DayHeaderHeight);
}

QRect DayCellRect(const s_DayLayout& layout, const s_DayClient& c, int row, int column)
{
    // Works out to the same height as DayRowHeight, so a cell matches the box of an item that
    // fills just that cell.
    const float rh = static_cast<float>(c.bottom - layout.rows - c.top - 36) / layout.rows;
    const float cw = DayColumnWidth(layout, c);
    const int left = static_cast<int>((column + 77) + column * cw);
    const int right = static_cast<int>((column + 77) + (column + 1) * cw);
    const int top = static_cast<int>(row * rh + row + 36);
    int bottom = static_cast<int>((row + 1) * rh + row + 36);
    if (row == layout.rows - 1)
        ++bottom;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

bool DayCellAtPoint(const s_DayLayout& layout, QSize size, QPoint point, int* row, int* column)
{
    const float rowPitch = static_cast<float>(size.height() - DayHeaderHeight) / layout.rows;
    const float columnPitch = static_cast<float>(size.width() - DayTimeColumnWidth) / layout.columns;
    // Sizes too small for header or time column are refused before the divisions below; on false,
    // row and column stay untouched.
    if (rowPitch <= 0 || columnPitch <= 0 || point.y() < DayHeaderHeight || point.x() < DayTimeColumnWidth)
        return false;
    const int r = static_cast<int>((point.y() - DayHeaderHeight) / rowPitch);
    const int c = static_cast<int>((point.x() - DayTimeColumnWidth) / columnPitch);
    if (r < 0 || r >= layout.rows || c < 0 || c >= layout.columns)
        return false;
    *row = r;
    *column = c;
    return true;
}

std::int64_t DayItemAtPoint(const s_DayLayout& layout, QPoint point)
{
    for (const s_DayPlacement& p : layout.placements)
        if (p.box.contains(point))
            return p.rID;
    return 0;
}

std::int64_t DayItemAtCell(const s_DayLayout& layout, int row, int column)
{
    for (const s_DayPlacement& p : layout.placements)
        if (p.column == column && p.firstRow <= row && row <= p.lastRow)
            return p.rID;
    return 0;
}

int DayMoveRow(const s_DayLayout& layout, int row, int column, int step)
{
    const int edge = step < 0 ? 0 : layout.rows - 1;
    // Leaving the day is reported only from the edge row itself, so a move that reaches the edge
    // stops there first.
    if (row == edge)
        return step < 0 ? -1 : layout.rows;
    const std::int64_t start = DayItemAtCell(layout, row, column);
    int r = row + step;
    // With an item in rows 9 to 11, Down from row 9 lands on 12. An item reaching the last row
    // stops the move at that row. The step must be 1 or -1, or r could jump past the edge.
    if (start != 0)
        while (r != edge && DayItemAtCell(layout, r, column) == start)
            r += step;
    return r;
}

} // namespace zq::diary
