// Rows made on demand from a row source: a grid shows, sorts, finds,
// selects and reads exactly what a grid filled row by row would, and makes
// only the rows that are read.
#include "ui/grid/tests/GridTestSupport.h"

#include "core/CTimestamp.h"
#include "ui/grid/GridRowSource.h"
#include "ui/grid/GridSelection.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace zq::grid;
using zq::test::GridOwner;
using zq::test::columnTable;
using zq::test::gridColumn;

namespace {

// Positions in the data, in the order of the table that initSample builds. SetCell and the store's
// cells take them as they are; the control counts a fixed column first, so SortByColumn and
// TextMatrix take the value plus one.
enum SampleColumn { ScCheck, ScName, ScCount, ScWhen, ScNote };

void initSample(CExtGrid& grid)
{
    // Static because Init gets a bare pointer to the table: it stays valid for every grid of every
    // test that uses it.
    static auto cols = columnTable({gridColumn("Check", GD_CHECK, 400, true), gridColumn("Name", GD_TEXT),
                                    gridColumn("Count", GD_INT), gridColumn("When", GD_DATE, 1500, false, TS_DATE),
                                    gridColumn("Note", GD_EDITTEXT)});
    grid.Init(cols.data(), true, 700, false);
}

// What a view writes for one of its items; the names are not in item order.
void writeSample(CExtGrid& grid, int row, int item, int items)
{
    // In a fill on demand this runs inside FillRow for the very same row, so GetRow must hand the
    // row out here without asking the source again.
    s_GridRow& keys = grid.Data().GetRow(row);
    // The same numbers as SampleSource gives in RowKey and RowRegID: a lookup has to find the same
    // row before and after it is made.
    keys.key = 1000 + item;
    keys.rID = 5000 + item;
    // The divisors differ so that the attributes mix: item 12 has the colored background and the
    // strike, but the plain text color.
    grid.SetRowBackColor(row, item % 3 == 0 ? 0xFFA0A0 : ColorWhite);
    grid.SetRowForeColor(row, item % 5 == 0 ? 0x0000FF : ColorBlack);
    grid.SetRowFontStyle(row, item % 4 == 0 ? CellStrike : 0);
    const int tick = item % 2;
    // Repeats every 11 items (items 1 and 12 both give 4), so a sort by this column has ties to
    // order.
    const int count = (item * 37) % 11;
    grid.SetCell(row, ScCheck, &tick);
    // With 60 items, item 1 gives 7919 % 60 = 59 and item 2 gives 58, so the names run against the
    // fill order. Zeros up to five digits make the order of the texts that of the numbers.
    grid.SetCell(row, ScName, QStringLiteral("item %1").arg((item * 7919) % items, 5, 10, QLatin1Char('0')));
    grid.SetCell(row, ScCount, &count);
    // The day stays within 1 to 28, so the date exists in every month: item 59 gives 4 December
    // 2024.
    grid.SetCell(row, ScWhen, CTimestamp(2020 + item % 5, 1 + item % 12, 1 + item % 28));
    grid.SetCell(row, ScNote, item % 6 == 0 ? QStringLiteral("note %1").arg(item) : QString());
    grid.SetCellBackColor(row, ScWhen, item % 7 == 0 ? 0x8080FF : ColorWhite, false, true);
}

// Answers keys and rIDs by arithmetic alone, without a row, and writes a row through the same
// writeSample as the eager fill, so the two kinds of grid can differ only by what the grid does.
class SampleSource : public GridRowSource {
public:
    // The total matters even where fewer rows are listed, as the names are computed from it.
    explicit SampleSource(int items) : m_items(items) {}
    std::int64_t RowKey(int item) const override { return 1000 + item; }
    std::int64_t RowRegID(int item) const override { return 5000 + item; }
    // Row and item are separate numbers: after a sort or a removal a row no longer stands at its
    // item's index. The content comes from the item, the place from the row.
    void FillRow(CExtGrid& grid, int row, int item) const override
    {
        ++made;
        writeSample(grid, row, item, m_items);
    }
    // Counts the fills, not the distinct rows, so a row made twice shows up. Mutable because
    // FillRow is const.
    mutable int made = 0;

private:
    int m_items;
};

// Shows the owner's sample grid with `listed` of `items` rows made on demand.
std::shared_ptr<SampleSource> showSource(GridOwner& owner, int items, int listed)
{
    initSample(*owner.grid);
    owner.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&owner));
    // Attached only after the window is exposed, so the first paint finds no rows to make. The
    // caller can still read a count of 0, as long as no events run in between.
    auto source = std::make_shared<SampleSource>(items);
    owner.grid->SetRowSource(listed, source);
    return source;
}

