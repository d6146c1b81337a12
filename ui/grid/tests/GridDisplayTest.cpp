// The grid's columns and the display of cells by domain.
#include "ui/grid/tests/GridTestSupport.h"

#include "core/AppMessageBox.h"
#include "core/CTimestamp.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/grid/GridDates.h"

#include <gtest/gtest.h>

#include <optional>

using namespace zq::grid;
using zq::test::GridOwner;
using zq::test::columnTable;
using zq::test::gridColumn;

namespace {

// One value written to a one-column grid, with the text it must show and, where it matters, what
// the cell must hold behind that text.
struct DisplayCase {
    const char* name;
    int domain;
    // The meaning depends on the domain: a date format for GD_DATE, the mark character for
    // GD_YESNO, and for GD_CHECK a set of low bits with the mark character above them.
    int flags;
    // Returns SetCell's own result, so the loop can check that too.
    std::function<int(CExtGrid&)> set;  // sets cell (0, 0)
    QString shown;
    // May be null when the shown text alone is enough to check.
    std::function<void(const s_GridCell&)> check;
};

} // namespace

TEST(GridDisplay, EveryDomainShowsAndStoresItsValue)
{
    // The lambdas below hold these values by reference, so they have to live until the loop has
    // run.
    const CTimestamp date(2024, 3, 5, 14, 30, 0);
    const QString soon = QStringLiteral("soon");
    const QString seven = QStringLiteral("Seven");
    const std::int64_t key = 99;
    // An int column stores IntNoValue but shows nothing for it; a null pointer counts as 0; a zero
    // is blank when the flags are 1. Yes/no shows its mark for 5 as well as for 1. For check
    // cells, flag 1 colours the cell in place of a mark, 2 shows the given text, and 4 puts a
    // symbol before the text. A text given to an int column is dropped, yet SetCell still returns
    // 0.
    const std::vector<DisplayCase> cases = {
        {"int", GD_INT, 0, [](CExtGrid& g) { int v = 42; return g.SetCell(0, 0, &v); }, "42", [](const s_GridCell& c) { EXPECT_EQ(c.value.Int(), 42); }},
        {"int no value", GD_INT, 0, [](CExtGrid& g) { int v = IntNoValue; return g.SetCell(0, 0, &v); }, "", [](const s_GridCell& c) { EXPECT_EQ(c.value.Int(), IntNoValue); }},
        {"int zero with flags", GD_INT, 1, [](CExtGrid& g) { int v = 0; return g.SetCell(0, 0, &v); }, "", nullptr},
        {"int zero", GD_INT, 0, [](CExtGrid& g) { int v = 0; return g.SetCell(0, 0, &v); }, "0", nullptr},
        {"int null", GD_INT, 0, [](CExtGrid& g) { return g.SetCell(0, 0, static_cast<const int*>(nullptr)); }, "0", nullptr},
        {"int negative", GD_INT, 0, [](CExtGrid& g) { int v = -7; return g.SetCell(0, 0, &v); }, "-7", nullptr},
        {"yes/no set", GD_YESNO, 0, [](CExtGrid& g) { int v = 1; return g.SetCell(0, 0, &v); }, "X", [](const s_GridCell& c) { EXPECT_EQ(c.value.Int(), 1); }},
        {"yes/no own mark", GD_YESNO, '*', [](CExtGrid& g) { int v = 5; return g.SetCell(0, 0, &v); }, "*", nullptr},
        {"yes/no clear", GD_YESNO, 0, [](CExtGrid& g) { int v = 0; return g.SetCell(0, 0, &v); }, "", nullptr},
        {"date", GD_DATE, TS_DATE, [&](CExtGrid& g) { return g.SetCell(0, 0, date); }, "05.03.2024",
         [&](const s_GridCell& c) { EXPECT_DOUBLE_EQ(c.value.Date(), TimestampToDate(date)); }},
        {"date with time", GD_DATE, TS_DATEHM, [&](CExtGrid& g) { return g.SetCell(0, 0, date); }, "05.03.2024 14:30", nullptr},
        {"date given text", GD_DATE, TS_DATE, [&](CExtGrid& g) { return g.SetCell(0, 0, date, &soon); }, "soon", nullptr},
        {"empty date", GD_DATE, TS_DATE, [](CExtGrid& g) { return g.SetCell(0, 0, CTimestamp()); }, "", [](const s_GridCell& c) { EXPECT_EQ(c.value.Date(), 0.0); }},
        {"int64", GD_INT64, 0, [](CExtGrid& g) { return g.SetCell(0, 0, std::int64_t(123456789012345)); }, "123456789012345",
         [](const s_GridCell& c) { EXPECT_EQ(c.value.Int64(), 123456789012345); }},
        {"int64 text of the owner", GD_INT64, 1, [](CExtGrid& g) { return g.SetCell(0, 0, std::int64_t(123)); }, "T:123", nullptr},
        {"char", GD_CHAR, 0, [](CExtGrid& g) { return g.SetCell(0, 0, QStringLiteral("Abc")); }, "A", nullptr},
        {"text", GD_TEXT, 0, [](CExtGrid& g) { return g.SetCell(0, 0, QStringLiteral("plain")); }, "plain", [](const s_GridCell& c) { EXPECT_EQ(c.kind, 8); EXPECT_EQ(c.str, "plain"); }},
        {"edit text", GD_EDITTEXT, 0, [](CExtGrid& g) { return g.SetCell(0, 0, QStringLiteral("edit")); }, "edit", [](const s_GridCell& c) { EXPECT_EQ(c.kind, 8); }},
        {"edit text keyed", GD_EDITTEXT, 2, [&](CExtGrid& g) { return g.SetCell(0, 0, QStringLiteral("shown"), &key); }, "shown",
         [](const s_GridCell& c) { EXPECT_EQ(c.kind, 0); EXPECT_EQ(c.value.Int64(), 99); }},
        {"two characters", GD_TWOCHAR, 0, [](CExtGrid& g) { return g.SetCell(0, 0, QStringLiteral("DE")); }, "DE", nullptr},
        {"memo", GD_MEMO, 0, [](CExtGrid& g) { return g.SetCell(0, 0, QStringLiteral("a\nb")); }, "a\nb", nullptr},
        {"action", GD_ACTION, 0, [](CExtGrid& g) { return g.SetCell(0, 0, QStringLiteral("Open")); }, "Open", nullptr},
        {"choice", GD_CHOICE, 0, [&](CExtGrid& g) { return g.SetCell(0, 0, std::int64_t(7), &seven); }, "Seven", [](const s_GridCell& c) { EXPECT_EQ(c.key, 7); }},
        {"nothing 11", GD_NONE11, 0, [](CExtGrid& g) { return g.SetCell(0, 0, QStringLiteral("x")); }, "", nullptr},
        {"check plain", GD_CHECK, 0, [](CExtGrid& g) { int v = 1; return g.SetCell(0, 0, &v); }, "X", [](const s_GridCell& c) { EXPECT_EQ(c.value.Int(), 1); }},
        {"check own mark", GD_CHECK, 'V' << 16, [](CExtGrid& g) { int v = 1; return g.SetCell(0, 0, &v); }, "V", nullptr},
        {"check clear", GD_CHECK, 0, [](CExtGrid& g) { int v = 0; return g.SetCell(0, 0, &v); }, "", nullptr},
        {"check with text", GD_CHECK, 2, [](CExtGrid& g) { return g.SetCell(0, 0, s_GridCheckValue{1, 55, QStringLiteral("Mine")}); }, "Mine",
         [](const s_GridCell& c) { EXPECT_EQ(c.value.Int(), 1); EXPECT_EQ(c.key, 55); }},
        {"check symbol set", GD_CHECK, 4, [](CExtGrid& g) { return g.SetCell(0, 0, s_GridCheckValue{1, 5, QStringLiteral("Item")}); },
         QString(QChar(0xF054)) + " Item", nullptr},
        {"check symbol clear", GD_CHECK, 4, [](CExtGrid& g) { return g.SetCell(0, 0, s_GridCheckValue{0, 5, QStringLiteral("Item")}); },
         QString(QChar(0xF0A3)) + " Item", nullptr},
        {"check colour", GD_CHECK, 1, [](CExtGrid& g) { int v = 1; return g.SetCell(0, 0, &v); }, "",
         [](const s_GridCell& c) { EXPECT_EQ(c.backColor, ColorChecked); }},
        {"wrong kind ignored", GD_INT, 0, [](CExtGrid& g) { return g.SetCell(0, 0, QStringLiteral("12")); }, "", nullptr},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // A fresh grid for each case, so that no value or colour of one domain can reach the next.
        GridOwner owner;
        auto cols = columnTable({gridColumn("C", tc.domain, 1500, false, tc.flags)});
        ASSERT_EQ(owner.grid->Init(cols.data(), true, 700, true), 0);
        owner.grid->SetRowCount(1);
        EXPECT_EQ(tc.set(*owner.grid), 0);
        // Control cell (1, 1) is data cell (0, 0), because the control also counts the header row
        // and the column of row numbers.
        EXPECT_EQ(owner.grid->TextMatrix(1, 1), tc.shown);
        // TextMatrix gives the text as displayed and GetCellText the full one. They agree here
        // because the texts are short.
        EXPECT_EQ(owner.grid->GetCellText(1, 1), tc.shown);
        if (tc.check)
            tc.check(owner.grid->Data().GetCell(0, 0));
    }
}

