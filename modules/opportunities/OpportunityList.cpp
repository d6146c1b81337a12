// The rows of a list of opportunities beside its grid.
#include "modules/opportunities/OpportunityList.h"

#include "modules/opportunities/DealsModule.h"
#include "modules/opportunities/DealsTables.h"

#include "facade/CDynDatabase.h"
#include "ui/frames/RecordChange.h"
#include "ui/grid/CExtGrid.h"

#include <algorithm>

namespace zq::deals {

int OpportunityList::CheckOf(std::int64_t rID) const
{
    const auto listed = m_index.find(rID);
    return listed == m_index.end() ? 0 : m_items[static_cast<std::size_t>(listed->second)].check;
}

bool OpportunityList::Concerns(const s_RecordChange& change) const
{
    return change.objectType.OID == OpportunityTable || change.registration.OID == OpportunityTable
        || IsListed(change.registration.ID);
}

std::vector<std::int64_t> OpportunityList::ListedRIDs() const
{
    std::vector<std::int64_t> out;
    for (const s_OpportunityItem& item : m_items)
        if (item.opportunity.ID != 0)
            out.push_back(item.registration.ID);
    return out;
}

void OpportunityList::Replace(std::vector<s_OpportunityItem> found, int gridMax)
{
    m_items = std::move(found);
    RebuildIndex(gridMax);
    CExtGridRedrawLock lock(m_grid);
    m_grid.SaveViewState();
    m_grid.SetRowCount(static_cast<int>(m_items.size()));
    OpportunityCellTexts texts;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        WriteOpportunityRow(m_grid, static_cast<int>(i), m_items[i], texts);
    m_grid.RestoreViewState();
}

void OpportunityList::RebuildIndex(int gridMax)
{
    m_index.clear();
    m_index.reserve(static_cast<std::size_t>(std::max(gridMax, 0)) + 3);
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].opportunity.ID != 0)
            m_index[m_items[i].registration.ID] = static_cast<int>(i);
}

void OpportunityList::SetGridRow(int row, const s_OpportunityItem& item)
{
    OpportunityCellTexts texts;
    WriteOpportunityRow(m_grid, row, item, texts);
}

bool OpportunityList::Read(std::int64_t rID, s_OpportunityItem& item) const
{
    DealsState& state = State();
    if (!state.facade || !state.opportunities || rID <= 0)
        return false;
    CDynDatabase& facade = *state.facade;
    item.registration = facade.m_tabRegistration.Get(facade.m_database, rID);
    // Only a record of this table is an opportunity of the list.
    const std::int64_t id = item.registration.ID != 0 && item.registration.OID == OpportunityTable
        ? facade.RElem2ID(item.registration, true)
        : 0;
    if (id <= 0)
        return false;
    item.opportunity = state.opportunities->Get(facade.m_database, id);
    if (item.opportunity.ID == 0)
        return false;
    facade.m_tabObjectType.Find(facade.m_database, item.registration.OID, item.registration.OTYPE, &item.objectType);
    item.check = CheckOf(rID);
    UpdateItemState(item);
    return true;
}

void OpportunityList::Remove(std::int64_t rID)
{
    const auto listed = m_index.find(rID);
    if (listed == m_index.end())
        return;
    const int row = m_grid.Data().FindRow(rID);
    if (row >= 0)
        m_grid.RemoveRow(row);
    m_items[static_cast<std::size_t>(listed->second)] = s_OpportunityItem {};
    m_index.erase(listed);
}

void OpportunityList::Put(const s_OpportunityItem& item, bool add, bool select)
{
    const std::int64_t rID = item.registration.ID;
    const auto listed = m_index.find(rID);
    int row = -1;
    if (listed != m_index.end()) {
        m_items[static_cast<std::size_t>(listed->second)] = item;
        row = m_grid.Data().FindRow(rID);
        if (row >= 0)
            SetGridRow(row, item);
    } else if (add) {
        m_items.push_back(item);
        m_index[rID] = static_cast<int>(m_items.size() - 1);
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
    const auto listed = m_index.find(rID);
    switch (change.column) {
    case ColCheck: {
        if (listed == m_index.end())
            return 1;
        s_OpportunityItem& item = m_items[static_cast<std::size_t>(listed->second)];
        item.check = change.newValue.Int();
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
