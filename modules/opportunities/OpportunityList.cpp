// The rows of a list of opportunities beside its grid.
#include "modules/opportunities/OpportunityList.h"

#include "modules/opportunities/DealsModule.h"
#include "modules/opportunities/DealsTables.h"

#include "facade/CDynDatabase.h"
#include "ui/frames/RecordChange.h"
#include "ui/grid/CExtGrid.h"

namespace zq::deals {

// Members are initialised in the order the class declares them, not in the order written here.
// m_listed has to stay declared before m_stream, because the stream is built on it; the stream is
// also destroyed first.
OpportunityList::OpportunityList(CExtGrid& grid)
    : m_grid(grid), m_stream(std::make_unique<zq::frames::CListedRowsStream<s_OpportunityItem>>(m_listed, grid))
{
}

int OpportunityList::CheckOf(std::int64_t rID) const
{
    const s_OpportunityItem* listed = m_listed.Find(rID);
    return listed ? listed->check : 0;
}

bool OpportunityList::Concerns(const s_RecordChange& change) const
{
    return change.objectType.OID == daoOPPORTUNITY || change.registration.OID == daoOPPORTUNITY
        || IsListed(change.registration.ID);
}

int OpportunityList::List(CExtDatabase& db, zq::frames::ListedRowsQuery query, const zq::frames::ListedRowsLimit& limit,
                          bool keepIfNone)
{
    // The stream reads further rows after List has returned, so the hooks are shared objects and
    // their lambdas capture nothing from this call.
    auto hooks = std::make_shared<zq::frames::ListedRowsHooks<s_OpportunityItem>>();
    // The row's key is the rID, its second key the opportunity's ID.
    hooks->keyOf = [](const s_OpportunityItem& item) { return item.registration.ID; };
    hooks->rIDOf = [](const s_OpportunityItem& item) { return item.opportunity.ID; };
    hooks->recordOf = [](const s_OpportunityItem& item) { return item.registration.ID; };
    hooks->read = [](CRecordsetU& rs, s_OpportunityItem& item) {
        ReadOpportunityItem(rs, item);
        UpdateItemState(item);
        return true;
    };
    hooks->fill = [](CExtGrid& grid, int row, const s_OpportunityItem& item) {
        OpportunityCellTexts texts;
        WriteOpportunityRow(grid, row, item, texts);
    };
    // The colour depends on the check mark, so it is worked out again once the mark is copied: a
    // white item that takes over check 1 gets RowChecked.
    hooks->carry = [](const s_OpportunityItem& listed, s_OpportunityItem& item) {
        item.check = listed.check;
        UpdateItemState(item);
    };
    hooks->carries = [](const s_OpportunityItem& item) { return item.check != 0; };
    return m_stream->Start(db, std::move(query), limit, std::move(hooks), keepIfNone);
}

// Writes only to the grid. Callers that change an item store it in m_listed first, so that the
// list and the grid agree.
void OpportunityList::SetGridRow(int row, const s_OpportunityItem& item)
{
    OpportunityCellTexts texts;
    WriteOpportunityRow(m_grid, row, item, texts);
}

// Goes from the registration to the opportunity's own ID and then to its row. After false, the
// item may already be partly overwritten, so its contents must not be used.
bool OpportunityList::Read(std::int64_t rID, s_OpportunityItem& item) const
{
    DealsState& state = State();
    if (!state.facade || !state.opportunities || rID <= 0)
        return false;
    CDynDatabase& facade = *state.facade;
    const s_Registration registration = facade.m_tabRegistration.Get(facade.m_database, rID);
    // Only a record of this table is an opportunity of the list.
    const std::int64_t id = registration.ID != 0 && registration.OID == daoOPPORTUNITY
        ? facade.RElem2ID(registration, true)
        : 0;
    // An ID of 0 covers both a registration that was not found and one that belongs to another
    // table.
    if (id <= 0)
        return false;
    item.opportunity = state.opportunities->Get(facade.m_database, id);
    if (item.opportunity.ID == 0)
        return false;
    zq::frames::TakeRegistration(item, registration);
    item.check = CheckOf(rID);
    // Comes last because the closed flag and the colour derive from the opportunity, the
    // registration and the mark set above.
    UpdateItemState(item);
    return true;
}

void OpportunityList::Remove(std::int64_t rID)
{
    if (!m_listed.Forget(rID))
        return;
    // A listed rID may have no grid row, so the result is tested before a row is removed.
    const int row = m_grid.Data().FindRow(rID);
    if (row >= 0)
        m_grid.RemoveRow(row);
}

// An rID that is not listed, passed without `add`, changes nothing: row stays -1, so `select` has
// no effect either.
void OpportunityList::Put(const s_OpportunityItem& item, bool add, bool select)
{
    const std::int64_t rID = item.registration.ID;
    int row = -1;
    if (s_OpportunityItem* listed = m_listed.Find(rID)) {
        *listed = item;
        row = m_grid.Data().FindRow(rID);
        if (row >= 0)
            SetGridRow(row, item);
    } else if (add) {
        m_listed.Append(rID, item);
        row = m_grid.AddRow();
        SetGridRow(row, item);
    }
    if (select && row >= 0)
        m_grid.SelectRowByKey(rID);
}

zq::win::LRESULT OpportunityList::CellChanged(const zq::grid::s_GridCellChange& change)
{
    if (!m_grid.Data().IsValidRow(change.row))
        return 0;
    const std::int64_t rID = m_grid.Data().GetRow(change.row).key;
    s_OpportunityItem* listed = m_listed.Find(rID);
    switch (change.column) {
    case ColCheck: {
        if (!listed)
            return 1;
        s_OpportunityItem& item = *listed;
        item.check = change.newValue.Int();
        // The colour follows the new mark, so the whole row is rewritten, not just the cell. An
        // owner-deleted row goes from 0x8080FF to 0xFFA0A0 when checked, and back when the mark is
        // cleared.
        UpdateItemState(item);
        CExtGridRedrawLock lock(m_grid);
        SetGridRow(change.row, item);
        return 1;
    }
    case ColText:
    case ColSubject:
        // The texts are edited in the record's window.
        if (State().services)
            State().services->OpenRecord(rID);
        return 0;
    default:
        return 0;
    }
}

} // namespace zq::deals
