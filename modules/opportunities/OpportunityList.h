// OpportunityList: the rows a list of opportunities holds (the manager, the
// opportunities of an account) beside its grid: the listed rows with their
// rIDs, listing a statement's rows (the first page at once, the rest while
// the user sees it), reading one record again, removing, updating or
// appending its row, and the edits of its cells.
#pragma once

#include "modules/opportunities/OpportunityItem.h"

#include "platform/qtlayer/WinTypes.h"
#include "ui/frames/ListedRows.h"
#include "ui/frames/ListedRowsStream.h"

#include <cstdint>
#include <memory>
#include <vector>

class CExtDatabase;
class CExtGrid;
struct s_RecordChange;

namespace zq::grid {
struct s_GridCellChange;
}

namespace zq::deals {

class OpportunityList
{
public:
    explicit OpportunityList(CExtGrid& grid);

    // The user's check mark of the listed row of the rID (0 when not listed).
    int CheckOf(std::int64_t rID) const;
    bool IsListed(std::int64_t rID) const { return m_listed.Find(rID) != nullptr; }
    // A change notice the list looks at: one of an opportunity, or of a listed
    // record (a record that is gone no longer names its table).
    bool Concerns(const s_RecordChange& change) const;
    // The rIDs of the rows listed now, in list order.
    std::vector<std::int64_t> ListedRIDs() const { return m_listed.ListedRIDs(); }
    // The rows of the statement (its opportunity and registration columns)
    // replace the list, check marks carried over: the first page is shown
    // at once, the rest while the user sees it. -1 when the statement failed
    // (logged and reported; the list stays), else the rows shown at once;
    // with `keepIfNone` a statement without rows leaves the list as it was.
    int List(CExtDatabase& db, zq::frames::ListedRowsQuery query, const zq::frames::ListedRowsLimit& limit,
             bool keepIfNone);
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
    CExtGrid& m_grid;
    // Listed by rID; an item whose row is gone is left empty (opportunity ID 0).
    zq::frames::CListedRows<s_OpportunityItem> m_listed;
    std::unique_ptr<zq::frames::CListedRowsStream<s_OpportunityItem>> m_stream;
};

} // namespace zq::deals
