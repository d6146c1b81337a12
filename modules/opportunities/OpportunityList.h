// OpportunityList: the rows a list of opportunities holds (the manager, the
// opportunities of an account) beside its grid: the items in list order, an
// index from rID to item, filling the grid, reading one record again,
// removing, updating or appending its row, and the edits of its cells.
#pragma once

#include "modules/opportunities/OpportunityItem.h"

#include "platform/qtlayer/WinTypes.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CExtGrid;
struct s_RecordChange;

namespace zq::grid {
struct s_GridCellChange;
}

namespace zq::deals {

class OpportunityList
{
public:
    explicit OpportunityList(CExtGrid& grid) : m_grid(grid) {}

    // The user's check mark of the listed row of the rID (0 when not listed).
    int CheckOf(std::int64_t rID) const;
    bool IsListed(std::int64_t rID) const { return m_index.count(rID) != 0; }
    // A change notice the list looks at: one of an opportunity, or of a listed
    // record (a record that is gone no longer names its table).
    bool Concerns(const s_RecordChange& change) const;
    // The rIDs of the rows listed now, in list order.
    std::vector<std::int64_t> ListedRIDs() const;
    // The found rows replace the list; the grid shows them, one row each.
    void Replace(std::vector<s_OpportunityItem> found, int gridMax);
    // The record as the list shows it: false when it is gone or is not an
    // opportunity. The check mark of its listed row is kept.
    bool Read(std::int64_t rID, s_OpportunityItem& item) const;
    // Its row, its index entry and its item (left empty) go.
    void Remove(std::int64_t rID);
    // Updates the listed row, or appends one with `add`; `select` makes it current.
    void Put(const s_OpportunityItem& item, bool add, bool select);
    // The user's edit of a cell: the check column stores the mark (accepted,
    // 1); the text and subject open the record (refused, 0); others refuse.
    zq::win::LRESULT CellChanged(const zq::grid::s_GridCellChange& change);
    void SetGridRow(int row, const s_OpportunityItem& item);

private:
    void RebuildIndex(int gridMax);

    CExtGrid& m_grid;
    // An item whose row is gone is left empty (opportunity ID 0).
    std::vector<s_OpportunityItem> m_items;
    std::unordered_map<std::int64_t, int> m_index;  // rID -> index in m_items
};

} // namespace zq::deals