void fillEagerly(CExtGrid& grid, int items)
{
    // Held to the end of the function, over the row count and all the cell writes.
    CExtGridRedrawLock lock(grid);
    grid.SetRowCount(items);
    for (int r = 0; r < items; ++r)
        writeSample(grid, r, r, items);
}

// Everything a grid holds of its rows: the store's rows and cells and the
// control's cells (fixed column and the empty last row included).
QStringList snapshot(CExtGrid& grid)
{
    // Reading makes rows: the GetRow calls below fill whatever is still pending. So a snapshot
    // comes after the steps under test, and nothing about pending rows can be checked behind it.
    QStringList out;
    out << QStringLiteral("rows %1/%2 cur %3").arg(grid.Data().RowCount()).arg(grid.Rows()).arg(grid.GetCurRow());
    for (int r = 0; r < grid.Data().RowCount(); ++r) {
        const s_GridRow& row = grid.Data().GetRow(r);
        QString line = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 |").arg(row.key).arg(row.rID).arg(row.flags).arg(row.backColor)
                           .arg(row.foreColor).arg(row.fontStyle).arg(row.height);
        // Each arg() replaces the lowest marker left in the string, so the sample's texts must not
        // hold markers such as %1 themselves.
        for (const s_GridCell& cell : row.cells)
            line += QStringLiteral(" [%1 %2 %3 %4 %5 %6 %7 %8]").arg(cell.kind).arg(cell.value.bits).arg(cell.str).arg(cell.key)
                        .arg(cell.backColor).arg(cell.flags).arg(cell.text).arg(cell.image);
        out << line;
    }
    for (int r = 0; r < grid.Rows(); ++r) {
        QString line = QStringLiteral("control %1 h%2:").arg(r).arg(grid.RowHeight(r));
        for (int c = 0; c < grid.Cols(); ++c)
            line += QStringLiteral(" [%1 %2 %3 %4 %5]").arg(grid.TextMatrix(r, c)).arg(grid.CellBackColor(r, c))
                        .arg(grid.CellForeColor(r, c)).arg(grid.CellFontStyle(r, c)).arg(grid.CellPicture(r, c));
        out << line;
    }
    return out;
}

} // namespace

TEST(GridRowSource, RowsMadeOnDemandHoldWhatAFillOfEveryRowGives)
{
    // Static so that the lambdas without a capture can use it even where make_shared binds it to a
    // reference.
    static constexpr int Items = 60;
    struct Case {
        const char* name;
        std::function<void(CExtGrid&)> act;
    };
    const std::vector<Case> cases = {
        {"as filled", [](CExtGrid&) {}},
        {"sorted by name", [](CExtGrid& g) { g.SortByColumn(ScName + 1, false); }},
        {"sorted by date, largest first", [](CExtGrid& g) { g.SortByColumn(ScWhen + 1, true); }},
        {"sorted by count twice", [](CExtGrid& g) {
             // The second sort starts from rows already made and ordered, and its ties show
             // whether both grids treat equal counts alike.
             g.SortByColumn(ScCount + 1, false);
             g.SortByColumn(ScCount + 1, true);
         }},
        {"rows removed before rows not read", [](CExtGrid& g) {
             // The higher index goes first, so both numbers mean rows as filled. Afterwards item 4
             // stands in row 2, and a row made later must still ask for item 4.
             g.RemoveRow(3);
             g.RemoveRow(0);
         }},
        {"a row added", [](CExtGrid& g) { writeSample(g, g.AddRow(), Items, Items + 1); }},
        {"current row by key", [](CExtGrid& g) { g.SelectRowByKey(1000 + 41); }},
        {"a cell changed before its row was read", [](CExtGrid& g) { g.SetCellBackColor(30, ScName, 0x00FF00); }},
        {"ticks of a column", [](CExtGrid& g) { g.SetColumnChecks(ScCheck, 1); }},
        {"view state kept over a new fill", [](CExtGrid& g) {
             g.SortByColumn(ScName + 1, true);
             g.SelectRowByKey(1000 + 17);
             g.SaveViewState();
             // One action serves both grids: one that has a source gets a new one, otherwise the
             // rows are written again. The state is saved before this fill and restored after it.
             if (g.RowSource())
                 g.SetRowSource(Items, std::make_shared<SampleSource>(Items));
             else
                 fillEagerly(g, Items);
             g.RestoreViewState();
         }},
    };
    // New grids for each case, and none is shown here, so no paint makes rows: they come from the
    // action or from the snapshot.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridOwner eager, onDemand;
        initSample(*eager.grid);
        initSample(*onDemand.grid);
        fillEagerly(*eager.grid, Items);
        onDemand.grid->SetRowSource(Items, std::make_shared<SampleSource>(Items));
        c.act(*eager.grid);
        c.act(*onDemand.grid);
        const QStringList want = snapshot(*eager.grid);
        const QStringList got = snapshot(*onDemand.grid);
        // Stops here if the sizes differ, since the loop reads both lists by the same index.
        ASSERT_EQ(got.size(), want.size());
        for (qsizetype i = 0; i < want.size(); ++i)
            EXPECT_EQ(got[i], want[i]) << "line " << i;
    }
}

