// CExtGridData: the row store of the extended grid. Rows are kept in display
// order; each row holds one typed cell per visible column. Rows may be made
// on demand: such a row holds the item of a row source and is made (emptied,
// then filled by the maker) the first time it is read through GetRow.
#pragma once

#include "ui/grid/GridTypes.h"

#include <functional>
#include <memory>
#include <vector>

namespace zq::grid { class GridRowSource; }

class CExtGridData {
public:
    // Number of cells per row (the visible columns); existing rows are resized.
    void SetColumnCount(int cells);
    int ColumnCount() const { return m_cells; }
    int RowCount() const { return int(m_rows.size()); }

    // Throws CZQException (a user exception) for an index out of range.
    // A row not made yet is made first.
    zq::grid::s_GridRow& GetRow(int row);
    const zq::grid::s_GridRow& GetRow(int row) const;
    // The row as stored, not made: of a row not made yet only the key and
    // the rID hold. Throws as GetRow does.
    const zq::grid::s_GridRow& PeekRow(int row) const;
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
    // Leaves n rows made on demand: row i is item i of `source`, with its key
    // and rID; `make(row, item)` fills a row when it is first read, after the
    // store has emptied it. Rows kept in place are emptied only then.
    using RowMaker = std::function<void(int row, int item)>;
    void ResetOnDemand(int rows, int height, const zq::grid::GridRowSource& source, RowMaker make);
    // Appends n rows made on demand by the source given to ResetOnDemand:
    // items firstItem, firstItem + 1, ... Nothing without a source.
    void AppendOnDemand(int firstItem, int rows, int height);
    bool IsMade(int row) const { return m_pending == 0 || !IsValidRow(row) || m_rows[std::size_t(row)]->sourceItem < 0; }
    int PendingCount() const { return m_pending; }
    // Makes the row if it is not made yet (nothing for an index out of range).
    void MakeRow(int row)
    {
        if (m_pending > 0 && !IsMade(row))
            Make(row);
    }
    // Makes every row not made yet, in memory order.
    void MakeAll();
    // Puts the rows in the given order: order[i] is the old index of new row i.
    void Permute(const std::vector<int>& order);

    // Visits every row with its display index in the order the rows were
    // made, which is their order in memory: a pass over many rows then reads
    // memory front to back instead of jumping about.
    // The cell at `position` of rows ahead (and its text, for a visit that
    // reads `texts`) are fetched early, one step of the chain row -> cell ->
    // text at a time, so that a pass over more rows than the caches hold
    // waits for memory once per row instead of two or three times; a visit
    // of values alone fetches no text. Rows not made yet are made first.
    template <class F>
    void ForEachInMemoryOrder(int position, bool texts, F visit) const
    {
        if (m_pending > 0)
            const_cast<CExtGridData*>(this)->MakeAll();
        const std::size_t n = m_created.size();
        const std::size_t p = std::size_t(position);
        for (std::size_t k = 0; k < n; ++k) {
            if (k + 24 < n)
                __builtin_prefetch(m_created[k + 24]);
            if (k + 16 < n)
                __builtin_prefetch(m_created[k + 16]->cells.data() + p);
            if (texts && k + 8 < n && p < m_created[k + 8]->cells.size())
                __builtin_prefetch(m_created[k + 8]->cells[p].text.constData());
            visit(*m_created[k], m_createdIndex[k]);
        }
    }

private:
    // A row, with its empty cells or (a row made on demand) none yet.
    std::unique_ptr<zq::grid::s_GridRow> NewRow(int height, bool withCells) const;
    int AddRow(int height, bool withCells);
    void Renumber(int from);
    void Make(int row);
    // n rows in memory order, the rows kept in place emptied or left as they
    // are; with a source every row is its item (the row made on demand).
    void Relist(int rows, int height, bool empty, const zq::grid::GridRowSource* source);
    static void TakeItem(zq::grid::s_GridRow& row, int item, const zq::grid::GridRowSource& source);
    // Empties a row kept in place, keeping its slot in the order of making.
    void EmptyRow(zq::grid::s_GridRow& row, int height) const;

    std::vector<std::unique_ptr<zq::grid::s_GridRow>> m_rows;
    std::vector<zq::grid::s_GridRow*> m_created;  // the same rows in the order they were made
    std::vector<int> m_createdIndex;              // the display index of each of them
    int m_cells = 0;
    int m_pending = 0;  // rows not made yet
    RowMaker m_make;
    const zq::grid::GridRowSource* m_source = nullptr;
};
