// The account lists' shared grid, rows, edits, commands and messages.
#include "modules/accounts/CAccountListView.h"

#include "modules/accounts/AccountsModule.h"
#include "modules/accounts/AccountsTables.h"
#include "modules/accounts/ListViewSupport.h"

#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "ui/frames/PutListedRow.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/RowMark.h"
#include "ui/frames/SelectionDrag.h"
#include "ui/frames/ViewQueryAnswer.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"
#include "ui/grid/GridCommands.h"
#include "ui/grid/GridSelection.h"
#include "ui/frames/NewRecords.h"
#include "protocol/OptionDefaults.h"

#include <QContextMenuEvent>

#include <algorithm>
#include <utility>

using namespace zq::accounts;
using zq::win::LPARAM;
using zq::win::LRESULT;
using zq::win::UINT;
using zq::win::WPARAM;

namespace {

// The host's "&Add existing".
constexpr UINT CmdAccListAddExisting = 33062;
// The functions placed under it are the new-account commands.
constexpr int FnAccListNewMenu = 33086;

// Asked for at each use instead of being kept in the view; the result can be null, so callers test
// it before they touch the database.
CDynDatabase* AccListFacade() { return State().facade; }

s_DynServices* AccListServices() { return State().services; }

} // namespace

// The stream works on m_listed and the grid, so both have to exist before it is made. No rows are
// read here: InitList must run first, since it sets up the grid and the row limit that ListRows
// passes on.
CAccountListView::CAccountListView(int viewID, QWidget* parent)
    : CRelFormView(parent)
    , m_grid(new CExtGrid(this))
    , m_stream(std::make_unique<zq::frames::CListedRowsStream<s_AccountListItem>>(m_listed, *m_grid))
    , m_viewID(viewID)
{
    zq::win::setCtrlId(m_grid, 10000);
    SetListGrid(m_grid);
}

CAccountListView::~CAccountListView() = default;

void CAccountListView::InitList()
{
    InitAccountGrid(*m_grid);
    s_DynServices* s = AccListServices();
    m_rowLimit = zq::dyn::GridMax(s);
    // The saved layout is applied to the grid that InitAccountGrid has just prepared, so this
    // order matters.
    LoadListLayout(*m_grid, this, m_viewID);
    if (s && s->RegisterChangeWindow)
        s->RegisterChangeWindow(this);
}

// ---- rows ----------------------------------------------------------------------------

int CAccountListView::ListRows(zq::frames::ListedRowsQuery query, bool withLink, bool keepIfNone)
{
    CDynDatabase* facade = AccListFacade();
    if (!facade || !State().accounts)
        return -1;
    CExtWaitCursor wait;
    // The hooks are handed over to the stream, so they capture the facade pointer and the flag by
    // value and never refer to locals of this method.
    auto hooks = std::make_shared<zq::frames::ListedRowsHooks<s_AccountListItem>>();
    hooks->keyOf = [](const s_AccountListItem& item) { return item.account.ID; };
    hooks->rIDOf = [](const s_AccountListItem& item) {
        // An item read without its registration has the ID 0 there; the account's own REG_ID then
        // names the record.
        return item.registration.ID != 0 ? item.registration.ID : item.account.REG_ID;
    };
    hooks->read = [facade, withLink](CRecordsetU& rs, s_AccountListItem& item) {
        ReadAccountItem(*facade, rs, withLink, item);
        return true;
    };
    hooks->fill = [this](CExtGrid&, int gridRow, const s_AccountListItem& item) { FillRow(gridRow, item); };
    // Check marks exist only in the list, not in the query's result. These two hooks take them
    // over when the rows are listed again, and only rows with a mark need it.
    hooks->carry = [](const s_AccountListItem& before, s_AccountListItem& item) { item.checkState = before.checkState; };
    hooks->carries = [](const s_AccountListItem& item) { return item.checkState != 0; };
    return m_stream->Start(facade->m_database, std::move(query), m_rowLimit, std::move(hooks), keepIfNone);
}

