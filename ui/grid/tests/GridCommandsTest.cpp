// The grid's right-click menu, the column choice and checking a selection.
#include "ui/grid/tests/GridTestSupport.h"

#include "ui/grid/GridCommands.h"

#include "core/CIniFile.h"

#include <QHeaderView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zq::grid;
using zq::test::GridOwner;
using zq::test::columnTable;
using zq::test::gridColumn;

namespace {

// A shown grid of five rows with three visible columns and a hidden one. The check column "Mark"
// is column 1 of the table but column 2 of the control, where column 0 holds the row numbers.
struct CommandsFixture {
    CommandsFixture()
    {
        cols = columnTable({gridColumn("Name", GD_TEXT), gridColumn("Mark", GD_CHECK, 600, true), gridColumn("City", GD_TEXT),
                            gridColumn("Hidden", GD_INT, 900, false, 0, 7)});
        // Positions 0, 1 and 2 form an unbroken run. "Hidden" has position 7, which does not
        // continue the run, so that column is not shown.
        cols[0].position = 0;
        cols[1].position = 1;
        cols[2].position = 2;
        owner.grid->Init(cols.data(), true, 700, false);
        owner.grid->SetRowCount(5);
        for (int r = 0; r < 5; ++r) {
            // Keys and rIDs come from different ranges, so row 4 can be recognised by key 14 and
            // rID 24 after the columns are rebuilt.
            owner.grid->Data().GetRow(r).key = 10 + r;
            owner.grid->Data().GetRow(r).rID = 20 + r;
        }
        // The menu tests take mouse points from cell rectangles, which mean something only once
        // the window has been laid out.
        owner.show();
        // An ASSERT macro returns from the function and cannot be used in a constructor, hence
        // EXPECT.
        EXPECT_TRUE(zq::test::WaitForLayout(&owner));
    }
    GridOwner owner;
    std::vector<s_GridColumn> cols;
};

} // namespace

TEST(GridCommands, MenuDependsOnWhereTheMouseIs)
{
    CommandsFixture fx;
    // CellRect counts in the control's rows and columns: row 0 is the header and column 0 the row
    // numbers, so (0, 0) is the top left corner.
    const QRect corner = fx.owner.grid->CellRect(0, 0);
    auto items = GridContextMenuItems(*fx.owner.grid, corner.center());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].first, CmdSelectColumns);
    EXPECT_EQ(items[0].second, "Select columns");
    // Control cell (2, 2) is data row 1 in the "Mark" column. The check commands are offered over
    // a check column only; the "Name" cell beside it has no menu.
    items = GridContextMenuItems(*fx.owner.grid, fx.owner.grid->CellRect(2, 2).center());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].second, "Check selection");
    EXPECT_EQ(items[1].first, CmdUncheckSelection);
    EXPECT_TRUE(GridContextMenuItems(*fx.owner.grid, fx.owner.grid->CellRect(2, 1).center()).empty());
    EXPECT_EQ(GridContextMenuItems(*fx.owner.grid, fx.owner.grid->CellRect(0, 2).center()).size(), 2u)
        << "over the check column's title";
    // The point keeps the x of the check column, so only its height can be the reason for the
    // empty menu.
    const QPoint belowTheRows(fx.owner.grid->CellRect(2, 2).center().x(),
                              fx.owner.grid->viewport()->geometry().bottom() - 4);
    // If the rows filled the window, the point would lie on a row and the next check would prove
    // nothing.
    ASSERT_GT(belowTheRows.y(), fx.owner.grid->CellRect(5, 2).bottom());
    EXPECT_TRUE(GridContextMenuItems(*fx.owner.grid, belowTheRows).empty()) << "the list's empty room is no column's";
    // The return value tells whether the command was one of the grid's: 1 for a known command, 0
    // for the foreign number 33000.
    EXPECT_EQ(ExtGridOnCommand(*fx.owner.grid, CmdCheckSelection, true), 1);
    EXPECT_EQ(ExtGridOnCommand(*fx.owner.grid, 33000, true), 0);
}

