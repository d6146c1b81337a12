// The grid's right-click menu and its commands.
#include "ui/grid/GridCommands.h"

#include "core/CAppLog.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/grid/CExtGrid.h"

#include <QMenu>

namespace zq::grid {

namespace {

// Builds the grid's context menu from the cell under the mouse and carries out its commands.
// ExtGridContextMenu only sends the chosen id to the owner; the work starts when ExtGridOnCommand
// is called with that id. A column choice runs from ExtGridGetColumnList through the installed
// selector to ExtGridApplyColumnList, with the definition index tying each item to its column. The
// check commands work on the selected rows of the grid's current column.
SelectColumnsFn& selector()
{
    static SelectColumnsFn fn;
    return fn;
}

void selectColumns(CExtGrid& grid)
{
    // Without a selector the command does nothing but log, yet ExtGridOnCommand still reports it
    // as handled.
    if (!selector()) {
        zq::RootLog().LogSource(QStringLiteral("ExtGridOnCommand"), LogLevel::Error, u"No column selection dialog");
        return;
    }
    std::vector<s_GridColumnChoice> items;
    ExtGridGetColumnList(grid, items);
    if (selector()(items))
        ExtGridApplyColumnList(grid, items);
}

void checkSelection(CExtGrid& grid, bool check)
{
    // The control counts columns from 1 with the row numbers at 0, display positions count from 0,
    // hence the - 1 here and the + 1 for BeginEdit.
    const s_GridColumn* col = grid.GetColumnAt(grid.Col() - 1);
    if (!col || col->domain != GD_CHECK)
        return;
    // A selection can be dragged upwards: Row 8 with RowSel 3 gives first 3 and last 8.
    const int first = std::min(grid.Row(), grid.RowSel()), last = std::max(grid.Row(), grid.RowSel());
    const int position = col->position;
    // Rows past the last data row (the empty last line) have no cell.
    for (int r = std::max(first, 1); r <= last && grid.Data().IsValidCell(r - 1, position); ++r) {
        // BeginEdit acts as a click and flips the cell, so only cells in the opposite state may
        // get it: value 0 when checking, 1 when unchecking. Without this test, cells already right
        // would be turned over.
        if (grid.Data().GetCell(r - 1, position).value.Int() == (check ? 0 : 1))
            grid.BeginEdit(r, position + 1, false, grid.CtrlId(), EditByPaste);  // the path of a click
    }
}

} // namespace

void SetColumnSelector(SelectColumnsFn fn)
{
    selector() = std::move(fn);
}

void ExtGridGetColumnList(CExtGrid& grid, std::vector<s_GridColumnChoice>& items)
{
    items.clear();
    for (int p = 0; p < grid.VisibleCount(); ++p)
        if (const s_GridColumn* c = grid.GetColumnAt(p))
            items.push_back({c->index, true, c->Title()});
    for (int i = 0; i < grid.ColumnCount(); ++i)
        if (grid.Column(i).position < 0)
            items.push_back({i, false, grid.Column(i).Title()});
}

void ExtGridApplyColumnList(CExtGrid& grid, const std::vector<s_GridColumnChoice>& items)
{
    std::vector<s_GridColumn> columns;
    // All columns start hidden, so one that the items leave out ends up hidden as well.
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        columns.push_back(grid.Column(i));
        columns.back().position = -1;
    }
    // The shown items come first; the first hidden one ends them.
    int next = 0;
    for (const auto& item : items) {
        if (!item.shown)
            break;
        // The position test also drops duplicates: items 4, 2, 4 put column 4 at 0 and column 2 at
        // 1, and the second 4 uses up no number. Indexes outside the definition are skipped the
        // same way.
        if (item.index >= 0 && item.index < int(columns.size()) && columns[std::size_t(item.index)].position < 0)
            columns[std::size_t(item.index)].position = next++;
    }

    // The rows keep their keys; the owner fills the cells again on Refresh.
    std::vector<std::pair<std::int64_t, std::int64_t>> keys;
    // Read before ReplaceColumns and written back by row index after SetRowCount, so row 5 has the
    // same key and rID as before.
    for (int r = 0; r < grid.Data().RowCount(); ++r)
        keys.emplace_back(grid.Data().GetRow(r).key, grid.Data().GetRow(r).rID);
    grid.ReplaceColumns(columns);
    grid.SetRowCount(int(keys.size()));
    for (int r = 0; r < int(keys.size()); ++r) {
        grid.Data().GetRow(r).key = keys[std::size_t(r)].first;
        grid.Data().GetRow(r).rID = keys[std::size_t(r)].second;
    }
    // The user's choice is kept in the layout file the grid came from.
    grid.SaveKnownLayout();
    // Sent last, so that the owner finds the new columns and the restored keys when it refills the
    // cells.
    grid.SendToOwner(zq::win::WM_COMMAND_ID, CmdRefresh, 0);
}

std::vector<std::pair<unsigned, QString>> GridContextMenuItems(CExtGrid& grid, const QPoint& at)
{
    int row = -1, col = -1;
    grid.HitTest(at, row, col);
    if (row == 0 && col == 0)
        return {{CmdSelectColumns, QStringLiteral("Select columns")}};
    // The empty room below the rows is the list's, not a column's: the
    // view's own menu goes there.
    if (col > 0 && row >= 0) {
        const s_GridColumn* c = grid.GetColumnAt(col - 1);
        if (c && c->domain == GD_CHECK)
            return {{CmdCheckSelection, QStringLiteral("Check selection")}, {CmdUncheckSelection, QStringLiteral("Uncheck selection")}};
    }
    return {};
}

int ExtGridContextMenu(CExtGrid& grid, int x, int y, QWidget* owner)
{
    const QPoint at(x, y);
    if (!grid.rect().contains(at))
        return 0;
    const auto items = GridContextMenuItems(grid, at);
    if (items.empty())
        return 0;
    QMenu menu(&grid);
    for (const auto& [id, text] : items)
        menu.addAction(text)->setData(id);
    // exec returns null when the user dismisses the menu; nothing is sent then, but the result is
    // still 1.
    if (QAction* chosen = menu.exec(grid.mapToGlobal(at)))
        zq::win::sendMsg(dynamic_cast<zq::win::MsgTarget*>(owner), zq::win::WM_COMMAND_ID, chosen->data().toUInt(), 0);
    return 1;
}

int ExtGridOnCommand(CExtGrid& grid, unsigned command, bool query)
{
    if (command != CmdSelectColumns && command != CmdCheckSelection && command != CmdUncheckSelection)
        return 0;
    // The query answers 1 by the command alone, even when the current column is not a check column
    // and running it would change nothing.
    if (query)
        return 1;
    if (command == CmdSelectColumns)
        selectColumns(grid);
    else
        checkSelection(grid, command == CmdCheckSelection);
    return 1;
}

} // namespace zq::grid