bool CAccountListView::ListMembers(std::int64_t parent, const QString& source)
{
    CDynDatabase* facade = AccListFacade();
    if (!facade || !State().accounts || parent == 0)
        return false;
    // In a relation row REG_ID is the group and LINK_REG_ID the member. For group 50 the query
    // finds the relation rows with REG_ID 50 and returns the accounts whose registrations they
    // link. The two question marks are filled in the order of the parameters below, first the
    // group, then the relation.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 n, REGISTRATION r, OBJECT_RELATION2 rel WHERE n.REG_ID = r.ID "
                                       "AND rel.LINK_REG_ID = r.ID AND rel.REG_ID = ? AND rel.REL_INDEX = ?")
                            .arg(AccountSelectList(*facade, true), State().accounts->GetTableName());
    return ListRows({sql, {zq::db::QueryParam::Int64(parent), zq::db::QueryParam::Int64(GroupMemberRelation)}, source},
                    true, false)
        >= 0;
}

void CAccountListView::FillRow(int gridRow, const s_AccountListItem& item)
{
    FillAccountRow(*m_grid, gridRow, item);
}

void CAccountListView::ReloadRecord(std::int64_t rID, bool add, bool select)
{
    CDynDatabase* facade = AccListFacade();
    if (!facade || rID <= 0)
        return;
    // Null when the record is not listed yet. The pointer refers to the held row, so it is used
    // before the list is changed below.
    s_AccountListItem* listed = m_listed.Find(rID);
    s_AccountListItem fresh;
    s_ObjectRelation2 link;
    const RecordNow read = LoadAccountItem(*facade, rID, fresh).state;
    // Not read (logged): the record may well be there, and its row stays as it shows.
    if (read == RecordNow::Unread)
        return;
    // A record that is gone, or that no longer has the link this list requires, loses its row.
    // This is how an account removed from the group disappears without a new query for all rows.
    if (read != RecordNow::There || !LinkOf(rID, listed, link)) {
        m_listed.Remove(*m_grid, rID);
        return;
    }
    // The account was loaded by itself, so the link found by LinkOf has to be put in before the
    // row is shown.
    fresh.SetLink(std::move(link));
    zq::frames::PutListedRow(
        m_listed, *m_grid, rID, std::move(fresh), add, select,
        [](const s_AccountListItem& held, s_AccountListItem& row) { row.checkState = held.checkState; },
        [this](int gridRow, const s_AccountListItem& row) { FillRow(gridRow, row); });
}

void CAccountListView::OnRecordChanged(const s_RecordChange& change)
{
    const std::int64_t rID = change.registration.ID;
    // Changes to other kinds of records are dropped early, unless the record has a row here.
    if (change.objectType.OID != daoACCOUNT && change.registration.OID != daoACCOUNT && !m_listed.Find(rID))
        return;
    // A change of the parent may affect any membership, so everything is listed again. The test
    // for 0 matters in a list without a parent: there GetParentRecord gives 0, and a change
    // without an ID would otherwise match it.
    if (rID != 0 && rID == GetParentRecord())
        ListAgain();
    else
        ReloadRecord(rID, !m_listed.Find(rID) && IsMemberOfParent(rID), false);
}

bool CAccountListView::IsMemberOfParent(std::int64_t rID)
{
    // An account made elsewhere (another list, a record window) comes in as
    // soon as it is a member of the record this list shows.
    CDynDatabase* facade = AccListFacade();
    const std::int64_t parent = GetParentRecord();
    if (!facade || parent == 0 || rID <= 0)
        return false;
    try {
        s_ObjectRelation2 link;
        // Both conditions are needed: a link counts only if it was found and has an ID.
        return facade->m_tabObjectRelation2.Find(facade->m_database, parent, rID, GroupMemberRelation, &link) && link.ID != 0;
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QStringLiteral("CAccountListView::IsMemberOfParent"), LogLevel::Error, u"%s", e.m_strError);
        // On an error the record is simply not added. Rows already listed are not affected, since
        // they are never asked about here.
        return false;
    }
}

// ---- commands --------------------------------------------------------------------------

void CAccountListView::GetSelection(std::vector<zq::grid::s_GridSelItem>& items, int& current)
{
    zq::grid::GetGridSelection(*m_grid, items, current, 0, 0);
}

int CAccountListView::Find(int mode, const QString& text)
{
    return zq::grid::FindInGrid(*m_grid, mode, text) ? 1 : 0;
}

