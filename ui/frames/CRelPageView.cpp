// CRelPageView: the grid of a related-records page, its parent, rows and
// messages.
#include "ui/frames/CRelPageView.h"

#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/FrameServices.h"
#include "ui/grid/GridSelection.h"

#include <QVBoxLayout>

using zq::win::LPARAM;
using zq::win::LRESULT;
using zq::win::UINT;
using zq::win::WPARAM;

// Hosts one grid that fills the page and turns commands and window messages into work on its rows.
// A refresh runs the search and then shows the result, while show requests and dropped records
// arrive through windowProc. Each row added here is stamped with its record's rID, and lookup,
// removal and opening go by that key, since a row number says nothing lasting about a record. The
// mark and open columns passed in decide what a changed cell means.
CRelPageView::CRelPageView(QWidget* parent, const QString& name, int markColumn, int openColumn)
    : CRelFormView(parent)
    , m_grid(new CExtGrid(this))
    , m_markColumn(markColumn)
    , m_openColumn(openColumn)
{
    setObjectName(name);
    zq::win::setCtrlId(m_grid, 10001);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    SetListGrid(m_grid);
}

void CRelPageView::ReadParent(s_DynServices* services, CDynDatabase* facade)
{
    // Without services or database the parent stays as it was.
    if (!services || !facade)
        return;
    const std::int64_t rID = services->GetWindowRecordID ? services->GetWindowRecordID(this) : 0;
    if (rID > 0)
        facade->rID2RElem(rID, m_parent, true);
    // Taken from the record, not from the window's rID: when that is 0 and nothing is read, this
    // repeats the REG_ID m_parent already holds.
    m_parentRID = m_parent.REG_ID;
}

void CRelPageView::OnRefresh()
{
    CExtWaitCursor wait;
    Search();
    ShowListed();
}

bool CRelPageView::onCommandState(UINT id, zq::win::CmdState& state)
{
    if (id != zq::frames::CmdRefresh)
        return CRelFormView::onCommandState(id, state);
    state.enabled = true;
    return true;
}

bool CRelPageView::onCommand(UINT id)
{
    if (id != zq::frames::CmdRefresh)
        return CRelFormView::onCommand(id);
    OnRefresh();
    return true;
}

// The caller must know whether the record is listed: passing false for one that is adds a second
// row with the same rID. A negative result means there is no row.
int CRelPageView::RowForRecord(std::int64_t rID, bool listed)
{
    if (listed)
        return m_grid->Data().FindRowByRegID(rID);
    const int gridRow = m_grid->AddRow();
    if (gridRow >= 0)
        m_grid->Data().GetRow(gridRow).rID = rID;
    return gridRow;
}

void CRelPageView::RemoveRecordRow(std::int64_t rID)
{
    if (const int gridRow = m_grid->Data().FindRowByRegID(rID); gridRow >= 0)
        m_grid->RemoveRow(gridRow);
}

void CRelPageView::GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current)
{
    zq::grid::GetGridSelection(*m_grid, items, current, 0, 0);
}

int CRelPageView::Find(int mode, const QString& text)
{
    return zq::grid::FindInGrid(*m_grid, mode, text);
}

LRESULT CRelPageView::OnCellChanged(zq::grid::s_GridCellChange& change)
{
    if (!m_grid->Data().IsValidRow(change.row))
        return 0;
    const std::int64_t rID = m_grid->Data().GetRow(change.row).rID;
    // Tested first, so the mark column wins if both columns are the same.
    if (change.column == m_markColumn)
        return MarkRow(change, rID);
    // Records are edited in their record windows, never in the list.
    if (change.column == m_openColumn)
        if (s_DynServices* s = zq::frames::Services(); s && s->OpenRecord)
            s->OpenRecord(rID);
    return 0;
}

LRESULT CRelPageView::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_VIEW_SHOWRECORD:
        ShowRecord(zq::win::showRecordRID(wParam, lParam));
        return 1;
    case zq::win::WM_GRID_ROWCHANGE:
        return 0;  // any row may become current
    case zq::win::WM_RECORDS_DROPPED:
        // wParam carries a pointer, so the sender must keep the drop alive during the call; 0 is
        // answered without reading it.
        return wParam ? OnDrop(*reinterpret_cast<const zq::grid::s_RecordDrop*>(wParam)) : 0;
    default:
        return CRelFormView::windowProc(msg, wParam, lParam);
    }
}
