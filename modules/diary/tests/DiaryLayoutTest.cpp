// The day timetable's layout and the month view's geometry, without windows.
#include "modules/diary/DayLayout.h"
#include "modules/diary/MonthLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace zq::diary {
namespace {

// Minutes since midnight, the unit of the day layout: M(9, 30) is 570, and the last minute of a
// day is 1439.
int M(int hour, int minute = 0) { return hour * 60 + minute; }
std::string Show(const CTimestamp& t) { return t.Format(TS_DATE).toStdString(); }

TEST(DiaryDayLayout, ItemsTakeTheFirstFreeColumn)
{
    // The three vectors run parallel to spans, one expected value per item in the same order. The
    // total is the column count of the whole layout.
    struct Case {
        const char* what;
        int slot;
        std::vector<s_DaySpan> spans;
        std::vector<int> columns, firstRows, lastRows;
        int total;
    };
    // A row is the minute divided by the row length, rounded down. In the first case item 2 runs
    // from 570 to 660, rows 9 to 11, and meets item 1 in rows 9 and 10, so it takes column 1. Item
    // 3 starts in row 12, where column 0 is free again. The total stays at 2 even for an empty day
    // or a single item.
    const Case cases[] = {
        {"overlap and a later item", 60, {{1, M(9), M(10)}, {2, M(9, 30), M(11)}, {3, M(12, 30), M(13, 30)}},
         {0, 1, 0}, {9, 9, 12}, {10, 11, 13}, 2},
        // An end time falls into the row that contains it: both hold row 10.
        {"end meets start", 60, {{1, M(9), M(10)}, {2, M(10), M(11)}}, {0, 1}, {9, 10}, {10, 11}, 2},
        {"empty day", 60, {}, {}, {}, {}, 2},
        {"reminder at 10:15", 60, {{1, M(10, 15), M(10, 15)}}, {0}, {10}, {10}, 2},
        {"three overlapping", 30, {{1, M(8), M(12)}, {2, M(9), M(10)}, {3, M(9, 30), M(11)}}, {0, 1, 2}, {16, 18, 19},
         {24, 20, 22}, 3},
        {"to the day's end", 60, {{1, M(23), 1439}}, {0}, {23}, {23}, 2},
    };
    for (const Case& c : cases) {
        const s_DayLayout layout = LayoutDay(c.spans, c.slot);
        // Checked before the loop indexes placements by span number. Placements must come back in
        // the order of the spans, which the rID comparison confirms.
        ASSERT_EQ(layout.placements.size(), c.spans.size()) << c.what;
        EXPECT_EQ(layout.columns, c.total) << c.what;
        for (std::size_t i = 0; i < c.spans.size(); ++i) {
            EXPECT_EQ(layout.placements[i].rID, c.spans[i].rID) << c.what;
            EXPECT_EQ(layout.placements[i].column, c.columns[i]) << c.what << " #" << i;
            EXPECT_EQ(layout.placements[i].firstRow, c.firstRows[i]) << c.what << " #" << i;
            EXPECT_EQ(layout.placements[i].lastRow, c.lastRows[i]) << c.what << " #" << i;
        }
    }
}

TEST(DiaryDayLayout, RowLengthsAlwaysGiveAWholeReadableDay)
{
    struct Case {
        int option, slot, rows;
        const char* lastLabel;
    };
    // Zero and negative options give hourly rows, and 5000 is held to one row of 1440 minutes.
    // With 25 minutes, 1440 / 25 is 57.6, so 58 rows are needed; the last one starts at 57 * 25 =
    // 1425, which is 23:45.
    const Case cases[] = {
        {0, 60, 24, "23:00"}, {-15, 60, 24, "23:00"}, {30, 30, 48, "23:30"}, {60, 60, 24, "23:00"},
        // Below 10 minutes the matrix would overflow: 10-minute rows.
        {5, 10, 144, "23:50"}, {1, 10, 144, "23:50"},
        // Not dividing the day: a shorter last row still holds 23:59.
        {25, 25, 58, "23:45"}, {7 * 60, 420, 4, "21:00"}, {5000, 1440, 1, "00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(DaySlotMinutes(c.option), c.slot);
        EXPECT_EQ(DayRows(DaySlotMinutes(c.option)), c.rows);
        EXPECT_EQ(DayRowLabel(c.slot, c.rows - 1).toStdString(), c.lastLabel);
        // LayoutDay gets the raw option here, not the corrected length, so it has to apply the
        // same limits itself. The item at minute 1439 must land in the last row: had 25-minute
        // rows been rounded down to 57, its row index 57 would lie outside.
        const s_DayLayout layout = LayoutDay({{1, 1439, 1439}}, c.option);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_EQ(layout.placements[0].lastRow, c.rows - 1);
    }
    EXPECT_EQ(DayRowLabel(30, 0).toStdString(), "00:00");
    EXPECT_EQ(DayRowLabel(30, 1).toStdString(), "00:30");
    EXPECT_EQ(DayRowLabel(30, 19).toStdString(), "09:30");
}

TEST(DiaryDayLayout, FortyOverlappingItemsStayInsideTheMatrix)
{
    std::vector<s_DaySpan> spans;
    // All forty items share the same rows, so each needs a column of its own. Once the columns run
    // out, the remaining items share the last one, index DayMaxColumns - 1.
    for (int i = 0; i < 40; ++i)
        spans.push_back({i + 1, M(9), M(10)});
    const s_DayLayout layout = LayoutDay(spans, 5);
    EXPECT_EQ(layout.slotMinutes, 10);
    EXPECT_EQ(layout.rows, 144);
    EXPECT_EQ(layout.columns, DayMaxColumns);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(layout.placements[static_cast<std::size_t>(i)].column, std::min(i, DayMaxColumns - 1)) << i;
    // Every box lies inside the client area.
    s_DayLayout sized = layout;
    // The boxes are written into the layout passed in, so a copy that is not const is used.
    ComputeDayBoxes(&sized, {0, 0, 2000, 3000});
    for (const s_DayPlacement& p : sized.placements)
        EXPECT_TRUE(QRect(0, 0, 2000, 3000).contains(p.box)) << p.rID;
}

TEST(DiaryDayLayout, BoxesCellsAndHitTestsAgree)
{
    s_DayLayout layout = LayoutDay({{1, M(9), M(10)}, {2, M(9, 30), M(11)}}, 60);
    const s_DayClient client {0, 0, 477, 35 + 24 * 20 + 24 + 1};
    // This has to come before the hit tests: DayItemAtPoint receives no client area and can only
    // go by the boxes stored in the layout.
    ComputeDayBoxes(&layout, client);
    const QRect first = layout.placements[0].box;
    const QRect second = layout.placements[1].box;
    EXPECT_LT(first.right(), second.left());
    EXPECT_GE(first.left(), 76);
    // Item 1 covers rows 9 and 10, so its box lies between the line of row 9 and that of row 11,
    // the first row after it.
    EXPECT_GE(first.top(), DayRowLineY(layout, client, 9));
    EXPECT_LE(first.bottom(), DayRowLineY(layout, client, 11));
    EXPECT_EQ(DayItemAtPoint(layout, first.center()), 1);
    EXPECT_EQ(DayItemAtPoint(layout, second.center()), 2);
    // A point on no item gives 0, so an item needs an rID other than 0 to be told apart from a
    // miss.
    EXPECT_EQ(DayItemAtPoint(layout, QPoint(10, 10)), 0);
    int row = -1, column = -1;
    const QSize size(client.right, client.bottom);
    // The centre of a cell's rectangle must lead back to the same cell. This ties the drawing
    // geometry to the mouse geometry, which are computed by separate functions.
    ASSERT_TRUE(DayCellAtPoint(layout, size, DayCellRect(layout, client, 10, 1).center(), &row, &column));
    EXPECT_EQ(row, 10);
    EXPECT_EQ(column, 1);
    EXPECT_FALSE(DayCellAtPoint(layout, size, QPoint(20, 200), &row, &column)) << "the time column";
    EXPECT_FALSE(DayCellAtPoint(layout, size, QPoint(200, 10), &row, &column)) << "the header";
    EXPECT_FALSE(DayCellAtPoint(layout, size, QPoint(200, size.height() + 5), &row, &column));
    // The last row reaches the bottom.
    EXPECT_GE(DayCellRect(layout, client, 23, 0).bottom(), size.height() - 3);
}

TEST(DiaryDayLayout, UpAndDownSkipTheItemUnderTheSelection)
{
    // At 60 minutes a row, item 1 fills rows 9 to 11 and item 2 row 12, both in column 0. Column 1
    // stays empty.
    const s_DayLayout layout = LayoutDay({{1, M(9), M(11)}, {2, M(12), M(12, 30)}}, 60);
    struct Case {
        const char* what;
        int row, column, step, to;
    };
    // Down from row 9 passes the rest of item 1 and gives 12; up from row 11 gives 8. In the empty
    // column the same key moves a single row, from 11 to 10. Results of 24 and -1 lie outside the
    // day and stand for the neighbouring days.
    const Case cases[] = {
        {"down out of an item", 9, 0, 1, 12},
        {"down from an empty cell", 5, 0, 1, 6},
        {"down into the next item", 11, 0, 1, 12},
        {"up out of an item", 11, 0, -1, 8},
        {"up in the other column", 11, 1, -1, 10},
        {"down on the last row: next day", 23, 0, 1, 24},
        {"up on row 0: previous day", 0, 0, -1, -1},
        {"an item to the edge stops there", 1, 1, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayMoveRow(layout, c.row, c.column, c.step), c.to) << c.what;
    // The item fills rows 0 to 3, so there is no row above it to go to. The result is 0 and not
    // -1, which keeps the selection on this day; a further step up from row 0 would leave it.
    const s_DayLayout morning = LayoutDay({{1, M(0), M(3)}}, 60);
    EXPECT_EQ(DayMoveRow(morning, 3, 0, -1), 0) << "an item reaching row 0 stops at row 0";
}

TEST(DiaryMonthLayout, SixWeeksStartOnTheMondayOnOrBeforeTheFirst)
{
    struct Case {
        CTimestamp day;
        const char* first;
        const char* last;
    };
    // The first and last of the 42 cells lie 41 days apart. For October 2023 the 1st is a Sunday,
    // so the grid starts six days earlier on 25 September and ends on 5 November. The last case
    // carries a time of day, which must not reach the cells.
    const Case cases[] = {
        {CTimestamp(2024, 1, 15), "01.01.2024", "11.02.2024"},   // the 1st is a Monday
        {CTimestamp(2023, 10, 31), "25.09.2023", "05.11.2023"},  // the 1st is a Sunday: six days back
        {CTimestamp(2024, 2, 29), "29.01.2024", "10.03.2024"},   // a Thursday
        {CTimestamp(2025, 6, 1, 13, 45), "26.05.2025", "06.07.2025"},
    };
    for (const Case& c : cases) {
        const auto dates = MonthCellDates(c.day);
        EXPECT_EQ(Show(dates.front()), c.first);
        EXPECT_EQ(Show(dates.back()), c.last);
        EXPECT_EQ(dates.front().hour, 0);
        EXPECT_EQ(QDate(dates.front().year, dates.front().month, dates.front().day).dayOfWeek(), 1);
    }
}

TEST(DiaryMonthLayout, MonthsMoveKeepingTheDayWithinTheMonth)
{
    struct Case {
        CTimestamp day;
        int months;
        const char* to;
    };
    // A day the target month lacks becomes its last day: 31 January gives 29 February in 2024 and
    // 28 February in 2023. December and January also carry the year over.
    const Case cases[] = {
        {CTimestamp(2024, 1, 31), 1, "29.02.2024"}, {CTimestamp(2023, 1, 31), 1, "28.02.2023"},
        {CTimestamp(2024, 12, 15), 1, "15.01.2025"}, {CTimestamp(2025, 1, 15), -1, "15.12.2024"},
        {CTimestamp(2024, 3, 31), -1, "29.02.2024"}, {CTimestamp(2024, 5, 31), 1, "30.06.2024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(AddMonthsClamped(c.day, c.months)), c.to) << Show(c.day) << " " << c.months;
}

TEST(DiaryMonthLayout, LinesAndWeeksMoveWithTheKeys)
{
    CTimestamp day(2024, 3, 12);
    int line = 0;
    // With three lines, moving down raises the index until it is 2. The next move goes a week
    // ahead, from the 12th to the 19th, and leaves the index alone.
    MonthMoveDown(&day, &line, 3);
    EXPECT_EQ(line, 1);
    MonthMoveDown(&day, &line, 3);
    EXPECT_EQ(line, 2);
    MonthMoveDown(&day, &line, 3);
    EXPECT_EQ(line, 2) << "the last line keeps its index";
    EXPECT_EQ(Show(day), "19.03.2024");
    int empty = 0;
    // A day without lines has nothing to step through, so the move goes straight to the next week.
    MonthMoveDown(&day, &empty, 0);
    EXPECT_EQ(Show(day), "26.03.2024");
    MonthMoveUp(&day, &line);
    EXPECT_EQ(line, 1);
    line = 0;
    MonthMoveUp(&day, &line);
    EXPECT_EQ(Show(day), "19.03.2024");
    EXPECT_EQ(line, 100);
}

TEST(DiaryMonthLayout, CellsTileTheClientAreaAndCountHiddenLines)
{
    // The size divides evenly: 700 / 7 gives columns of 100, and 615 less the band of 15 leaves
    // six rows of 100. The point (350, 320) is then in column 3 and, with 305 / 100, in row 3.
    const QSize client(700, 615);
    // A QRect built from two points includes both corners, so neighbouring cells share their
    // border at 100 and 115. The header cell below ends at 199 instead.
    EXPECT_EQ(MonthCellBox(client, 0, 0), QRect(QPoint(0, 15), QPoint(100, 115)));
    EXPECT_EQ(MonthCellBox(client, 5, 6).bottomRight(), QPoint(700, 615));
    int row = -1, column = -1;
    ASSERT_TRUE(MonthCellAtPoint(client, QPoint(350, 320), &row, &column));
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 3);
    EXPECT_FALSE(MonthCellAtPoint(client, QPoint(350, 5), &row, &column)) << "the weekday band";
    EXPECT_EQ(MonthHeaderCell(client, 1), QRect(QPoint(100, 0), QPoint(199, 14)));
    struct Case {
        int lines, top, bottom, a, hidden;
    };
    // Five lines fit between 0 and 100 in these cases, so six lines hide one and nine hide four.
    // When not even one line fits, both of two are hidden. The last case must give 0.
    const Case cases[] = {
        {3, 0, 100, 16, 0}, {5, 0, 100, 16, 0}, {6, 0, 100, 16, 1}, {9, 0, 100, 16, 4},
        {2, 0, 10, 16, 2}, {4, 0, 100, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonthHiddenLines(c.lines, c.top, c.bottom, c.a), c.hidden) << c.lines << "/" << c.a;
}

} // namespace
} // namespace zq::diary
