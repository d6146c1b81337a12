// The pane "Opportunities" of an account's record window: search, notices,
// a new opportunity for the account and deletion.
#include "modules/opportunities/COpportunityChildView.h"

#include "modules/opportunities/CTabOpportunityView.h"
#include "modules/opportunities/DealsModule.h"
#include "modules/opportunities/DealsTables.h"
#include "modules/opportunities/ListViewSupport.h"

#include "core/db/CDBException.h"
#include "core/db/CRecordsetU.h"
#include "facade/CDynDatabase.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/RecordChange.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridSelection.h"
#include "ui/frames/NewRecords.h"
#include "protocol/OptionDefaults.h"

#include <QVBoxLayout>

using namespace zq::deals;
using namespace zq::frames;
using zq::win::UINT;

// Shows the opportunities that name one account as client or responsible, in a grid whose rows an
// OpportunityList keeps. OnInitialUpdate first resolves the window's record into m_owner, because
// the search and every later row test go through OwnerID, which turns m_owner into the account's
// ID. Search fills the list with one join; change notices and newly created opportunities take the
// shorter way through RefreshRecord, which reads one record and puts or removes its row. Commands
// come in through onCommand, and a drag begun in the grid through windowProc.
COpportunityChildView::COpportunityChildView(QWidget* parent)
    : CRelFormView(parent)
{
    setObjectName(QStringLiteral("accountOpportunities"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new CExtGrid(this);
    SetListGrid(m_grid);
    zq::win::setCtrlId(m_grid, IdGrid);
    m_grid->setObjectName(QStringLiteral("grid"));
    // The grid takes the whole pane as it grows.
    layout->addWidget(m_grid, 1);
    m_list = std::make_unique<OpportunityList>(*m_grid);
}

void COpportunityChildView::OnInitialUpdate()
{
    DealsState& state = State();
    // If one of these is not there, the grid gets no columns and the pane is not registered for
    // change notices, so it stays empty.
    if (!state.facade || !state.opportunities || !state.services) {
        ModuleLog().LogSource(QStringLiteral("COpportunityChildView::OnInitialUpdate"), LogLevel::Error, u"Not connected");
        return;
    }
    const std::vector<zq::grid::s_GridColumn> columns = OpportunityColumns(TrueCheckChar(), 5000);
    InitListGrid(*m_grid, columns.data());
    // The host may leave GetWindowRecordID unset. Without a positive rID m_owner is not filled,
    // and as long as its ID is 0, OwnerID gives -1.
    const std::int64_t rID = state.services->GetWindowRecordID ? state.services->GetWindowRecordID(this) : 0;
    if (rID > 0)
        state.facade->rID2RElem(rID, m_owner, true);
    // Must be set before Search, which takes its row limit from it.
    m_gridMax = zq::dyn::GridMax(state.services);
    LoadGridLayout(*m_grid, RelatedViewID);
    Search();
    // Registered last: a notice leads to RefreshRecord, which needs the columns, m_owner and the
    // list in place.
    state.services->RegisterChangeWindow(this);
}

std::int64_t COpportunityChildView::OwnerID()
{
    CDynDatabase* facade = State().facade;
    // Read from the database: a row deleted since is not found in a stale cache.
    const std::int64_t id = facade && m_owner.ID != 0 ? facade->RElem2ID(m_owner, false) : 0;
    // An ID of 0 must not get out. RefreshRecord compares the result with CLIENT and RESPONSIBLE
    // in memory, where 0 stands for no account, so an owner of 0 would take in opportunities that
    // have no client.
    return id > 0 ? id : -1;
}

void COpportunityChildView::Search()
{
    DealsState& state = State();
    if (!state.facade || !state.opportunities)
        return;
    CExtWaitCursor wait;
    CDynDatabase& facade = *state.facade;
    // The statement is filled in two steps: the two column lists first, then the owner in both
    // places of %3. Owner 42 gives "n.RESPONSIBLE = 42 OR n.CLIENT = 42", and an opportunity that
    // names the account in both fields is still one row.
    const std::int64_t owner = OwnerID();
    // The owner's ID is a number of ours: nothing from outside enters the statement.
    const QString sql =
        QStringLiteral("SELECT %1, %2 FROM OPPORTUNITY n, REGISTRATION r WHERE n.REG_ID = r.ID AND (n.RESPONSIBLE = "
                       "%3 OR n.CLIENT = %3)")
            .arg(CExtDatabase::PrefixColumns(state.opportunities->GetColumns(), QStringLiteral("n."),
                                             QStringLiteral(",")),
                 CExtDatabase::PrefixColumns(facade.m_tabRegistration.GetColumns(), QStringLiteral("r."),
                                             QStringLiteral(",")))
            .arg(owner);
    // gridmax rows at most (0 or less: no limit); one more tells that there
    // are more, and is not listed.
    const zq::frames::ListedRowsLimit limit =
        m_gridMax > 0 ? zq::frames::ListedRowsLimit(m_gridMax, false,
                                                    QStringLiteral("More than %1 records found. Result is truncated"))
                      : zq::frames::ListedRowsLimit::None();
    m_list->List(facade.m_database, {sql, {}, QStringLiteral("COpportunityChildView::Search")}, limit, false);
}

void COpportunityChildView::RefreshRecord(std::int64_t rID, bool add, bool select)
{
    s_OpportunityItem item;
    const std::int64_t owner = OwnerID();
    // This test must stay the same as the WHERE clause of Search, or a row would come or go
    // depending on how it was last read. The fields of item are looked at only after Read has
    // succeeded.
    if (m_list->Read(rID, item) && (item.opportunity.RESPONSIBLE == owner || item.opportunity.CLIENT == owner))
        m_list->Put(item, add, select);
    else
        m_list->Remove(rID);
}

bool COpportunityChildView::MayAddOpportunity()
{
    CDynDatabase* facade = State().facade;
    if (!facade || m_owner.ID == 0)
        return false;
    // A database error counts as "not allowed": onCommandState then just shows the command
    // disabled, with no message each time a menu asks.
    try {
        // May the account's type be the client of an opportunity?
        return facade->m_tabObjectRelationAllow.Exists(facade->m_database, daoOPPORTUNITY, 1, ClientRelation,
                                                       m_owner.OID, m_owner.OTYPE);
    } catch (const CDBException&) {
        return false;  // logged by the table
    }
}

void COpportunityChildView::NewOpportunity()
{
    DealsState& state = State();
    // Asked again although onCommandState has already asked: onCommand runs the command without
    // looking at its state.
    if (!state.facade || !state.opportunities || !MayAddOpportunity())
        return;
    // The account becomes the client by its row ID, no link: its own rights do
    // not matter, but one that is gone or marked deleted is no client (the
    // opportunity would be stored without one).
    if (!MayFileNewRecordUnder(*state.facade, m_owner.ID))
        return;
    s_Opportunity opportunity;
    // The user's own account becomes responsible and the window's account the client. The new
    // record therefore passes the test in RefreshRecord through CLIENT, even when the two accounts
    // differ.
    opportunity.RESPONSIBLE = CurrentUserAccountID();
    const std::int64_t client = state.facade->rID2ID(m_owner.ID, true);
    opportunity.CLIENT = client > 0 ? client : 0;
    // Stays empty: the client is stored in the CLIENT field, so Add has no links to write.
    CObjectRelation2Array links;
    if (!CTabOpportunityView::Add(opportunity, 1, links))
        return;
    // Add has committed and filled in REG_ID, which the calls below use. The cache comes first, so
    // that a window reacting to the notice can find the new record in it.
    UpdateCacheNow(*state.facade);
    state.services->NotifyRecordChanged(opportunity.REG_ID, this);
    RefreshRecord(opportunity.REG_ID, true, true);
    zq::frames::MarkNewRecord(opportunity.REG_ID);
    state.services->OpenRecord(opportunity.REG_ID);
}

void COpportunityChildView::DeleteSelection()
{
    s_DynServices* s = State().services;
    ZqIDList rIDs;
    if (!s || !s->RID_DeleteRel || !GetSelectedRIDs(rIDs))
        return;
    // The host asks, then removes the records from the database.
    s->RID_DeleteRel(&rIDs, 0, 1, 1, nullptr, nullptr);
    // Sent whatever came of the question to the user. A window that reads the records again drops
    // the row of a deleted one and keeps the row of one that is still there.
    s->NotifyRecordsChanged(&rIDs, 1);
}

void COpportunityChildView::GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current)
{
    zq::grid::GetGridSelectionKeyAsRID(*m_grid, items, current, 0, ColCheck);
}

int COpportunityChildView::Find(int mode, const QString& text)
{
    return zq::grid::FindInGrid(*m_grid, mode, text);
}

bool COpportunityChildView::onCommand(UINT id)
{
    // Has the first say: an ID handled here does not reach the switch below.
    if (RunViewFunction(this, id))
        return true;
    switch (id) {
    case zq::grid::CmdNewRecord:
        ShowNewRecordMenu(this);
        return true;
    case zq::frames::CmdRefresh:
        Search();
        return true;
    case CmdDelete:
        DeleteSelection();
        return true;
    case CmdSaveLayout:
        SaveGridLayout(*m_grid, RelatedViewID);
        // Passed on after saving, so the base class sees this command too, unlike the other cases
        // of the switch.
        return CRelFormView::onCommand(id);
    case NewOpportunityFunction:
        NewOpportunity();
        return true;
    default:
        return CRelFormView::onCommand(id);
    }
}

bool COpportunityChildView::onCommandState(UINT id, zq::win::CmdState& state)
{
    switch (id) {
    case NewOpportunityFunction:
        state.enabled = MayAddOpportunity();
        return true;
    case CmdDelete:
        // Enabled without a look at the selection; DeleteSelection returns by itself when nothing
        // is selected.
        state.enabled = true;
        return true;
    default:
        return ListCommandState(id, state) || CRelFormView::onCommandState(id, state);
    }
}

bool COpportunityChildView::OnContextMenu(const QPoint& globalPos)
{
    ShowListContextMenu(this, *m_grid, globalPos);
    return true;
}

zq::win::LRESULT COpportunityChildView::OnCellChanged(zq::grid::s_GridCellChange& change)
{
    return m_list->CellChanged(change);
}

void COpportunityChildView::OnRecordChanged(const s_RecordChange& change)
{
    // With add set, a record changed elsewhere so that it now names the account gets a row here.
    // It is not selected, which leaves the user's selection alone.
    if (m_list->Concerns(change))
        RefreshRecord(change.registration.ID, true, false);
}

zq::win::LRESULT COpportunityChildView::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_GRID_BEGINDRAG:
        return DragListSelection(*this, *m_grid, wParam, daoOPPORTUNITY) ? 1 : 0;
    default:
        return CRelFormView::windowProc(msg, wParam, lParam);
    }
}
