// Selections of a grid and the Find commands.
#include "ui/grid/GridSelection.h"

#include "ui/grid/CExtGrid.h"
#include "core/ExtArrays.h"

#include <utility>

namespace zq::grid {

namespace {

// Collects a grid's selected rows as items, and moves the current row or cell to a record or text
// that was searched for. GetGridSelection prefers checked cells and falls back on the current row;
// GetGridSelectionKeyAsRID builds on it. Finding by RID needs the converter, held once per
// process, so it has to be set first.
RidToRIdFn& converter()
{
    static RidToRIdFn fn;
    return fn;
}

} // namespace

void SetRidToRIdConverter(RidToRIdFn fn)
{
    converter() = std::move(fn);
}

void GetGridSelection(CExtGrid& grid, std::vector<s_GridSelItem>& items, int& currentIndex, int, int column)
{
    currentIndex = -1;
    const int cur = grid.GetCurRow();
    const CExtGridData& data = grid.Data();
    // Without a valid current row nothing is collected, even if other rows are checked.
    if (!data.IsValidRow(cur))
        return;

    std::vector<s_GridCheckedCell> checked;
    if (column == -1) {
        for (int i = 0; i < grid.ColumnCount(); ++i)
            if (grid.Column(i).domain == GD_CHECK && grid.Column(i).position >= 0)
                grid.CollectCheckedCells(i, checked);
    } else if (column >= 0 && column < grid.ColumnCount() && grid.Column(column).position >= 0) {
        const int p = grid.Column(column).position;
        // The checks count only if the current row is checked too: with rows 2 and 5 checked and
        // row 3 current, the result is row 3 alone.
        if (data.GetRow(cur).cells[std::size_t(p)].value.Int() != 0)
            grid.CollectCheckedCells(column, checked);
    }

    if (!checked.empty()) {
        for (const auto& c : checked) {
            const s_GridRow& row = data.GetRow(c.row);
            // The first item of the current row wins. The index counts from the start of `items`,
            // including what the caller already had there, since this method appends and never
            // clears.
            if (c.row == cur && currentIndex < 0)
                currentIndex = int(items.size());
            items.push_back({row.key, row.rID, c.key, grid.Column(c.column).reference, c.row, 0, 1, 0});
        }
        return;
    }
    // With -1 there is no fallback: no checked cell means no items.
    if (column == -1)
        return;

    // Nothing checked: the current row, with its cell at the control's current column.
    const s_GridRow& row = data.GetRow(cur);
    const int p = grid.Col() - 1;
    const s_GridColumn* col = grid.GetColumnAt(p);
    const std::int64_t cellKey = data.IsValidColumn(p) ? row.cells[std::size_t(p)].key : 0;
    currentIndex = int(items.size());
    items.push_back({row.key, row.rID, cellKey, col ? col->reference : 0, cur, 0, 1, 0});
}

void GetGridSelectionKeyAsRID(CExtGrid& grid, std::vector<s_GridSelItem>& items, int& currentIndex, int unused,
                              int column)
{
    // Only the items appended by this call are swapped; earlier ones keep their order of key and
    // RID.
    const std::size_t first = items.size();
    GetGridSelection(grid, items, currentIndex, unused, column);
    for (std::size_t i = first; i < items.size(); ++i)
        std::swap(items[i].rowKey, items[i].rowRID);
}

int FindInGrid(CExtGrid& grid, int mode, const QString& text)
{
    // The focus moves before the search, so the grid has it even when nothing is found.
    grid.setFocus(Qt::OtherFocusReason);
    if (mode == 1) {
        const QString rid = text.trimmed();
        if (!IsRIDText(rid) || !converter())
            return 0;
        const std::int64_t rID = converter()(rid);
        if (rID <= 0)
            return 0;
        const int row = grid.Data().FindRowByRegID(rID);
        // A record that exists but has no row in this grid also gives 0.
        return row < 0 ? 0 : grid.SetCurRow(row);
    }
    if (mode == 2) {
        int row = 0, position = 0;
        if (!grid.FindText(text, row, position, false, false) && !grid.FindText(text, row, position, false, true))
            return 0;
        grid.GoToCell(row, position);
        return 1;
    }
    return 0;
}

} // namespace zq::grid
