// Where a right click in a list shows the host's function menu of its view:
// over the list's body, its rows and the empty room below and beside them
// (an empty list is all room), never over its header row or row numbers;
// and whether the menu is made for a row, or for none (what needs a row is
// then disabled).
#include "platform/qtlayer/MenuForNoRow.h"
#include "protocol/DynProtocol.h"
#include "ui/frames/GridFunctionMenu.h"
#include "ui/grid/tests/GridTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using zq::frames::FunctionMenuAt;

namespace {

int g_menus = 0;
bool g_forNoRow = false;

int CountMenu(QWidget* view, int, int, int place, int, int)
{
    g_menus += place == DYNPLACE_POPUP ? 1 : 0;
    g_forNoRow = zq::win::MenuForNoRow::IsFor(view);
    return 1;
}

// Where the right click goes; the menu key.
enum class At { Row, BelowRows, BesideColumns, HeaderRow, RowNumbers, MenuKey };

// A view with a list of two text columns and `rows` rows, shown offscreen.
struct ListWindow {
    explicit ListWindow(int rows)
    {
        using zq::test::gridColumn;
        columns = zq::test::columnTable({gridColumn("Name", zq::grid::GD_TEXT, 1500, false, 0, 0),
                                         gridColumn("Note", zq::grid::GD_TEXT, 1500, false, 0, 1)});
        EXPECT_EQ(view.grid->Init(columns.data(), true, 700, false), 0);
        view.grid->SetRowCount(rows);
        view.show();
        EXPECT_TRUE(zq::test::WaitForLayout(&view));
    }

    // A point of the grid (its own coordinates).
    QPoint Point(At at) const
    {
        const CExtGrid& grid = *view.grid;
        const QRect body = grid.viewport()->geometry();
        const QRect firstCell = grid.CellRect(1, 1);
        switch (at) {
        case At::Row: return firstCell.center();
        case At::BelowRows: return {grid.CellRect(0, 1).center().x(), body.bottom() - 4};
        case At::BesideColumns: return {body.right() - 4, firstCell.center().y()};
        case At::HeaderRow: return grid.CellRect(0, 1).center();
        case At::RowNumbers: return {grid.CellRect(1, 0).center().x(), body.bottom() - 4};
        case At::MenuKey: return {};
        }
        return {};
    }

    zq::test::GridOwner view;
    std::vector<zq::grid::s_GridColumn> columns;
};

TEST(GridFunctionMenu, TheListsBodyOffersTheViewsMenuAlsoWhereNoRowIs)
{
    zq::test::ensureApplication();
    s_DynServices services {};
    services.ShowFunctionMenu = CountMenu;
    constexpr int NoneCurrent = -1;
    constexpr int EmptyLineClicked = -2;  // a row current, then the empty last line clicked
    struct Case {
        const char* name;
        int rows;
        FunctionMenuAt where;
        At at;
        bool menu;
        bool forRow = false;  // the menu is made for a row (else for none: what needs one disabled)
        int current = 0;      // the row current before the click
    };
    const Case cases[] = {
        {"a row", 2, FunctionMenuAt::DataCell, At::Row, true, true},
        {"below the rows, one of them current", 2, FunctionMenuAt::DataCell, At::BelowRows, true, false},
        {"beside the columns", 2, FunctionMenuAt::DataCell, At::BesideColumns, true, false},
        {"an empty list", 0, FunctionMenuAt::DataCell, At::BelowRows, true, false, NoneCurrent},
        {"the header row", 2, FunctionMenuAt::DataCell, At::HeaderRow, false},
        {"the row numbers", 2, FunctionMenuAt::DataCell, At::RowNumbers, false},
        {"an empty list's header row", 0, FunctionMenuAt::DataCell, At::HeaderRow, false, false, NoneCurrent},
        {"anywhere in the view", 0, FunctionMenuAt::Anywhere, At::HeaderRow, true, false, NoneCurrent},
        {"the header row where the view offers its menu anywhere", 2, FunctionMenuAt::Anywhere, At::HeaderRow, true, false},
        {"nowhere", 2, FunctionMenuAt::Nowhere, At::BelowRows, false},
        {"the menu key, a row current", 2, FunctionMenuAt::DataCell, At::MenuKey, true, true},
        {"the menu key in an empty list", 0, FunctionMenuAt::DataCell, At::MenuKey, true, false, NoneCurrent},
        {"the menu key, the empty last line clicked after a row", 2, FunctionMenuAt::DataCell, At::MenuKey, true, false,
         EmptyLineClicked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListWindow list(c.rows);
        CExtGrid& grid = *list.view.grid;
        if (c.current >= 0)
            grid.SetCurRow(c.current);
        if (c.current == EmptyLineClicked) {
            grid.SetCurRow(1);
            const QPoint line = grid.CellRect(grid.Rows() - 1, 1).center() - grid.viewport()->pos();
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, line);
        }
        const QPoint at = list.Point(c.at);
        const QPoint global = c.at == At::MenuKey ? QPoint(-1, -1) : grid.mapToGlobal(at);
        ASSERT_TRUE(c.at == At::MenuKey || grid.rect().contains(at));
        g_menus = 0;
        g_forNoRow = false;
        const bool shown = ShowGridFunctionMenu(&services, grid, &list.view, global, 0, 0, c.where);
        EXPECT_EQ(shown, c.menu);
        EXPECT_EQ(g_menus, c.menu ? 1 : 0);
        if (c.menu) {
            EXPECT_EQ(g_forNoRow, !c.forRow) << "made for no row";
        }
        EXPECT_FALSE(zq::win::MenuForNoRow::IsFor(&list.view)) << "only while the menu is made and open";
    }
}

} // namespace
