// The current row and its veto, presses on row numbers that start a drag,
// the wheel, tooltips, search and the selection of records.
#include "ui/grid/tests/GridTestSupport.h"

#include "platform/qtlayer/Fonts.h"
#include "ui/grid/CGridTip.h"
#include "ui/grid/GridSelection.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

using namespace zq::grid;
using zq::test::GridOwner;
using zq::test::columnTable;
using zq::test::gridColumn;

namespace {

// A shown grid with three columns: text, check and text. Row r has key 1000 + r and rID 5000 + r,
// so an expected number tells which row it came from. Only the first column is filled; tests set
// the ticks and notes they need. Methods that take data positions count from 0, while those of the
// control count the header line and the row-number column too, so data cell (1, 2) is control cell
// (2, 3).
struct RowsFixture {
    explicit RowsFixture(int rows = 10)
    {
        cols = columnTable({gridColumn("Name", GD_TEXT), gridColumn("Mark", GD_CHECK, 600), gridColumn("Note", GD_TEXT)});
        // Set before Init is given the table. The two numbers differ so that columnReference in a
        // selection tells which column an item was taken from.
        cols[1].reference = 104;
        cols[2].reference = 35;
        owner.grid->Init(cols.data(), true, 700, true);
        owner.grid->SetRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            owner.grid->Data().GetRow(r).key = 1000 + r;
            owner.grid->Data().GetRow(r).rID = 5000 + r;
            owner.grid->SetCell(r, 0, QStringLiteral("row %1").arg(r));
        }
        owner.show();
        // The tests compute mouse points from cell rectangles, which need a finished layout.
        EXPECT_TRUE(zq::test::WaitForLayout(&owner));
        // Drops whatever the fill and the show reported, so a test counts only its own changes.
        owner.rowChanges.clear();
    }

    // A mouse event on the row-number column, at a point in its viewport.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        // The row numbers are drawn by the vertical header, whose viewport takes their mouse
        // events. sendEvent delivers during the call, so the results can be checked right after
        // it.
        QWidget* w = owner.grid->verticalHeader()->viewport();
        // Qt gives the buttons held after the event: none once released, but the left one during a
        // press or a drag. A move names no button of its own.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent ev(type, QPointF(at), w->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &ev);
    }
    QPoint rowNumberPoint(int dataRow) const
    {
        // CellRect answers in the grid's coordinates; the header's position is taken off to get a
        // point in its viewport.
        const QRect r = owner.grid->CellRect(dataRow + 1, 0);
        return r.center() - owner.grid->verticalHeader()->pos();
    }

    GridOwner owner;
    std::vector<s_GridColumn> cols;
};

} // namespace

TEST(GridRows, RowChangeIsToldBeforeAndAfterAndMayBeVetoed)
{
    RowsFixture fx;
    ASSERT_EQ(fx.owner.grid->GetCurRow(), 0);
    EXPECT_EQ(fx.owner.grid->SetCurRow(3), 1);
    // Phase 0 asks before the change and has both rows. Phase 1 tells after it, when the old row
    // is already the new one, so an owner that needs the row left behind must note it in phase 0.
    ASSERT_EQ(fx.owner.rowChanges.size(), 2u);
    EXPECT_EQ(fx.owner.rowChanges[0].phase, 0);
    EXPECT_EQ(fx.owner.rowChanges[0].oldRow, 0);
    EXPECT_EQ(fx.owner.rowChanges[0].newRow, 3);
    EXPECT_EQ(fx.owner.rowChanges[1].phase, 1);
    EXPECT_EQ(fx.owner.rowChanges[1].oldRow, 3);
    EXPECT_EQ(fx.owner.rowChanges[1].newRow, 3);
    EXPECT_EQ(fx.owner.grid->Row(), 4);

    fx.owner.rowChanges.clear();
    fx.owner.vetoRowChange = 1;
    EXPECT_EQ(fx.owner.grid->SetCurRow(5), 0);
    EXPECT_EQ(fx.owner.rowChanges.size(), 1u) << "no phase 1 after a veto";
    EXPECT_EQ(fx.owner.grid->GetCurRow(), 3);

    // A click on a cell of another row: the control shows it, the grid keeps the old row.
    const QRect cell = fx.owner.grid->CellRect(7, 1);
    // Control row 7 is data row 6. Under the veto Row() and GetCurRow() part here, so Row() - 1
    // can't stand in for the current row.
    QTest::mousePress(fx.owner.grid->viewport(), Qt::LeftButton, {}, cell.center() - fx.owner.grid->viewport()->pos());
    EXPECT_EQ(fx.owner.grid->GetCurRow(), 3);
    EXPECT_EQ(fx.owner.grid->Row(), 7);
    // Ends the press, so the calls below don't run with the button held.
    QTest::mouseRelease(fx.owner.grid->viewport(), Qt::LeftButton, {}, cell.center() - fx.owner.grid->viewport()->pos());

    EXPECT_EQ(fx.owner.grid->SetCurRow(3), 1) << "already current";
    // The grid has 10 rows: an index out of range is refused with 0, as a veto is.
    EXPECT_EQ(fx.owner.grid->SetCurRow(99), 0);
}