TEST(GridRowSource, RowsAppendedWhileTheListGrowsHoldWhatAFillGives)
{
    // A list shown while its statement is still read: 20 rows first, then
    // 25 and 15 more, with a sort and a removal in between.
    static constexpr int Items = 60;
    GridOwner eager, onDemand;
    initSample(*eager.grid);
    initSample(*onDemand.grid);
    fillEagerly(*eager.grid, Items);
    eager.grid->RemoveRow(4);
    // 20 rows are listed, but the source is built for all 60, or its names would not match those
    // of the eager grid.
    onDemand.grid->SetRowSource(20, std::make_shared<SampleSource>(Items));
    onDemand.grid->RemoveRow(4);
    // The first argument is an item number, not a row: after the removal only 19 rows are listed,
    // yet the next item is still 20. The slices then go on at 45 and end at 60.
    onDemand.grid->AppendSourceRows(20, 25);
    onDemand.grid->SortByColumn(ScName + 1, false);
    onDemand.grid->AppendSourceRows(45, 15);
    // The sort made the rows listed up to then; the 15 appended after it are still unmade and
    // stand unsorted at the end.
    EXPECT_GT(onDemand.grid->Data().PendingCount(), 0);
    eager.grid->SortByColumn(ScName + 1, false);
    // The names are unique for 60 items, so the earlier sort leaves no trace in the final order.
    onDemand.grid->SortByColumn(ScName + 1, false);
    const QStringList want = snapshot(*eager.grid);
    const QStringList got = snapshot(*onDemand.grid);
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << "line " << i;
    EXPECT_EQ(onDemand.grid->Data().FindRowByRegID(5000 + Items - 1) >= 0, true);
}

TEST(GridRowSource, SearchAndSelectionReadTheRowsTheyNeed)
{
    constexpr int Items = 400;
    GridOwner eager, onDemand;
    for (GridOwner* owner : {&eager, &onDemand})
        initSample(*owner->grid);
    fillEagerly(*eager.grid, Items);
    onDemand.grid->SetRowSource(Items, std::make_shared<SampleSource>(Items));
    for (GridOwner* owner : {&eager, &onDemand}) {
        SCOPED_TRACE(owner == &eager ? "eager" : "on demand");
        CExtGrid& g = *owner->grid;
        int row = -1, position = -1;
        // Item 396 is the last one with a note, so the search has to read through almost the whole
        // list.
        ASSERT_TRUE(g.FindText(QStringLiteral("note 396"), row, position, false, true));
        EXPECT_EQ(row, 396);
        EXPECT_EQ(position, ScNote);
        EXPECT_EQ(g.GetCellText(row + 1, position + 1), QStringLiteral("note 396"));
        // The current row ticked: the selection is every ticked row.
        g.SetCurRow(1);
        std::vector<s_GridSelItem> items;
        int current = -1;
        // Odd items are ticked, 200 of 400: the first is item 1 with key 1001, the last item 399
        // with rID 5399. Row 1 is current and comes first, hence index 0.
        GetGridSelection(g, items, current, 0, ScCheck);
        ASSERT_EQ(items.size(), std::size_t(Items / 2));
        EXPECT_EQ(items[0].rowKey, 1001);
        EXPECT_EQ(items.back().rowRID, 5000 + Items - 1);
        EXPECT_EQ(current, 0);
    }
}