TEST(GridDisplay, CheckCellsFollowSetCheck)
{
    GridOwner owner;
    // Flag 4 shows the state as a symbol before the text, flag 1 as a background colour, so one
    // call to SetCheck has to redraw the two cells in different ways.
    auto cols = columnTable({gridColumn("Sym", GD_CHECK, 900, false, 4), gridColumn("Col", GD_CHECK, 900, false, 1)});
    owner.grid->Init(cols.data(), true, 700, false);
    owner.grid->SetRowCount(1);
    owner.grid->SetCell(0, 0, s_GridCheckValue{0, 5, QStringLiteral("Item")});
    owner.grid->SetCheck(0, 0, 1);
    // The symbol changes from the unchecked to the checked one while the text "Item" stays.
    EXPECT_EQ(owner.grid->TextMatrix(1, 1), QString(QChar(0xF054)) + " Item");
    owner.grid->SetCheck(0, 1, 1);
    EXPECT_EQ(owner.grid->CellBackColor(1, 2), ColorChecked);
    // The arguments are the column and the new state. Clearing must put back the white background
    // as well as the stored value.
    owner.grid->SetColumnChecks(1, 0);
    EXPECT_EQ(owner.grid->CellBackColor(1, 2), ColorWhite);
    EXPECT_EQ(owner.grid->Data().GetCell(0, 1).value.Int(), 0);
}