TEST(GridRows, SetCurRowFailsWhileSeveralRowsAreSelected)
{
    RowsFixture fx;
    // Stretches the selection from the control's current row 1 down to row 4. Setting it back to
    // Row() leaves one row selected, and the current row can be moved again.
    fx.owner.grid->SetRowSel(4);
    EXPECT_EQ(fx.owner.grid->SetCurRow(2), 0);
    fx.owner.grid->SetRowSel(fx.owner.grid->Row());
    EXPECT_EQ(fx.owner.grid->SetCurRow(2), 1);
}

namespace {

// The selection a command takes, with the current row's cell in the Mark column.
std::vector<s_GridSelItem> SelectedWithMarks(CExtGrid& grid)
{
    std::vector<s_GridSelItem> items;
    int current = -2;
    // The last argument is the column to look at: if the current row is ticked there, every ticked
    // row is taken, otherwise the current row alone.
    GetGridSelection(grid, items, current, 0, 1);
    return items;
}

} // namespace

// The empty last line shows no row: reached by a click (left or right) on
// it or in the room below it, or by the keys, it leaves no row current,
// told to the owner as a change of rows, and a command takes nothing,
// ticked rows or not; a row clicked again is current.
TEST(GridRows, TheEmptyLastLineLeavesNoRowCurrent)
{
    struct Case {
        const char* how;
        std::function<void(RowsFixture&)> reach;
    };
    // Takes a control row, one more than the data row, and clicks in the first text column, so
    // that no tick is switched by the click itself.
    const auto click = [](RowsFixture& fx, int controlRow, Qt::MouseButton button) {
        QWidget* viewport = fx.owner.grid->viewport();
        const QPoint at = fx.owner.grid->CellRect(controlRow, 1).center() - viewport->pos();
        QTest::mouseClick(viewport, button, {}, at);
    };
    // Near the bottom of the list's body, well below its last line, under
    // the first column or beside the columns.
    const auto clickBelow = [](RowsFixture& fx, Qt::MouseButton button, bool besideColumns) {
        CExtGrid& grid = *fx.owner.grid;
        QWidget* viewport = grid.viewport();
        const int x = besideColumns ? viewport->width() - 4 : grid.CellRect(0, 1).center().x() - viewport->pos().x();
        const QPoint at(x, viewport->height() - 4);
        int row = 0, column = 0;
        // Makes sure the point really is in the free room. A failed ASSERT leaves only this
        // lambda, so the checks of the case would still run.
        grid.HitTest(at + viewport->pos(), row, column);
        ASSERT_EQ(row, -1) << "the list has room below its rows";
        ASSERT_EQ(column, besideColumns ? -1 : 1);
        QTest::mouseClick(viewport, button, {}, at);
    };
    const Case cases[] = {
        {"a left click", [&](RowsFixture& fx) { click(fx, fx.owner.grid->Rows() - 1, Qt::LeftButton); }},
        {"a right click", [&](RowsFixture& fx) { click(fx, fx.owner.grid->Rows() - 1, Qt::RightButton); }},
        {"a left click below the rows", [&](RowsFixture& fx) { clickBelow(fx, Qt::LeftButton, false); }},
        {"a right click below the rows", [&](RowsFixture& fx) { clickBelow(fx, Qt::RightButton, false); }},
        {"a left click below the rows and beside the columns", [&](RowsFixture& fx) { clickBelow(fx, Qt::LeftButton, true); }},
        {"Down on the last row", [](RowsFixture& fx) { QTest::keyClick(fx.owner.grid, Qt::Key_Down); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        RowsFixture fx(4);
        const int on = 1;
        // Rows 0 and 3 are ticked, and row 3 is made current below. The selection holds two rows
        // before the step, so an empty one afterwards is due to the step.
        fx.owner.grid->SetCell(0, 1, &on);
        fx.owner.grid->SetCell(3, 1, &on);
        // The case with the Down key needs the focus, and it also needs the last row to be
        // current, which the click gives.
        fx.owner.grid->setFocus();
        click(fx, 4, Qt::LeftButton);
        ASSERT_EQ(fx.owner.grid->GetCurRow(), 3);
        ASSERT_EQ(SelectedWithMarks(*fx.owner.grid).size(), 2u) << "the ticked rows, the current one ticked";
        fx.owner.rowChanges.clear();

        c.reach(fx);
        EXPECT_EQ(fx.owner.grid->GetCurRow(), -1);
        EXPECT_EQ(fx.owner.grid->Row(), fx.owner.grid->Rows() - 1) << "the control shows the empty line";
        EXPECT_TRUE(SelectedWithMarks(*fx.owner.grid).empty());
        std::vector<s_GridSelItem> items;
        int current = -2;
        // Asked for the text column, where nothing is ticked and the current row alone would be
        // taken. Without a current row there is nothing to fall back on.
        GetGridSelection(*fx.owner.grid, items, current, 0, 0);
        EXPECT_TRUE(items.empty()) << "nor the row current before";
        EXPECT_EQ(fx.owner.grid->GetCurRowKey(), -1);
        // One pair of reports for the whole click, press and release together.
        ASSERT_EQ(fx.owner.rowChanges.size(), 2u);
        EXPECT_EQ(fx.owner.rowChanges[0].phase, 0);
        EXPECT_EQ(fx.owner.rowChanges[0].oldRow, 3);
        EXPECT_EQ(fx.owner.rowChanges[0].newRow, -1);
        EXPECT_EQ(fx.owner.rowChanges[1].phase, 1);
        EXPECT_EQ(fx.owner.rowChanges[1].newRow, -1);

        // Control row 2 is data row 1, which has no tick: it is taken alone, and the ticks on rows
        // 0 and 3 don't count.
        click(fx, 2, Qt::LeftButton);
        EXPECT_EQ(fx.owner.grid->GetCurRow(), 1);
        EXPECT_EQ(SelectedWithMarks(*fx.owner.grid).size(), 1u) << "the current row, not ticked";
    }
}

// An owner that keeps its row current where the empty line is clicked: the
// control shows that row again.
TEST(GridRows, AVetoedMoveToTheEmptyLineKeepsTheRowCurrentAndShown)
{
    RowsFixture fx(4);
    fx.owner.grid->SetCurRow(2);
    // Set only after row 2 is current, as the veto would refuse that move too.
    fx.owner.vetoRowChange = 1;
    QWidget* viewport = fx.owner.grid->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, fx.owner.grid->CellRect(fx.owner.grid->Rows() - 1, 1).center() - viewport->pos());
    EXPECT_EQ(fx.owner.grid->GetCurRow(), 2);
    // Control row 3 is data row 2. A vetoed press on another data row differs: there the control
    // stays on the row pressed.
    EXPECT_EQ(fx.owner.grid->Row(), 3);
}

TEST(GridRows, DragStartsAfterMoreThanThreePixels)
{
    struct Case {
        int pressRow;
        QPoint move;
        bool drags;
    };
    // Each axis is measured by itself: a move of 3 and -3 is over 4 pixels long on the diagonal
    // and still starts nothing, while 4 along one axis does.
    const std::vector<Case> cases = {
        {0, {3, 0}, false}, {0, {0, 3}, false}, {0, {3, -3}, false}, {0, {4, 0}, true}, {0, {0, -4}, true}, {2, {4, 0}, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << tc.pressRow << " move " << tc.move.x() << "," << tc.move.y());
        RowsFixture fx;
        const QPoint at = fx.rowNumberPoint(tc.pressRow);
        fx.mouse(QEvent::MouseButtonPress, at);
        // Checked before the move, as the row must be current by the time the drag is told;
        // curRowAtDrag below confirms it from the owner's side.
        EXPECT_EQ(fx.owner.grid->GetCurRow(), tc.pressRow) << "another row becomes current at the press";
        fx.mouse(QEvent::MouseMove, at + tc.move);
        EXPECT_EQ(fx.owner.dragStarts.size(), tc.drags ? 1u : 0u);
        if (tc.drags) {
            EXPECT_EQ(fx.owner.dragStarts[0], -1) << "lParam is MouseCol - 1";
            EXPECT_EQ(fx.owner.curRowAtDrag, tc.pressRow);
            EXPECT_TRUE(fx.owner.grid->HighLight()) << "highlight restored after the drag";
        }
        fx.mouse(QEvent::MouseButtonRelease, at + tc.move);
        // The release must not start a second drag.
        EXPECT_EQ(fx.owner.dragStarts.size(), tc.drags ? 1u : 0u);
    }
}

TEST(GridRows, WheelScrollsTenRowsANotch)
{
    // Enough rows to scroll 10 or 30 lines from row 25 without meeting the end of the list.
    RowsFixture fx(200);
    fx.owner.grid->SetTopRow(25);
    ASSERT_EQ(fx.owner.grid->TopRow(), 25);
    auto wheel = [&](int deltaY) {
        // Only the angle is given, the pixel distance being empty. Qt counts 120 for one notch,
        // negative toward the user.
        QWheelEvent ev(QPointF(50, 50), fx.owner.grid->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, deltaY), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(fx.owner.grid->viewport(), &ev);
    };
    wheel(-120);
    EXPECT_EQ(fx.owner.grid->TopRow(), 35) << "toward the user";
    wheel(360);
    EXPECT_EQ(fx.owner.grid->TopRow(), 5);
    fx.owner.grid->SetTopRow(25);
    wheel(360);
    EXPECT_EQ(fx.owner.grid->TopRow(), 1) << "not -5";
    wheel(100);
    EXPECT_EQ(fx.owner.grid->TopRow(), 1) << "less than a notch";
}

TEST(GridRows, TooltipShowsTheFullTextCutAtAThousand)
{
    struct Case {
        int length;
        int tipLength;
    };
    // 1500 characters are cut to 1000 and get three dots, 1003 in all. Exactly 1000 is the longest
    // text left whole.
    for (const Case& tc : {Case{1500, 1003}, Case{1000, 1000}, Case{300, 300}}) {
        SCOPED_TRACE(tc.length);
        RowsFixture fx;
        fx.owner.grid->SetToolTips(true, 5000);
        // Data cell (1, 2) is the control cell (2, 3) whose rectangle is taken below.
        fx.owner.grid->SetCell(1, 2, QString(tc.length, QLatin1Char('t')));
        const QRect cell = fx.owner.grid->CellRect(2, 3);
        QTest::mouseMove(fx.owner.grid->viewport(), cell.center() - fx.owner.grid->viewport()->pos());
        // Sent straight to the viewport, so it is handled before the call returns and the tip's
        // text can be read without waiting.
        QMouseEvent move(QEvent::MouseMove, QPointF(cell.center() - fx.owner.grid->viewport()->pos()),
                         fx.owner.grid->viewport()->mapToGlobal(QPointF(cell.center())), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(fx.owner.grid->viewport(), &move);
        EXPECT_EQ(fx.owner.grid->ToolTipText().size(), tc.tipLength);
        if (tc.tipLength == 1003) {
            EXPECT_TRUE(fx.owner.grid->ToolTipText().endsWith("..."));
        }
    }
}

// The tip window: the grid's delays (time / 10 before it shows, time until
// it hides), the control font and at most 600 pixels wide.
TEST(GridRows, TooltipWindowTakesTheDelaysAndTheWidth)
{
    RowsFixture fx;
    fx.owner.grid->SetToolTips(true, 3000);
    EXPECT_EQ(fx.owner.grid->ToolTipWindow(), nullptr) << "made when the first tip is due";
    // 60 times 14 characters less the last space is 839: too long for one line of 600 pixels, yet
    // under the cut at 1000, so the tip must hold the text unchanged.
    const QString text = QStringLiteral("words to wrap ").repeated(60).trimmed();
    fx.owner.grid->SetCell(1, 2, text);
    const QRect cell = fx.owner.grid->CellRect(2, 3);
    QWidget* viewport = fx.owner.grid->viewport();
    const QPoint at = cell.center() - viewport->pos();
    QMouseEvent move(QEvent::MouseMove, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    CGridTip* tip = fx.owner.grid->ToolTipWindow();
    ASSERT_NE(tip, nullptr);
    // A tenth of the 3000 given to SetToolTips; the full 3000 is the time until it hides.
    EXPECT_EQ(tip->InitialDelay(), 300);
    EXPECT_EQ(tip->AutoPopDelay(), 3000);
    EXPECT_EQ(tip->maximumWidth(), CGridTip::MaxWidth);
    EXPECT_EQ(tip->font(), zq::win::GetControlFont());
    // Holds because no events have run since the move; a wait put before this line could let the
    // 300 milliseconds pass.
    EXPECT_FALSE(tip->isVisible()) << "not before the delay";
    EXPECT_TRUE(QTest::qWaitFor([tip] { return tip->isVisible(); }, 5000));
    EXPECT_LE(tip->width(), CGridTip::MaxWidth);
    EXPECT_GT(tip->height(), tip->fontMetrics().height() * 2) << "a long text wraps";
    EXPECT_EQ(tip->text(), text);
    // The limit of 10 seconds leaves ample room over the 3 seconds of the delay.
    EXPECT_TRUE(QTest::qWaitFor([tip] { return !tip->isVisible(); }, 10000)) << "hidden after the autopop delay";
    fx.owner.grid->SetToolTips(false, 0);
    // The window is asked again after the tips are switched off, so SetToolTips may hide it but
    // must not delete it at once.
    EXPECT_FALSE(tip->isVisible());
}

TEST(GridRows, FindTextStartsBehindTheCurrentCellAndWraps)
{
    RowsFixture fx(6);
    fx.owner.grid->SetCell(1, 2, QStringLiteral("apple pie"));
    fx.owner.grid->SetCell(4, 0, QStringLiteral("APPLE tree"));
    // GoToCell takes data positions, so the search below starts in the cell that holds "apple
    // pie".
    fx.owner.grid->GoToCell(1, 2);
    ASSERT_EQ(fx.owner.grid->GetCurRow(), 1);
    // The text in the current cell itself: the next occurrence comes first.
    EXPECT_EQ(FindInGrid(*fx.owner.grid, 2, "apple"), 1);
    EXPECT_EQ(fx.owner.grid->GetCurRow(), 4);
    // Control column 1 is data column 0, the cell with "APPLE tree": mode 2 ignores case.
    EXPECT_EQ(fx.owner.grid->Col(), 1);
    // Nothing follows: wraps to the top.
    EXPECT_EQ(FindInGrid(*fx.owner.grid, 2, "apple"), 1);
    // Back in the starting cell after a full round: the current cell comes last in the search, but
    // it is not left out.
    EXPECT_EQ(fx.owner.grid->GetCurRow(), 1);
    EXPECT_EQ(fx.owner.grid->Col(), 3);
    // A text found nowhere ends the search after one round with 0 instead of going on wrapping.
    EXPECT_EQ(FindInGrid(*fx.owner.grid, 2, "banana"), 0);
    int row = -1, pos = -1;
    EXPECT_EQ(fx.owner.grid->FindText("APPLE", row, pos, true, true), 1);
    EXPECT_EQ(row, 4) << "case counts when asked";
    EXPECT_EQ(FindInGrid(*fx.owner.grid, 3, "apple"), 0) << "unknown mode";
}

TEST(GridRows, FindByRidUsesTheConverterAndTakesDigitsOnly)
{
    RowsFixture fx(6);
    std::vector<QString> asked;
    // The converter is set for the whole program and refers to a local of this test, so it must be
    // taken out before the test ends. The checks are all EXPECT, as a failed ASSERT would return
    // before that.
    SetRidToRIdConverter([&](const QString& rid) {
        asked.push_back(rid);
        // 77 becomes rID 5003, which is row 3. With 0 for any other text the search finds no row.
        return rid == "77" ? std::int64_t(5003) : std::int64_t(0);
    });
    EXPECT_EQ(FindInGrid(*fx.owner.grid, 1, "77"), 1);
    EXPECT_EQ(fx.owner.grid->GetCurRow(), 3);
    EXPECT_EQ(FindInGrid(*fx.owner.grid, 1, "78"), 0);
    EXPECT_EQ(FindInGrid(*fx.owner.grid, 1, "1' OR '1'='1"), 0);
    // All digits, but beyond what a signed 64-bit number holds: refused before the converter is
    // asked, like the text with quotes above.
    EXPECT_EQ(FindInGrid(*fx.owner.grid, 1, "12345678901234567890"), 0);
    EXPECT_EQ(asked, (std::vector<QString>{"77", "78"})) << "only RID texts reach the database";
    SetRidToRIdConverter(nullptr);
}

TEST(GridRows, SelectionOfCheckedCellsAndOfTheCurrentRow)
{
    RowsFixture fx(8);
    const int on = 1;
    fx.owner.grid->SetCell(2, 1, &on);
    fx.owner.grid->SetCell(5, 1, &on);
    fx.owner.grid->SetCurRow(5);

    std::vector<s_GridSelItem> items;
    int current = -2;
    // With -1 as the column, ticked cells count wherever the current cell is. Rows 2 and 5 are
    // taken in row order; current is the index in this list, so row 5 gives 1.
    GetGridSelection(*fx.owner.grid, items, current, 0, -1);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(items[0].row, 2);
    EXPECT_EQ(items[0].rowKey, 1002);
    EXPECT_EQ(items[0].rowRID, 5002);
    EXPECT_EQ(items[0].columnReference, 104);
    EXPECT_EQ(items[1].reserved1, 1);

    // A column given whose current cell is clear: the current row alone.
    items.clear();
    fx.owner.grid->SetCurRow(3);
    // Control column 3 is the Note column with reference 35. The fallback to the current row takes
    // its reference from here, not from the column passed in.
    fx.owner.grid->SetCol(3);
    GetGridSelection(*fx.owner.grid, items, current, 0, 1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(items[0].rowKey, 1003);
    EXPECT_EQ(items[0].columnReference, 35) << "the column of the control's current cell";

    items.clear();
    fx.owner.grid->SetCurRow(4);
    // Row 4 has no tick, but with -1 there is no fallback to it: the two ticked rows are still the
    // selection, and current becomes -1 because neither is the current row.
    GetGridSelection(*fx.owner.grid, items, current, 0, -1);
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(current, -1) << "the current row has no set cell";
}

// Lists keyed by the rID: the same items with the two keys exchanged.
TEST(GridRows, SelectionWithTheRowKeyAsTheRecordID)
{
    RowsFixture fx(8);
    const int on = 1;
    fx.owner.grid->SetCell(2, 1, &on);
    fx.owner.grid->SetCell(5, 1, &on);
    fx.owner.grid->SetCurRow(5);
    std::vector<s_GridSelItem> plain, swapped;
    int plainCurrent = -2, swappedCurrent = -2;
    GetGridSelection(*fx.owner.grid, plain, plainCurrent, 0, -1);
    // An entry put in beforehand shows that the call appends. The index returned counts from the
    // start of the whole vector, so 1 in the plain list becomes 2 here.
    swapped.push_back({});  // items already there stay as they are
    GetGridSelectionKeyAsRID(*fx.owner.grid, swapped, swappedCurrent, 0, -1);
    ASSERT_EQ(swapped.size(), plain.size() + 1);
    EXPECT_EQ(swapped[0].rowKey, 0);
    EXPECT_EQ(swappedCurrent, plainCurrent + 1);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(swapped[i + 1].rowRID, plain[i].rowKey);
        EXPECT_EQ(swapped[i + 1].rowKey, plain[i].rowRID);
        EXPECT_EQ(swapped[i + 1].row, plain[i].row);
    }
    // A fixed number besides the comparison: row 2 has key 1002, which must now stand as the
    // record ID.
    EXPECT_EQ(swapped[1].rowRID, 1002);

    // Nothing checked: the current row alone.
    const int off = 0;
    // Both ticks are cleared, so the list comes from the current row alone; the keys have to be
    // exchanged on that path too.
    fx.owner.grid->SetCell(2, 1, &off);
    fx.owner.grid->SetCell(5, 1, &off);
    fx.owner.grid->SetCurRow(4);
    swapped.clear();
    GetGridSelectionKeyAsRID(*fx.owner.grid, swapped, swappedCurrent, 0, 0);
    ASSERT_EQ(swapped.size(), 1u);
    EXPECT_EQ(swapped[0].rowRID, 1004);
    EXPECT_EQ(swapped[0].rowKey, 5004);
}

TEST(GridRows, SelectionFollowsTheDefinitionWhenColumnsAreReordered)
{
    GridOwner owner;
    // The check column (definition 1) is shown first.
    auto cols = columnTable({gridColumn("Name", GD_TEXT, 1500, false, 0, 1), gridColumn("Mark", GD_CHECK, 600, false, 0, 0)});
    cols[1].reference = 104;
    owner.grid->Init(cols.data(), true, 700, false);
    owner.grid->SetRowCount(3);
    const int on = 1;
    // SetCell goes by the column's place in the definition: 1 is the check column, although it is
    // shown first.
    owner.grid->SetCell(1, 1, &on);
    owner.grid->SetCell(2, 1, &on);
    owner.grid->SetCurRow(1);
    std::vector<s_GridSelItem> items;
    int current = -1;
    // The column argument counts by definition as well. Taken as the place on screen, 1 would mean
    // the text column and give the current row alone instead of both ticked rows.
    GetGridSelection(*owner.grid, items, current, 0, 1);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(items[0].columnReference, 104);
}

TEST(GridRows, CurrentRowSurvivesSortShowAndFocus)
{
    RowsFixture fx(6);
    fx.owner.grid->SortByColumn(1, true);
    fx.owner.grid->SelectRowByKey(1003);
    // Sorted downward the names run from "row 5" to "row 0", so key 1003 stands at index 2. The
    // index is read back and tied to the key, and the focus must not move it.
    const int cur = fx.owner.grid->GetCurRow();
    EXPECT_EQ(fx.owner.grid->Data().GetRow(cur).key, 1003);
    EXPECT_EQ(fx.owner.grid->Row(), cur + 1);
    fx.owner.grid->setFocus();
    ASSERT_TRUE(zq::test::WaitFor([&] { return fx.owner.grid->hasFocus(); }));
    zq::test::HandlePending();  // what taking the focus posted
    EXPECT_EQ(fx.owner.grid->GetCurRow(), cur);
    EXPECT_EQ(fx.owner.grid->Row(), cur + 1);
}

TEST(GridRows, RemovingRowsKeepsACurrentRow)
{
    struct Case {
        int current;
        int removed;
        int currentAfter;
    };
    // With 4 current and 2 removed, index 4 stays current but now holds the former row 5. If the
    // last row itself goes, index 5 no longer exists and the new last row 4 takes over.
    for (const Case& tc : {Case{2, 4, 2}, Case{4, 2, 4}, Case{2, 2, 2}, Case{5, 5, 4}}) {
        // A current row at or after the removed one: the same index is current again.
        SCOPED_TRACE(::testing::Message() << tc.current << " remove " << tc.removed);
        RowsFixture fx(6);
        fx.owner.grid->SetCurRow(tc.current);
        fx.owner.grid->RemoveRow(tc.removed);
        EXPECT_EQ(fx.owner.grid->GetCurRow(), tc.currentAfter);
        // Five rows left, plus the header and the empty last line. The row numbers are counted
        // anew, so the last row shows 5 whichever one was removed.
        EXPECT_EQ(fx.owner.grid->Rows(), 7);
        EXPECT_EQ(fx.owner.grid->TextMatrix(5, 0), "5");
    }
}

// A resize keeps the editor open (nothing typed is dropped); a reload of
// the rows closes it without a commit.
TEST(GridRows, EditorStaysOnResizeAndClosesWithoutCommitOnReload)
{
    RowsFixture fx(3);
    auto cols = columnTable({gridColumn("T", GD_EDITTEXT, 1500, true, 8)});
    // A second Init replaces the fixture's three columns by a single one that can be edited.
    fx.owner.grid->Init(cols.data(), true, 700, false);
    fx.owner.grid->SetRowCount(2);
    fx.owner.grid->SetCell(0, 0, QStringLiteral("a"));
    // Control cell (1, 1) is data cell (0, 0), which holds "a".
    fx.owner.grid->BeginEdit(1, 1, false, 0, EditByEnter);
    ASSERT_NE(fx.owner.grid->Editor(), nullptr);
    fx.owner.grid->resize(fx.owner.grid->width() - 10, fx.owner.grid->height());
    // Runs what the resize posted, so that an editor closed late would be noticed as well.
    zq::test::HandlePending();
    EXPECT_NE(fx.owner.grid->Editor(), nullptr) << "closed by the resize";
    // The count is the same as before, yet it counts as a reload: the editor must go although its
    // row number still exists.
    fx.owner.grid->SetRowCount(2);
    // The editor may go only once events run, hence the wait. The owner must not have been told of
    // a change by then.
    EXPECT_TRUE(zq::test::WaitFor([&] { return fx.owner.grid->Editor() == nullptr; }));
    EXPECT_TRUE(fx.owner.changes.empty());
}