TEST(GridRowSource, OnlyTheRowsReadOrPaintedAreMade)
{
    constexpr int Items = 20000;
    GridOwner owner;
    CExtGrid& g = *owner.grid;
    const auto source = showSource(owner, Items, Items);
    EXPECT_EQ(source->made, 0);
    EXPECT_EQ(g.Data().PendingCount(), Items);

    // Keys and rIDs are known without making rows.
    EXPECT_EQ(g.Data().FindRow(1000 + 15000), 15000);
    EXPECT_EQ(g.Data().FindRowByRegID(5000 + 19999), 19999);
    EXPECT_EQ(g.Data().PeekRow(7).key, 1007);
    EXPECT_EQ(source->made, 0);
    g.SelectRowByKey(1000 + 12345);
    const int selected = source->made;  // the view may read the cells it scrolled to
    EXPECT_EQ(g.GetCurRowKey(), 1000 + 12345);
    EXPECT_EQ(source->made, selected);

    // A read makes its row, once.
    EXPECT_EQ(g.Data().GetRow(9000).cells[ScNote].text, QStringLiteral("note 9000"));
    // Control row 9001 is data row 9000, which the line above has made already, so the two reads
    // add one fill together.
    EXPECT_EQ(g.TextMatrix(9001, ScNote + 1), QStringLiteral("note 9000"));
    EXPECT_EQ(source->made, selected + 1);

    // Painting makes the rows shown.
    g.SetTopRow(1);
    // Taken before events run again: the paint after the scroll comes from the event loop, hence
    // the wait for the count to grow.
    const int before = source->made;
    EXPECT_TRUE(QTest::qWaitFor([&] { return source->made > before; }, 5000));
    // Renders the whole window at once, so the first rows are painted for certain before they are
    // checked.
    owner.grab();
    EXPECT_TRUE(g.Data().IsMade(0));
    EXPECT_TRUE(g.Data().IsMade(5));
    EXPECT_LT(source->made, 200) << "only the rows painted";

    // Sorting needs every row's value.
    g.SortByColumn(ScWhen + 1, false);
    EXPECT_EQ(g.Data().PendingCount(), 0);
    // Equal, not just at least: the rows read or painted earlier are not made a second time by the
    // sort.
    EXPECT_EQ(source->made, Items);

    // A fill of every row at once ends the source.
    g.SetRowCount(3);
    EXPECT_EQ(g.RowSource(), nullptr);
    EXPECT_EQ(g.Data().PendingCount(), 0);
    EXPECT_EQ(g.TextMatrix(1, ScName + 1), QString());
}

TEST(GridRowSource, RowsAppendedBelowThePageRepaintNothing)
{
    // A list still read: rows arrive in slices. Only a slice that reaches
    // the page (the list is shorter than the page) is painted.
    struct PaintCounter : QObject {
        int paints = 0;
        // Returns false so that the viewport still gets the event; a swallowed paint would make no
        // rows.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    };
    GridOwner owner;
    CExtGrid& g = *owner.grid;
    showSource(owner, 5000, 5);
    PaintCounter counter;
    g.viewport()->installEventFilter(&counter);

    struct Case {
        const char* what;
        int first, count;
        bool painted;
    };
    // The cases build on one another: each starts at the item where the one before ended (5, 10,
    // 210, 510), so they can't be reordered or run alone.
    const Case cases[] = {
        {"the page still has room", 5, 5, true},
        {"the page fills up", 10, 200, true},
        {"below the full page", 210, 300, false},
        {"far below", 510, 4000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Paints still due from the step before are run off first, or they would count for this
        // case.
        ASSERT_TRUE(zq::test::HandlePending());
        counter.paints = 0;
        const int maximum = g.verticalScrollBar()->maximum();
        g.AppendSourceRows(c.first, c.count);
        if (c.painted) {
            EXPECT_TRUE(zq::test::WaitFor([&] { return counter.paints > 0; }));
            EXPECT_TRUE(g.Data().IsMade(c.first)) << "the new row on the page is shown";
        } else {
            // Lets a paint that the append may have scheduled happen, so that a count of 0 means
            // something.
            ASSERT_TRUE(zq::test::HandlePending());
            EXPECT_EQ(counter.paints, 0);
            EXPECT_GT(g.verticalScrollBar()->maximum(), maximum) << "the scroll bar takes the new rows in";
            EXPECT_FALSE(g.Data().IsMade(c.first));
        }
    }
    // The rows below are there to scroll to, and they are painted there.
    g.SetTopRow(4000);
    // Control row 4000 is data row 3999, the first one on the page.
    EXPECT_TRUE(zq::test::WaitFor([&] { return g.Data().IsMade(3999); }));
    EXPECT_GT(counter.paints, 0);
    // A removal above shifts the page: painted again.
    ASSERT_TRUE(zq::test::HandlePending());
    counter.paints = 0;
    // Data row 3990 is itself out of sight, nine rows above the top of the page.
    g.RemoveRow(3990);
    EXPECT_TRUE(zq::test::WaitFor([&] { return counter.paints > 0; }));
}