bool CAccountListView::onCommandState(UINT id, zq::win::CmdState& state)
{
    // The kind is 0 for an ID that is no new-account command, and the switch below then decides.
    if (const int otype = KindOfNewAccountCommand(static_cast<int>(id))) {
        state.enabled = NewAccountEnabled(otype);
        return true;
    }
    switch (id) {
    case CmdAccListAddExisting:
        state.enabled = AddExistingEnabled();
        return true;
    case zq::frames::CmdNew:
    case zq::frames::CmdRefresh:
    case zq::frames::CmdDelete:
    case zq::frames::CmdSaveLayout:
        // Enabled even without a selection, as DeleteSelected does nothing in that case. Refresh
        // has no case in onCommand and is carried out by the base class.
        state.enabled = true;
        return true;
    default:
        return CRelFormView::onCommandState(id, state);
    }
}

bool CAccountListView::onCommand(UINT id)
{
    if (const int otype = KindOfNewAccountCommand(static_cast<int>(id))) {
        // The state is tested again because a command can arrive without its menu having been
        // opened. It counts as handled even when disabled, so the base class does not get it.
        if (NewAccountEnabled(otype))
            NewAccount(otype);
        return true;
    }
    switch (id) {
    case zq::frames::CmdNew:
        // The plain command names no kind of account, so the user picks one from the menu of
        // new-account commands.
        ShowListMenu(*m_grid, this, QPoint(-1, -1), m_viewID, FnAccListNewMenu);
        return true;
    case zq::frames::CmdDelete:
        DeleteSelected();
        return true;
    case CmdAccListAddExisting:
        if (AddExistingEnabled())
            AddExisting();
        return true;
    case zq::frames::CmdSaveLayout:
        SaveListLayout(*m_grid, this, m_viewID);
        return false;  // the frame saves its own layout too
    default:
        return CRelFormView::onCommand(id);
    }
}

void CAccountListView::NewAccount(int otype)
{
    CDynDatabase* facade = AccListFacade();
    s_DynServices* s = AccListServices();
    if (!facade || !s)
        return;
    const std::int64_t parent = GetParentRecord();
    std::vector<s_ObjectRelation2> links;
    if (parent != 0) {
        // Asked before anything is created, so a refusal leaves no account behind.
        if (!MayChangeRecordNow(*facade, parent, QStringLiteral("No account is added to it.")))
            return;
        s_ObjectRelation2 link;
        // The member's side stays open, because the account has no registration ID before
        // AddAccountWithLinks has run.
        link.REG_ID = parent;
        link.REL_INDEX = GroupMemberRelation;
        links.push_back(link);
    }
    s_Account account;
    if (otype == PersonAccount)
        account.SET0 |= 16;  // the full name is composed from its parts
    if (!AddAccountWithLinks(*facade, account, otype, links))
        return;
    s->NotifyRecordChanged(account.REG_ID, NewAccountSender());
    // Puts the row into the list, which Find below relies on.
    ReloadRecord(account.REG_ID, true, true);
    if (!links.empty())
        if (s_AccountListItem* item = m_listed.Find(account.REG_ID))
            item->SetLink(links.front());
    // Marked before the window opens, so that the mark is already there when it does.
    zq::frames::MarkNewRecord(account.REG_ID);
    s->OpenRecord(account.REG_ID);
}

// Called back by the host for the selected records and given no view, so it takes the facade from
// the shared state. It removes only the link between group and member; the account itself is not
// deleted here.
void CAccountListView::RemoveMembership(const s_Registration* parent, const s_Registration* record, void*)
{
    CDynDatabase* facade = AccListFacade();
    if (!facade || !parent || !record || record->OID != daoACCOUNT)
        return;
    // The membership joins both: the member and the group change.
    RequireRecordChangeNow(*facade, *record);
    RequireRecordChangeNow(*facade, *parent);
    s_ObjectRelation2 link;
    // When the link is already gone there is nothing to do.
    if (facade->m_tabObjectRelation2.Find(facade->m_database, parent->ID, record->ID, GroupMemberRelation, &link)
        && link.ID != 0)
        facade->m_tabObjectRelation2.Delete(facade->m_database, link.ID);
}

void CAccountListView::DeleteSelected()
{
    s_DynServices* s = AccListServices();
    ZqIDList rIDs;
    if (!s || !s->RID_DeleteRel || !GetSelectedRIDs(rIDs))
        return;
    // The cast to void* switches off type checking: a change to RemoveMembership's parameters
    // would still compile here but break the call. It also requires the method to stay static.
    s->RID_DeleteRel(&rIDs, GetParentRecord(), 1, 1, reinterpret_cast<void*>(&CAccountListView::RemoveMembership),
                     nullptr);
    // The list is passed by pointer and may have been altered by the call, so it is tested again
    // before the others are told.
    if (!rIDs.IsEmpty() && s->NotifyRecordsChanged)
        s->NotifyRecordsChanged(&rIDs, 1);
}