TEST(GridCommands, CheckAndUncheckTheSelectedRows)
{
    CommandsFixture fx;
    const int on = 1;
    // Row 3 is checked beforehand to show that the command sets the state and does not toggle it;
    // a toggle would clear this row.
    fx.owner.grid->SetCell(3, 1, &on);
    // SetCurRow takes a data row, while SetCol and SetRowSel take the control's numbers. Data row
    // 1 is control row 2, and control row 4 is data row 3.
    fx.owner.grid->SetCurRow(1);
    fx.owner.grid->SetCol(2);
    fx.owner.grid->SetRowSel(4);  // rows 1 to 3 selected in the control
    ExtGridOnCommand(*fx.owner.grid, CmdCheckSelection, false);
    std::vector<int> states;
    for (int r = 0; r < 5; ++r)
        states.push_back(fx.owner.grid->Data().GetCell(r, 1).value.Int());
    EXPECT_EQ(states, (std::vector<int>{0, 1, 1, 1, 0}));
    ExtGridOnCommand(*fx.owner.grid, CmdUncheckSelection, false);
    states.clear();
    for (int r = 0; r < 5; ++r)
        states.push_back(fx.owner.grid->Data().GetCell(r, 1).value.Int());
    EXPECT_EQ(states, (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST(GridCommands, SelectColumnsReordersKeepsKeysAndAsksForARefresh)
{
    CommandsFixture fx;
    std::vector<s_GridColumnChoice> offered;
    // The selector takes the place of the dialog: it gets the current list, changes it and returns
    // true to accept. The list is saved before it is replaced, so the test can check what was
    // offered.
    SetColumnSelector([&](std::vector<s_GridColumnChoice>& items) {
        offered = items;
        // City first, then the hidden one; Name and Mark hidden.
        items = {{2, true, "City"}, {3, true, "Hidden"}, {0, false, "Name"}, {1, false, "Mark"}};
        return true;
    });
    ExtGridOnCommand(*fx.owner.grid, CmdSelectColumns, false);
    ASSERT_EQ(offered.size(), 4u);
    // Shown columns are offered first in display order, then the hidden one, which keeps its table
    // index 3.
    EXPECT_EQ(offered[0].title, "Name");
    EXPECT_TRUE(offered[2].shown);
    EXPECT_EQ(offered[3].index, 3);
    EXPECT_FALSE(offered[3].shown);
    EXPECT_EQ(fx.owner.grid->VisibleCount(), 2);
    EXPECT_EQ(fx.owner.grid->TextMatrix(0, 1), "City");
    EXPECT_EQ(fx.owner.grid->TextMatrix(0, 2), "Hidden");
    // Changing the columns must not lose rows: count, key and rID survive, and the owner gets a
    // single refresh command.
    EXPECT_EQ(fx.owner.grid->Data().RowCount(), 5);
    EXPECT_EQ(fx.owner.grid->Data().GetRow(4).key, 14);
    EXPECT_EQ(fx.owner.grid->Data().GetRow(4).rID, 24);
    EXPECT_EQ(fx.owner.commands, std::vector<int>{int(CmdRefresh)});

    fx.owner.commands.clear();
    // Returning false cancels the choice, so the owner must not be asked to refresh.
    SetColumnSelector([](std::vector<s_GridColumnChoice>&) { return false; });
    ExtGridOnCommand(*fx.owner.grid, CmdSelectColumns, false);
    EXPECT_TRUE(fx.owner.commands.empty()) << "cancelled";
    // The selector is shared by all grids and the first one held references to locals of this
    // test, so none may stay behind.
    SetColumnSelector(nullptr);
}

// A grid whose layout came from the layout file keeps the user's choice of
// columns there at once.
TEST(GridCommands, ChosenColumnsAreKeptInTheLayoutFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gui.ini"));
    CommandsFixture fx;
    // The file does not exist yet. Loading from it still ties the grid to this path and to the
    // name LIST, and that is what makes the later choice get saved.
    fx.owner.grid->LoadLayout(CIniFile(path), QStringLiteral("LIST"));
    SetColumnSelector([](std::vector<s_GridColumnChoice>& items) {
        items = {{2, true, "City"}, {0, true, "Name"}, {1, false, "Mark"}, {3, false, "Hidden"}};
        return true;
    });
    ExtGridOnCommand(*fx.owner.grid, CmdSelectColumns, false);
    SetColumnSelector(nullptr);
    // Opened after the command, so the values are read from the file that the grid wrote.
    const CIniFile ini(path);
    struct Case { int index; const char* colIndex; };
    // The cases go by table index, not by display order: "City" (2) comes first and stores 1,
    // "Name" (0) comes second and stores 2, and the two hidden columns store 0.
    for (const Case& c : {Case{0, "2"}, Case{1, "0"}, Case{2, "1"}, Case{3, "0"}}) {  // position + 1, 0 hidden
        QString stored;
        EXPECT_TRUE(ini.GetString(QStringLiteral("%1-COLINDEX").arg(c.index), stored, QStringLiteral("GRID-LIST")));
        EXPECT_EQ(stored, QString::fromLatin1(c.colIndex)) << c.index;
    }
    // A grid that never met the layout file writes nothing.
    CommandsFixture other;
    EXPECT_FALSE(other.owner.grid->SaveKnownLayout());
}

// The two halves of "Select columns" as a view uses them, down to a grid
// with no shown column.
TEST(GridCommands, ColumnListHalves)
{
    CommandsFixture fx;
    std::vector<s_GridColumnChoice> items;
    ExtGridGetColumnList(*fx.owner.grid, items);
    ASSERT_EQ(items.size(), 4u);
    std::vector<int> order;
    for (const auto& item : items)
        order.push_back(item.index * (item.shown ? 1 : -1));
    EXPECT_EQ(order, (std::vector<int> {0, 1, 2, -3})) << "shown in display order, then hidden";

    struct Case {
        const char* what;
        std::vector<s_GridColumnChoice> chosen;
        std::vector<QString> shown;
    };
    // In the second case "Name" is marked as shown but follows the hidden "Mark", so it is hidden
    // too. The third case leaves no column, which is allowed here.
    const std::vector<Case> cases = {
        {"reordered", {{2, true, "City"}, {0, true, "Name"}, {1, false, "Mark"}, {3, false, "Hidden"}}, {"City", "Name"}},
        {"the first hidden item ends the shown ones",
         {{3, true, "Hidden"}, {1, false, "Mark"}, {0, true, "Name"}, {2, false, "City"}}, {"Hidden"}},
        {"all hidden", {{0, false, "Name"}, {1, false, "Mark"}, {2, false, "City"}, {3, false, "Hidden"}}, {}},
        {"everything again", {{0, true, "Name"}, {1, true, "Mark"}, {2, true, "City"}, {3, true, "Hidden"}},
         {"Name", "Mark", "City", "Hidden"}},
    };
    // The cases run on the same grid, each starting from the result of the one before. The last
    // one therefore has to bring the columns back from a grid that shows none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx.owner.commands.clear();
        ExtGridApplyColumnList(*fx.owner.grid, c.chosen);
        std::vector<QString> shown;
        for (int p = 0; p < fx.owner.grid->VisibleCount(); ++p)
            shown.push_back(fx.owner.grid->GetColumnAt(p)->Title());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(fx.owner.grid->Data().RowCount(), 5);
        EXPECT_EQ(fx.owner.grid->Data().GetRow(2).key, 12) << "rows keep their keys";
        EXPECT_EQ(fx.owner.commands, std::vector<int> {int(CmdRefresh)});
    }
}

TEST(GridCommands, UncheckPastTheLastRowSkipsWhatIsNotThere)
{
    GridOwner owner;
    auto cols = columnTable({gridColumn("Mark", GD_CHECK, 600, true), gridColumn("Name", GD_TEXT)});
    owner.grid->Init(cols.data(), true, 700, true);  // with the empty last line
    owner.grid->SetRowCount(3);
    const int on = 1;
    for (int r = 0; r < 3; ++r)
        owner.grid->SetCell(r, 0, &on);
    owner.show();
    ASSERT_TRUE(zq::test::WaitForLayout(&owner));
    owner.grid->SetCurRow(1);
    owner.grid->SetCol(1);
    // Three data rows, the header and the empty line make 5 control rows, so the selection ends at
    // control row 4. That would be data row 3, which does not exist.
    owner.grid->SetRowSel(owner.grid->Rows() - 1);  // down to the empty line and beyond the data
    EXPECT_EQ(ExtGridOnCommand(*owner.grid, CmdUncheckSelection, false), 1);
    std::vector<int> states;
    for (int r = 0; r < owner.grid->Data().RowCount(); ++r)
        states.push_back(owner.grid->Data().GetCell(r, 0).value.Int());
    // Rows 1 and 2 are cleared; row 0 lies above the selection and stays checked.
    EXPECT_EQ(states, (std::vector<int> {1, 0, 0}));
    EXPECT_EQ(owner.grid->Data().RowCount(), 3) << "no row was made";
}