// A check cell that shows a text of its own keeps it when set, and shows
// the mark once its state is set again (a toggle).
TEST(GridDisplay, CheckCellWithTextShowsTheMarkWhenToggled)
{
    GridOwner owner;
    // Bit 2 lets the cell show a text of its own, and the character in the upper 16 bits is the
    // mark that SetCheck shows.
    auto cols = columnTable({gridColumn("Own", GD_CHECK, 900, false, 2 | ('V' << 16))});
    owner.grid->Init(cols.data(), true, 700, false);
    owner.grid->SetRowCount(1);
    owner.grid->SetCell(0, 0, s_GridCheckValue{0, 5, QStringLiteral("Mine")});
    EXPECT_EQ(owner.grid->TextMatrix(1, 1), "Mine");
    struct Step { int state; const char* shown; };
    // The text "Mine" does not come back: state 1 shows "V", state 0 shows nothing, and state 1
    // shows "V" again.
    for (const Step& step : {Step{1, "V"}, Step{0, ""}, Step{1, "V"}}) {
        owner.grid->SetCheck(0, 0, step.state);
        EXPECT_EQ(owner.grid->TextMatrix(1, 1), QString::fromLatin1(step.shown)) << step.state;
        EXPECT_EQ(owner.grid->Data().GetCell(0, 0).value.Int(), step.state);
        // SetCheck replaces the state and the shown text, but the key given with the first value
        // has to survive.
        EXPECT_EQ(owner.grid->Data().GetCell(0, 0).key, 5);
    }
}