void CAccountListView::AddExisting()
{
    CDynDatabase* facade = AccListFacade();
    s_DynServices* s = AccListServices();
    const std::int64_t parent = GetParentRecord();
    if (!facade || !s || !s->SelectRelRecord || parent == 0)
        return;
    if (!MayChangeRecordNow(*facade, parent, QStringLiteral("No record is added to it.")))
        return;
    std::int64_t chosen = 0;
    if (!s->SelectRelRecord(&chosen, GroupMemberRelation, parent, 0, 1, nullptr, 0) || chosen <= 0)
        return;
    // The chosen record's links change too; the group is asked again after the picker.
    for (const std::int64_t side : {chosen, parent})
        if (!MayChangeRecordNow(*facade, side, QStringLiteral("No record is added to the group.")))
            return;
    CExtDatabase& db = facade->m_database;
    try {
        s_ObjectRelation2 link;
        // An existing membership is read first, so that Add receives its ID and other columns
        // instead of a blank second link for the same pair.
        facade->m_tabObjectRelation2.Find(db, parent, chosen, GroupMemberRelation, &link);
        link.REG_ID = parent;
        link.LINK_REG_ID = chosen;
        link.REL_INDEX = GroupMemberRelation;
        zq::db::TransactionScope transaction(db);
        facade->m_tabObjectRelation2.Add(db, &link);
        transaction.Commit();
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QStringLiteral("CAccountListView::AddExisting"), LogLevel::Error, u"%s", e.m_strError);
        e.ReportError();
        return;
    }
    UpdateCacheNow(*facade);
    // Only the group is announced, with this list as the sender; the chosen account's row is added
    // and selected directly by the next call.
    s->NotifyRecordChanged(parent, this);
    ReloadRecord(chosen, true, true);
}

// ---- messages ----------------------------------------------------------------------------

zq::win::LRESULT CAccountListView::OnCellChanged(zq::grid::s_GridCellChange& change)
{
    if (!m_grid->Data().IsValidRow(change.row))
        return 0;
    // The grid row is translated to a record ID first, because a position in the grid need not
    // match one in m_listed.
    const std::int64_t rID = m_grid->Data().GetRow(change.row).rID;
    s_AccountListItem* item = m_listed.Find(rID);
    switch (change.column) {
    case AccColCheck:
        return TakeRowMark(*m_grid, change, item, &s_AccountListItem::checkState,
                           [this](int row, const s_AccountListItem& listed) { FillRow(row, listed); });
    case AccColFullName:
    case AccColCustomName:
        // Accounts are edited in their record window, never in the list.
        AccListServices()->OpenRecord(rID);
        return 0;
    case AccColRelationNote: {
        CDynDatabase* facade = AccListFacade();
        // The note belongs to the membership, which only the listed item carries, so without an
        // item there is nowhere to save it.
        if (!item || !facade)
            return 0;
        return SaveRelationNote(*facade, *item, change.newText, this, QStringLiteral("CAccountChildView::OnChange")) ? 1
                                                                                                                     : 0;
    }
    default:
        return 0;
    }
}

bool CAccountListView::OnContextMenu(const QPoint& globalPos)
{
    ShowListMenu(*m_grid, this, globalPos, m_viewID, 0);
    return true;
}

LRESULT CAccountListView::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_GRID_BEGINDRAG:
        return DragViewSelection(*this, *m_grid, wParam, GetParentRecord(), daoACCOUNT, GroupMemberRelation, 0, 1)
            ? 1
            : 0;
    case zq::win::WM_VIEW_QUERY:
        // Describes the list to whoever asks: its parent record, the relation it shows and the
        // type of its records.
        return AnswerViewQuery(wParam, lParam, {GetParentRecord(), GroupMemberRelation, daoACCOUNT}, *this);
    case zq::win::WM_GRID_ROWCHANGE:
        // Answered here so that the base class does not see the message.
        return 0;
    default:
        return CRelFormView::windowProc(msg, wParam, lParam);
    }
}
