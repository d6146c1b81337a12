// CExtGridData: the row store of the extended grid. Rows are kept in display
// order; each row holds one typed cell per visible column.
#pragma once

#include "ui/grid/GridTypes.h"

#include <memory>
#include <vector>

class CExtGridData {
public:
    // Number of cells per row (the visible columns); existing rows are resized.
    void SetColumnCount(int cells);
    int ColumnCount() const { return m_cells; }
    int RowCount() const { return int(m_rows.size()); }

    // Throws CZQException (a user exception) for an index out of range.
    zq::grid::s_GridRow& GetRow(int row);
    const zq::grid::s_GridRow& GetRow(int row) const;
    zq::grid::s_GridCell& GetCell(int row, int position) { return GetRow(row).cells.at(std::size_t(position)); }

    bool IsValidRow(int row) const { return row >= 0 && row < RowCount(); }
    bool IsValidColumn(int position) const { return position >= 0 && position < m_cells; }
    bool IsValidCell(int row, int position) const { return IsValidRow(row) && IsValidColumn(position); }

    int FindRow(std::int64_t key) const;
    int FindRowByRegID(std::int64_t rID) const;

    // Appends an empty row; returns its index.
    int AddRow(int height = 300);
    void InsertRow(int at, int height = 300);
    void RemoveRow(int row);
    // Leaves n empty rows (rows kept in place are emptied, not freed).
    void Reset(int rows, int height = 300);
    void SwapRows(int a, int b);
    // Puts the rows in the given order: order[i] is the old index of new row i.
    void Permute(const std::vector<int>& order);

    // Visits every row with its display index in the order the rows were
    // made, which is their order in memory: a pass over many rows then reads
    // memory front to back instead of jumping about.
    // The cell at `position` of rows a little ahead is fetched early.
    template <class F>
    void ForEachInMemoryOrder(int position, F visit) const
    {
        const std::size_t n = m_created.size();
        for (std::size_t k = 0; k < n; ++k) {
            if (k + 16 < n)
                __builtin_prefetch(m_created[k + 16]);
            if (k + 8 < n)
                __builtin_prefetch(m_created[k + 8]->cells.data() + position);
            visit(*m_created[k], m_createdIndex[k]);
        }
    }

private:
    std::unique_ptr<zq::grid::s_GridRow> NewRow(int height) const;
    void Renumber(int from);

    std::vector<std::unique_ptr<zq::grid::s_GridRow>> m_rows;
    std::vector<zq::grid::s_GridRow*> m_created;  // the same rows in the order they were made
    std::vector<int> m_createdIndex;              // the display index of each of them
    int m_cells = 0;
};