TEST(GridDisplay, PositionsDecideTheVisibleColumns)
{
    struct Case {
        std::vector<int> positions;
        int visible;
        // The position each column holds after Init, by table index; -1 stands for a hidden
        // column.
        std::vector<int> shownPositions;
    };
    // Columns are shown as long as the positions run on from 0 without a gap: with 0, 1, 3 the 2
    // is missing, so the third column is hidden. The first case follows the same rule as the three
    // -1: no position is above 0, so all three are numbered 0, 1, 2.
    const std::vector<Case> cases = {
        {{0, 0, 0}, 3, {0, 1, 2}},
        {{0, 1, 3}, 2, {0, 1, -1}},
        {{1, 0, -1}, 2, {1, 0, -1}},
        {{-1, -1, -1}, 3, {0, 1, 2}},  // none above 0: numbered in table order
        {{2, 3, -1}, 1, {0, -1, -1}},  // no position 0: the first definition is shown
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(::testing::PrintToString(tc.positions));
        GridOwner owner;
        std::vector<s_GridColumn> defs;
        for (int i = 0; i < 3; ++i)
            defs.push_back(gridColumn(QStringLiteral("C%1").arg(i), GD_INT, 1000, false, 0, tc.positions[std::size_t(i)]));
        auto cols = columnTable(defs);
        owner.grid->Init(cols.data(), true, 700, false);
        EXPECT_EQ(owner.grid->VisibleCount(), tc.visible);
        // The control has one column more than the grid shows, for the row numbers.
        EXPECT_EQ(owner.grid->Cols(), tc.visible + 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(owner.grid->Column(i).position, tc.shownPositions[std::size_t(i)]) << i;
    }
    GridOwner owner;
    auto cols = columnTable({gridColumn("A", GD_INT, 1000, false, 0, 0), gridColumn("B", GD_INT, 1000, false, 0, 1),
                             gridColumn("C", GD_INT, 1000, false, 0, 3)});
    owner.grid->Init(cols.data(), true, 700, false);
    owner.grid->SetRowCount(1);
    int v = 5;
    // SetCell takes the index in the table, not the shown position. Index 2 is "C", which is
    // hidden because its position 3 leaves a gap after 1.
    EXPECT_EQ(owner.grid->SetCell(0, 2, &v), -1) << "a hidden column has no cell";
    EXPECT_EQ(owner.grid->TextMatrix(0, 1), "A");
    EXPECT_EQ(owner.grid->TextMatrix(0, 2), "B");
}

TEST(GridDisplay, RowsAreDataRowsPlusHeaderAndEmptyLine)
{
    GridOwner owner;
    auto cols = columnTable({gridColumn("A", GD_TEXT)});
    owner.grid->Init(cols.data(), true, 700, true);
    // Without data there are still two rows: the header and the empty last line.
    EXPECT_EQ(owner.grid->Rows(), 2);
    owner.grid->SetRowCount(5);
    EXPECT_EQ(owner.grid->Rows(), 7);
    // Column 0 shows the row number counted from 1, so it equals the control's row.
    EXPECT_EQ(owner.grid->TextMatrix(5, 0), "5");
    EXPECT_EQ(owner.grid->GetCurRow(), 0) << "row-select mode makes the first row current";
    // Returns the data index of the new row: after rows 0 to 4 it is 5, shown as control row 6.
    EXPECT_EQ(owner.grid->AddRow(), 5);
    EXPECT_EQ(owner.grid->Rows(), 8);
    EXPECT_EQ(owner.grid->TextMatrix(6, 0), "6");
    // Takes a data row, so the second row goes. The rows below move up and are numbered anew,
    // which is why control row 5 still reads "5".
    owner.grid->RemoveRow(1);
    EXPECT_EQ(owner.grid->Rows(), 7);
    EXPECT_EQ(owner.grid->TextMatrix(5, 0), "5");
    EXPECT_EQ(owner.grid->GetRowHeight(owner.grid->Rows() - 1), owner.grid->DataRowHeight());
    owner.grid->SetRowCount(0);
    EXPECT_EQ(owner.grid->Rows(), 2);
    // With no data rows left, the empty line has a height of 300.
    EXPECT_EQ(owner.grid->GetRowHeight(1), 300);
    // -1 stands for no current row.
    EXPECT_EQ(owner.grid->GetCurRow(), -1);
}

// A new row count leaves empty rows whatever the rows held before, fewer,
// as many or more, with redraw on or off (rows kept are then emptied in place).
TEST(GridDisplay, NewRowCountLeavesNothingOfThePreviousRows)
{
    struct Case {
        int before, after;
        bool redraw;
    };
    // The four pairs shrink, keep, grow and empty the grid, once with redraw on and once with it
    // off, since a new row count takes a different path under the lock.
    const std::vector<Case> cases = {{4, 2, true}, {4, 4, true}, {2, 5, true}, {3, 0, true},
                                     {4, 2, false}, {4, 4, false}, {2, 5, false}, {3, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after << (c.redraw ? " redraw" : " no redraw"));
        GridOwner owner;
        zq::win::ImageList images;
        QPixmap pm(16, 16);
        pm.fill(Qt::red);
        images.add(pm);
        auto cols = columnTable({gridColumn("A", GD_TEXT), gridColumn("P", GD_PICTURE)});
        owner.grid->SetImageList(&images);
        owner.grid->Init(cols.data(), true, 700, true);
        owner.grid->SetRowCount(c.before);
        // Gives the old rows everything that could be left over: text, picture, both colours, font
        // style and height.
        for (int r = 0; r < c.before; ++r) {
            owner.grid->SetCell(r, 0, QStringLiteral("old %1").arg(r));
            int picture = 0;
            owner.grid->SetCell(r, 1, &picture);
            owner.grid->SetRowBackColor(r, zq::win::rgb(255, 0, 0));
            owner.grid->SetRowForeColor(r, zq::win::rgb(0, 0, 255));
            owner.grid->SetRowFontStyle(r, CellBold | CellStrike);
            // Row heights go by the control's row, hence r + 1; the colour and font calls above
            // take the data row.
            owner.grid->SetRowHeight(r + 1, 900);
        }
        // The last row is made current so that the expected jump back to row 0 is a real change.
        owner.grid->SetCurRow(c.before - 1);
        {
            // The optional makes the lock only when redraw is to be off. Its block ends right
            // after SetRowCount, so the lock is gone before anything is checked.
            std::optional<CExtGridRedrawLock> lock;
            if (!c.redraw)
                lock.emplace(*owner.grid);
            owner.grid->SetRowCount(c.after);
        }
        // Rows() counts the header and the empty line, while the model has no row for the header:
        // going from 4 to 2 rows gives 4 here and 3 in the model.
        EXPECT_EQ(owner.grid->Rows(), c.after + 2);
        EXPECT_EQ(owner.grid->model()->rowCount(), c.after + 1);
        EXPECT_EQ(owner.grid->Data().RowCount(), c.after);
        // A new row count makes the first row current, or none when the grid is empty.
        EXPECT_EQ(owner.grid->GetCurRow(), c.after > 0 ? 0 : -1);
        EXPECT_EQ(owner.grid->TextMatrix(0, 1), "A") << "the header row stays";
        // Starts below the header and includes the empty last line, which must be as clean as the
        // data rows but shows no number.
        for (int r = 1; r < owner.grid->Rows(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(owner.grid->TextMatrix(r, 0), r <= c.after ? QString::number(r) : QString());
            EXPECT_EQ(owner.grid->RowHeight(r), owner.grid->DataRowHeight());
            for (int col = 1; col <= 2; ++col) {
                EXPECT_EQ(owner.grid->TextMatrix(r, col), QString());
                EXPECT_EQ(owner.grid->CellBackColor(r, col), ColorWhite);
                EXPECT_EQ(owner.grid->CellForeColor(r, col), ColorBlack);
                EXPECT_EQ(owner.grid->CellFontStyle(r, col), 0);
                // -1 means that the cell has no picture. Picture 0 is a valid one, the one the old
                // rows used.
                EXPECT_EQ(owner.grid->CellPicture(r, col), -1);
            }
        }
    }
}

TEST(GridDisplay, LockedCellKeepsItsBackground)
{
    GridOwner owner;
    auto cols = columnTable({gridColumn("A", GD_TEXT), gridColumn("B", GD_TEXT)});
    owner.grid->Init(cols.data(), true, 700, false);
    owner.grid->SetRowCount(2);
    // Data cell (0, 1) is control cell (1, 2), the one whose colour is checked below. Locking
    // alone gives it the colour ColorLocked.
    owner.grid->SetCellLocked(0, 1, true);
    EXPECT_EQ(owner.grid->CellBackColor(1, 2), ColorLocked);
    owner.grid->SetCellBackColor(0, 1, zq::win::rgb(255, 0, 0));
    EXPECT_EQ(owner.grid->CellBackColor(1, 2), ColorLocked) << "a locked cell refuses other colours";
    // Colouring a whole row goes cell by cell through the same rule: column A turns green, the
    // locked cell beside it does not.
    owner.grid->SetRowBackColor(0, zq::win::rgb(0, 255, 0));
    EXPECT_EQ(owner.grid->CellBackColor(1, 1), zq::win::rgb(0, 255, 0));
    EXPECT_EQ(owner.grid->CellBackColor(1, 2), ColorLocked);
    // The last argument overrides the lock's colour; without it the same call had no effect above.
    owner.grid->SetCellBackColor(0, 1, zq::win::rgb(255, 0, 0), false, true);
    EXPECT_EQ(owner.grid->CellBackColor(1, 2), zq::win::rgb(255, 0, 0)) << "forced";
}

TEST(GridDisplay, LongTextIsCutWhenShownOnly)
{
    GridOwner owner;
    auto cols = columnTable({gridColumn("A", GD_TEXT)});
    owner.grid->Init(cols.data(), true, 700, false);
    owner.grid->SetRowCount(1);
    const QString text(500, QLatin1Char('w'));
    owner.grid->SetCell(0, 0, text);
    // Only the displayed text is cut, to 128 characters. GetCellText still returns all 500, so
    // code that needs the value must not read it from TextMatrix.
    EXPECT_EQ(owner.grid->TextMatrix(1, 1).size(), 128);
    EXPECT_EQ(owner.grid->GetCellText(1, 1), text);
}

TEST(GridDisplay, PicturesFromTheImageList)
{
    GridOwner owner;
    zq::win::ImageList images;
    for (int i = 0; i < 3; ++i) {
        QPixmap pm(16, 16);
        pm.fill(Qt::red);
        images.add(pm);
    }
    auto cols = columnTable({gridColumn("P", GD_PICTURE)});
    owner.grid->SetImageList(&images);
    owner.grid->Init(cols.data(), true, 700, false);
    owner.grid->SetRowCount(3);
    // Pairs of the value set and the picture shown. The list holds pictures 0 to 2, so 7 lies
    // beyond it and falls back to picture 0, while -1 means no picture.
    const std::vector<std::pair<int, int>> cases = {{2, 2}, {7, 0}, {-1, -1}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        int v = cases[i].first;
        owner.grid->SetCell(int(i), 0, &v);
        // The picture is read by control row and column, so data row 0 is found at (1, 1).
        EXPECT_EQ(owner.grid->CellPicture(int(i) + 1, 1), cases[i].second);
    }
}

TEST(GridDisplay, TooManyColumnsAreRefused)
{
    // Has to exist before Init is called, since Init reports the refusal in a message box that
    // needs an answer.
    zq::MessageAnswerer answer(IDOK);
    GridOwner owner;
    // 129 columns are already too many for a grid.
    std::vector<s_GridColumn> defs(129, gridColumn("C", GD_TEXT));
    auto cols = columnTable(defs);
    EXPECT_EQ(owner.grid->Init(cols.data(), true, 700, false), -1);
    EXPECT_EQ(answer.LastText(), "CopyColumns: Too many columns.");
    // The table is refused as a whole: the columns that would still have fitted are not kept
    // either.
    EXPECT_EQ(owner.grid->ColumnCount(), 0);
}
