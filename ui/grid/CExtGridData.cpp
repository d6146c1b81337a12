// The row store of the extended grid.
#include "ui/grid/CExtGridData.h"

#include "core/CAppLog.h"
#include "core/CZQException.h"
#include "ui/grid/GridRowSource.h"
#include "ui/grid/PermuteInPlace.h"

#include <algorithm>

using zq::grid::s_GridRow;

void CExtGridData::SetColumnCount(int cells)
{
    m_cells = std::max(0, cells);
    // A row not made yet gets its cells when it is made.
    for (auto& row : m_rows)
        if (row->sourceItem < 0)
            row->cells.resize(std::size_t(m_cells));
}

const s_GridRow& CExtGridData::PeekRow(int row) const
{
    if (!IsValidRow(row)) {
        zq::RootLog().LogSource(QStringLiteral("CExtGridData::GetRow"), LogLevel::Error, u"Row %i out of range", row);
        throw CZQException(QStringLiteral("CExtGridData::GetRow: row out of range"));
    }
    return *m_rows[std::size_t(row)];
}

s_GridRow& CExtGridData::GetRow(int row)
{
    s_GridRow& r = const_cast<s_GridRow&>(PeekRow(row));
    if (r.sourceItem >= 0)
        Make(row);
    return r;
}

const s_GridRow& CExtGridData::GetRow(int row) const
{
    return const_cast<CExtGridData*>(this)->GetRow(row);
}

void CExtGridData::EmptyRow(s_GridRow& row, int height) const
{
    std::vector<zq::grid::s_GridCell> cells = std::move(row.cells);
    std::fill(cells.begin(), cells.end(), zq::grid::s_GridCell {});
    cells.resize(std::size_t(m_cells));
    const std::int32_t slot = row.createdSlot;
    row = s_GridRow {};
    row.height = height;
    row.cells = std::move(cells);
    row.createdSlot = slot;
}

void CExtGridData::Make(int row)
{
    s_GridRow& r = *m_rows[std::size_t(row)];
    const int item = r.sourceItem;
    const std::int64_t key = r.key, rID = r.rID;
    // Emptied as Reset empties a row; made before the maker runs, so that
    // its writes to the row do not make it again.
    EmptyRow(r, r.height);
    r.key = key;
    r.rID = rID;
    --m_pending;
    if (m_make)
        m_make(row, item);
}

void CExtGridData::MakeAll()
{
    for (std::size_t k = 0; k < m_created.size() && m_pending > 0; ++k)
        if (m_created[k]->sourceItem >= 0)
            Make(m_createdIndex[k]);
}

void CExtGridData::ResetOnDemand(int rows, int height, const zq::grid::GridRowSource& source, RowMaker make)
{
    // Rows kept in place keep their old cells until they are made.
    Relist(rows, height, false, &source);
    m_pending = RowCount();
    m_make = std::move(make);
    m_source = &source;
}

void CExtGridData::AppendOnDemand(int firstItem, int rows, int height)
{
    if (!m_source)
        return;
    // No reserve of the exact size here: a list read in many slices would
    // move every row pointer it holds at each slice. The vectors grow by
    // doubling, so the rows held are moved a few times in all.
    for (int i = 0; i < rows; ++i) {
        AddRow(height, false);
        TakeItem(*m_rows.back(), firstItem + i, *m_source);
        ++m_pending;
    }
}

int CExtGridData::FindRow(std::int64_t key) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->key == key)
            return int(i);
    return -1;
}

int CExtGridData::FindRowByRegID(std::int64_t rID) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->rID == rID)
            return int(i);
    return -1;
}

std::unique_ptr<s_GridRow> CExtGridData::NewRow(int height, bool withCells) const
{
    auto row = std::make_unique<s_GridRow>();
    row->height = height;
    if (withCells)
        row->cells.resize(std::size_t(m_cells));
    return row;
}

void CExtGridData::Renumber(int from)
{
    for (int i = std::max(0, from); i < RowCount(); ++i)
        m_createdIndex[std::size_t(m_rows[std::size_t(i)]->createdSlot)] = i;
}

int CExtGridData::AddRow(int height)
{
    return AddRow(height, true);
}

int CExtGridData::AddRow(int height, bool withCells)
{
    m_rows.push_back(NewRow(height, withCells));
    m_rows.back()->createdSlot = int(m_created.size());
    m_created.push_back(m_rows.back().get());
    m_createdIndex.push_back(RowCount() - 1);
    return RowCount() - 1;
}

void CExtGridData::InsertRow(int at, int height)
{
    at = std::clamp(at, 0, RowCount());
    m_rows.insert(m_rows.begin() + at, NewRow(height, true));
    m_rows[std::size_t(at)]->createdSlot = int(m_created.size());
    m_created.push_back(m_rows[std::size_t(at)].get());
    m_createdIndex.push_back(at);
    Renumber(at);
}

void CExtGridData::RemoveRow(int row)
{
    if (!IsValidRow(row))
        return;
    const std::size_t slot = std::size_t(m_rows[std::size_t(row)]->createdSlot);
    if (m_rows[std::size_t(row)]->sourceItem >= 0)
        --m_pending;
    m_created.erase(m_created.begin() + std::ptrdiff_t(slot));
    m_createdIndex.erase(m_createdIndex.begin() + std::ptrdiff_t(slot));
    for (std::size_t k = slot; k < m_created.size(); ++k)
        m_created[k]->createdSlot = int(k);
    m_rows.erase(m_rows.begin() + row);
    Renumber(row);
}

void CExtGridData::Relist(int rows, int height, bool empty, const zq::grid::GridRowSource* source)
{
    const std::size_t count = std::size_t(std::max(0, rows));
    // The rows kept stay in place: a refill of thousands of rows then frees
    // and allocates only the difference in rows.
    if (count < m_rows.size())
        m_rows.resize(count);
    m_created.clear();
    m_createdIndex.clear();
    m_rows.reserve(count);
    m_created.reserve(count);
    m_createdIndex.reserve(count);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        s_GridRow& row = *m_rows[i];
        row.createdSlot = int(i);
        if (empty)
            EmptyRow(row, height);
        else
            row.height = height;
        // A row made on demand: its item, key and rID, in the same pass.
        if (source)
            TakeItem(row, int(i), *source);
        m_created.push_back(&row);
        m_createdIndex.push_back(int(i));
    }
    m_pending = 0;
    m_make = nullptr;
    m_source = nullptr;
    // A new row made on demand gets its cells when it is made.
    while (m_rows.size() < count) {
        const int added = AddRow(height, source == nullptr);
        if (source)
            TakeItem(*m_rows.back(), added, *source);
    }
}

void CExtGridData::TakeItem(s_GridRow& row, int item, const zq::grid::GridRowSource& source)
{
    row.sourceItem = item;
    row.key = source.RowKey(item);
    row.rID = source.RowRegID(item);
}

void CExtGridData::Reset(int rows, int height)
{
    Relist(rows, height, true, nullptr);
}

void CExtGridData::Permute(const std::vector<int>& order)
{
    if (order.size() != m_rows.size())
        return;
    zq::grid::PermuteInPlace(m_rows.begin(), order);
    // New display indexes, without touching the rows themselves.
    std::vector<int> moved(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        moved[std::size_t(order[i])] = int(i);
    for (int& index : m_createdIndex)
        index = moved[std::size_t(index)];
}
