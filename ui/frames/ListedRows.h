// CListedRows: the rows of a manager list held by the view, in the order of
// the last search with rows added since at the end, and a map from each
// listed record's rID (or, for a list of rows several of which may belong to
// one record, each row's key) to its row. A row that leaves the list (hidden, or its
// record gone) becomes an empty slot, so the other rows keep their places.
// The rows live in a deque: a list that grows to many rows never holds its
// rows twice while it moves them to a larger block.
#pragma once

#include "ui/WindowHelpers.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridTypes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zq::frames {

template <class Row>
class CListedRows
{
public:
    // The listed row of the record; null when it is not listed.
    Row* Find(std::int64_t rID)
    {
        const auto it = m_index.find(rID);
        return it == m_index.end() ? nullptr : &m_rows[it->second];
    }
    const Row* Find(std::int64_t rID) const
    {
        const auto it = m_index.find(rID);
        return it == m_index.end() ? nullptr : &m_rows[it->second];
    }

    // Replaces the list by `rows`, each listed under rIDOf(row); the map gets
    // room for `expected` records.
    template <class RIdOf>
    void Assign(std::vector<Row> rows, std::size_t expected, RIdOf rIDOf)
    {
        m_rows.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        m_index.clear();
        m_index.reserve(expected);
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            m_index[rIDOf(m_rows[i])] = i;
    }

    void Append(std::int64_t rID, Row row)
    {
        m_rows.push_back(std::move(row));
        m_index[rID] = m_rows.size() - 1;
    }

    // The record leaves the list: its row becomes an empty slot. False when
    // it was not listed.
    bool Forget(std::int64_t rID)
    {
        const auto it = m_index.find(rID);
        if (it == m_index.end())
            return false;
        m_rows[it->second] = Row {};
        m_index.erase(it);
        return true;
    }

    // Calls f(rID, row) for every listed record, in no particular order.
    template <class F>
    void ForEachListed(F f) const
    {
        for (const auto& [rID, row] : m_index)
            f(rID, m_rows[row]);
    }

    // The rIDs of the listed records, in the order of their rows.
    std::vector<std::int64_t> ListedRIDs() const
    {
        std::vector<std::pair<std::size_t, std::int64_t>> byRow;
        byRow.reserve(m_index.size());
        for (const auto& [rID, row] : m_index)
            byRow.emplace_back(row, rID);
        std::sort(byRow.begin(), byRow.end());
        std::vector<std::int64_t> out;
        out.reserve(byRow.size());
        for (const auto& entry : byRow)
            out.push_back(entry.second);
        return out;
    }

    const std::deque<Row>& Rows() const { return m_rows; }

    // The record leaves the list and its grid row (found by the row's rID) goes.
    void Remove(CExtGrid& grid, std::int64_t rID)
    {
        if (!Forget(rID))
            return;
        const int gridRow = grid.Data().FindRowByRegID(rID);
        if (gridRow >= 0)
            grid.RemoveRow(gridRow);
    }

    // The selected rows leave the list, from the last; nothing is deleted.
    void Hide(CExtGrid& grid, const std::vector<zq::grid::s_GridSelItem>& selected)
    {
        for (auto it = selected.rbegin(); it != selected.rend(); ++it)
            Remove(grid, it->rowRID);
    }
    // The same for a list whose rows are listed under their keys (several
    // rows may belong to one record): each selected row goes by its key.
    void HideByKey(CExtGrid& grid, std::vector<zq::grid::s_GridSelItem> selected)
    {
        std::sort(selected.begin(), selected.end(), [](const auto& a, const auto& b) { return a.row > b.row; });
        for (const zq::grid::s_GridSelItem& item : selected) {
            Forget(item.rowKey);
            grid.RemoveRow(item.row);
        }
    }

    // Reads every listed record again through update(rID), with the grid's
    // redraw off and its scroll position and current cell kept. An update
    // that answers false (a read that failed) ends the walk: the rows not
    // read yet stay as they show.
    template <class Update>
    void Refresh(CExtGrid& grid, Update update)
    {
        CExtWaitCursor wait;
        const std::vector<std::int64_t> listed = ListedRIDs();
        CExtGridRedrawLock lock(grid);
        grid.SaveViewState();
        for (const std::int64_t rID : listed) {
            if constexpr (std::is_same_v<std::invoke_result_t<Update&, std::int64_t>, bool>) {
                if (!update(rID))
                    break;
            } else {
                update(rID);
            }
        }
        grid.RestoreViewState();
    }

private:
    std::deque<Row> m_rows;
    std::unordered_map<std::int64_t, std::size_t> m_index;
};

} // namespace zq::frames
