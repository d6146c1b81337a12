// The opportunity manager: search, rows, change notices and new opportunities.
#include "modules/opportunities/CTabOpportunityView.h"

#include "modules/opportunities/DealsModule.h"
#include "modules/opportunities/DealsTables.h"
#include "modules/opportunities/ListViewSupport.h"

#include "moduletables/CDAOTabOpportunity.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"
#include "core/db/CRecordsetU.h"
#include "core/db/LikeAsTyped.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "ui/CExtCombo.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/ViewQueryAnswer.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"
#include "ui/grid/GridSelection.h"
#include "ui/frames/NewRecords.h"
#include "protocol/OptionDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace zq::deals;
using namespace zq::frames;
using zq::grid::s_GridCellChange;
using zq::grid::s_GridSelItem;
using zq::win::UINT;

namespace {

// Lets the user search the opportunities by one column and keeps the rows found up to date.
// SearchFilterName turns the typed text into a query with a bound pattern and hands it to the
// OpportunityList that fills the grid. After that, records are read one at a time by
// RefreshRecord, which a refresh, a change notice, a typed RID, a request to show a record and a
// new opportunity share; its add argument decides whether an unlisted record gets a row. Add
// stores an opportunity with its links in one transaction and also serves the pane in the
// account's window.
constexpr int CheckPicture = 18;

} // namespace

CTabOpportunityView::CTabOpportunityView(QWidget* parent)
    : CItemFormView(parent)
{
    setObjectName(QStringLiteral("opportunityManager"));
    auto* layout = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    m_find = zq::win::withCtrlId(new QPushButton(QStringLiteral("&Find"), this), IdFind);
    m_text = zq::win::withCtrlId(new QLineEdit(this), IdSearchText);
    m_column = zq::win::withCtrlId(new CExtCombo(this), IdSearchColumn);
    m_status = zq::win::withCtrlId(new QCheckBox(QStringLiteral("status"), this), IdStatusCheck);
    m_statusValue = zq::win::withCtrlId(new QComboBox(this), IdStatusCombo);
    m_statusValue->setEnabled(false);
    search->addWidget(m_find);
    search->addWidget(m_text, 1);
    search->addWidget(new QLabel(QStringLiteral("in"), this));
    search->addWidget(m_column);
    search->addWidget(m_status);
    search->addWidget(m_statusValue);
    layout->addLayout(search);
    m_grid = zq::win::withCtrlId(new CExtGrid(this), IdGrid);
    SetListGrid(m_grid);
    m_grid->setObjectName(QStringLiteral("grid"));
    layout->addWidget(m_grid, 1);
    m_list = std::make_unique<OpportunityList>(*m_grid);
    // The button and the Enter key in the text field start the same search.
    connect(m_find, &QPushButton::clicked, this, [this] { SearchFilterName(); });
    connect(m_text, &QLineEdit::returnPressed, this, [this] { SearchFilterName(); });
}

void CTabOpportunityView::OnInitialUpdate()
{
    if (!State().facade || !State().opportunities) {
        ModuleLog().LogSource(QStringLiteral("CTabOpportunityView::OnInitialUpdate"), LogLevel::Error, u"Not connected");
        return;
    }
    const std::vector<zq::grid::s_GridColumn> columns = OpportunityColumns(TrueCheckChar(), 2000);
    InitListGrid(*m_grid, columns.data());
    // The table ends with an entry whose id is 0. The id becomes the key of the combo's item, by
    // which SearchFilterName finds the column again.
    if (const s_SearchColumn* c = State().opportunities->GetSearchColumns())
        for (; c->id != 0; ++c)
            m_column->AddItem(QString::fromUtf16(c->label), c->id);
    // Selects a column at once, as a search without one returns without a message.
    if (m_column->count() > 0)
        m_column->setCurrentIndex(0);
    m_gridMax = zq::dyn::GridMax(State().services);
    LoadGridLayout(*m_grid, ManagerViewID);
    // Reads again what is already listed and asks for nothing new; rows come in with the first
    // search.
    OnRefresh();
    // Comes last, so that the grid has its columns and layout when the first change notice
    // arrives.
    State().services->RegisterChangeWindow(this);
}

bool CTabOpportunityView::IsStoredColumn(const QString& column)
{
    // The frame data of the connection keeps the answer.
    zq::frames::IFrameData* data = zq::frames::FrameData();
    // The answer picks the kind of LIKE pattern in SearchFilterName. Without frame data the
    // database is asked directly each time.
    const QString table = State().opportunities->GetTableName();
    return data ? data->StoredTextColumn(table, column) : IsStoredTextColumn(&Db(), table, column);
}

void CTabOpportunityView::SearchFilterName()
{
    if (!State().opportunities)
        return;
    CExtWaitCursor wait;
    const QString text = m_text->text();
    QString column;
    // The combo gives only an id; the column's name is taken from the table of search columns.
    // What goes into the statement as a name therefore comes from that table and not from the
    // typed text.
    if (const s_SearchColumn* c = State().opportunities->GetSearchColumns())
        for (; c->id != 0; ++c)
            if (c->id == m_column->GetSelKey())
                column = QString::fromUtf16(c->column);
    // No item is selected, or its id is not in the table: there is no column to search in.
    if (column.isEmpty())
        return;

    // The typed text is bound: its quotes are plain, its % and _ wildcards.
    const zq::db::LikeColumn kind = IsStoredColumn(column) ? zq::db::LikeColumn::Stored : zq::db::LikeColumn::Plain;
    // The five parts are put in by one call, so a percent sign in one of them is not taken for a
    // placeholder. With SUBJECT as the column the condition reads n."SUBJECT" LIKE ?, followed by
    // the escape clause.
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 n, REGISTRATION r WHERE n.REG_ID = r.ID AND n.\"%4\" LIKE ?%5")
                            .arg(CExtDatabase::PrefixColumns(State().opportunities->GetColumns(), QStringLiteral("n."),
                                                             QStringLiteral(",")),
                                 CExtDatabase::PrefixColumns(Facade().m_tabRegistration.GetColumns(), QStringLiteral("r."),
                                                             QStringLiteral(",")),
                                 State().opportunities->GetTableName(), column, QLatin1String(zq::db::LikeEscape));
    // A character a plain column cannot hold matches no row: nothing is asked.
    const auto pattern = zq::db::LikeContainsAsTyped(text, kind);
    // Stays 0 when no pattern can be made, which leads to the same message as a search that finds
    // nothing.
    int shown = 0;
    if (pattern) {
        // One row more than the limit is shown, with the message; 0 or less: no limit.
        const zq::frames::ListedRowsLimit limit =
            m_gridMax > 0 ? zq::frames::ListedRowsLimit(m_gridMax) : zq::frames::ListedRowsLimit::None();
        shown = m_list->List(Db(), {sql, {*pattern}, QStringLiteral("CTabOpportunityView::SearchFilterName")}, limit,
                             true);
        // A negative count is kept apart from 0: the search failed, and "No records found" would
        // be a wrong answer.
        if (shown < 0)
            return;
    }
    if (shown == 0) {
        AppMessageBox(QStringLiteral("No records found"));
        return;
    }
    // Reached when there are rows, so the keyboard works in the list at once. Otherwise the focus
    // is not moved.
    m_grid->setFocus(Qt::OtherFocusReason);
}

void CTabOpportunityView::RefreshRecord(std::int64_t rID, bool add, bool select)
{
    s_OpportunityItem item;
    // Unlike the account's pane, this list asks nothing about client or responsible: a record that
    // can be read is put, and one that cannot loses its row.
    if (m_list->Read(rID, item))
        m_list->Put(item, add, select);
    else
        m_list->Remove(rID);
}

void CTabOpportunityView::OnRefresh()
{
    CExtWaitCursor wait;
    // The rows are replaced one by one; the lock keeps the grid from redrawing after each of them.
    CExtGridRedrawLock lock(*m_grid);
    // Saved before and restored after the loop, because putting and removing rows can disturb the
    // view.
    m_grid->SaveViewState();
    // The search is not run again. Rows are updated or removed, none is added, and a record that
    // no longer fits the searched text keeps its row until the next search.
    for (const std::int64_t rID : m_list->ListedRIDs())
        RefreshRecord(rID, false, false);
    m_grid->RestoreViewState();
}

void CTabOpportunityView::OnHideSelection()
{
    std::vector<s_GridSelItem> items;
    int current = -1;
    GetSelection(items, current);
    // Goes from the bottom up, since removing a row moves up those below it. With rows 2 and 5
    // selected, removing 2 first would turn row 5 into row 4, and the wrong row would go next.
    std::sort(items.begin(), items.end(), [](const s_GridSelItem& a, const s_GridSelItem& b) { return a.row > b.row; });
    for (const s_GridSelItem& sel : items) {
        // A listed record is removed through m_list, so that the list and the grid agree; other
        // rows are taken straight from the grid. The records themselves stay in the database.
        if (m_list->IsListed(sel.rowRID))
            m_list->Remove(sel.rowRID);
        else
            m_grid->RemoveRow(sel.row);
    }
}

void CTabOpportunityView::GetSelection(std::vector<s_GridSelItem>& items, int& current)
{
    zq::grid::GetGridSelectionKeyAsRID(*m_grid, items, current, 0, ColCheck);
}

int CTabOpportunityView::Find(int mode, const QString& text)
{
    // The rows on show come first; the text is tried as a RID only when none of them matches.
    if (zq::grid::FindInGrid(*m_grid, mode, text))
        return 1;
    // Not in the list: a RID (1 to 19 digits) of an opportunity is listed and shown.
    const QString rid = text.trimmed();
    if (!IsRIDText(rid) || !State().facade)
        return 0;
    const std::int64_t rID = Facade().RID2rID(rid, true);
    if (rID <= 0)
        return 0;
    s_Registration row;
    // The record must exist and be an opportunity; the RID of any other kind of record counts as
    // not found.
    if (Facade().rID2RElem(rID, row, true) != 1 || row.OID != daoOPPORTUNITY)
        return 0;
    RefreshRecord(rID, true, true);
    // RefreshRecord returns nothing, and its read can fail, so the list itself is asked whether
    // the record is there now.
    return m_list->IsListed(rID) ? 1 : 0;
}

int CTabOpportunityView::Add(s_Opportunity& opportunity, int objectType, CObjectRelation2Array& links)
{
    CExtWaitCursor wait;
    CDynDatabase& facade = Facade();
    CExtDatabase& db = facade.m_database;
    // Kept because the calls below write new IDs into the caller's opportunity and links before it
    // is certain that they will be stored.
    const s_Opportunity given = opportunity;
    const CObjectRelation2Array givenLinks = links;
    try {
        zq::db::TransactionScope transaction(db);
        // Replaces any date the caller has set.
        opportunity.DATE = TimestampNow();
        State().opportunities->Add(db, &opportunity, State().services->GetActualLanguage(), objectType);
        // An end of 0 stands for the new opportunity, whose REG_ID is known only after the Add
        // above. If that is 812, a link with REG_ID 0 and LINK_REG_ID 700 is stored as 812 to 700.
        // Ends already set are left as they are.
        for (s_ObjectRelation2& link : links) {
            if (link.REG_ID == 0)
                link.REG_ID = opportunity.REG_ID;
            if (link.LINK_REG_ID == 0)
                link.LINK_REG_ID = opportunity.REG_ID;
            facade.m_tabObjectRelation2.Add(db, &link);
        }
        transaction.Commit();
    } catch (const CDBException& e) {
        // Takes back the IDs filled in so far, so that the caller does not hold a REG_ID for a
        // record that was not stored.
        opportunity = given;
        links = givenLinks;
        ModuleLog().LogSource(QStringLiteral("CTabOpportunityView::Add"), LogLevel::Error, u"%s", e.m_strError);
        AppMessageBox(QStringLiteral("The opportunity could not be created.\n%1").arg(e.m_strError), MB_ICONERROR);
        // The user has had the message by now, so both callers just return.
        return 0;
    }
    return 1;
}

void CTabOpportunityView::NewOpportunity()
{
    if (!State().opportunities)
        return;
    AppMessageBox(QStringLiteral("First you must select a client"), MB_OK);
    std::int64_t client = 0;
    // Without a chosen client nothing is created.
    if (!State().services->SelectRelRecord(&client, ClientRelation, 0, 0, 0, nullptr, 0) || client == 0)
        return;
    s_Opportunity opportunity;
    opportunity.RESPONSIBLE = CurrentUserAccountID();
    // The dialog gives an rID, while CLIENT holds the account's ID in its own table. A result of 0
    // or less is stored as 0, no client.
    const std::int64_t clientID = Facade().rID2ID(client, true);
    opportunity.CLIENT = clientID > 0 ? clientID : 0;
    CObjectRelation2Array links;
    if (!Add(opportunity, 1, links))
        return;
    UpdateCacheNow(Facade());
    State().services->NotifyRecordChanged(opportunity.REG_ID, this);
    // Gives the new record a row and selects it, even though no search has found it. REG_ID has
    // been filled in by Add.
    RefreshRecord(opportunity.REG_ID, true, true);
    zq::frames::MarkNewRecord(opportunity.REG_ID);
    State().services->OpenRecord(opportunity.REG_ID);
}

bool CTabOpportunityView::onCommand(UINT id)
{
    // Comes before the switch, so an ID it handles goes no further.
    if (RunViewFunction(this, id))
        return true;
    switch (id) {
    case zq::grid::CmdNewRecord:
        ShowNewRecordMenu(this);
        return true;
    case zq::frames::CmdRefresh:
        OnRefresh();
        return true;
    case CmdHideSelection:
        OnHideSelection();
        return true;
    case CmdSaveLayout:
        SaveGridLayout(*m_grid, ManagerViewID);
        // The base class gets this command as well, after the layout has been saved.
        return CItemFormView::onCommand(id);
    case NewOpportunityFunction:
        NewOpportunity();
        return true;
    default:
        return CItemFormView::onCommand(id);
    }
}

bool CTabOpportunityView::onCommandState(UINT id, zq::win::CmdState& state)
{
    if (id == NewOpportunityFunction) {
        // Needs no check beforehand, unlike in the account's pane: the client is not known until
        // NewOpportunity asks for it.
        state.enabled = true;
        return true;
    }
    return ListCommandState(id, state) || CItemFormView::onCommandState(id, state);
}

bool CTabOpportunityView::OnContextMenu(const QPoint& globalPos)
{
    ShowListContextMenu(this, *m_grid, globalPos);
    return true;
}

zq::win::LRESULT CTabOpportunityView::OnCellChanged(zq::grid::s_GridCellChange& change)
{
    return m_list->CellChanged(change);
}

void CTabOpportunityView::OnRecordChanged(const s_RecordChange& change)
{
    // Without add, a change made elsewhere updates or removes rows already listed but does not
    // bring in a record the user did not search for.
    if (m_list->Concerns(change))
        RefreshRecord(change.registration.ID, false, false);
}

zq::win::LRESULT CTabOpportunityView::windowProc(UINT msg, zq::win::WPARAM wParam, zq::win::LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_GRID_BEGINDRAG:
        return DragListSelection(*this, *m_grid, wParam, daoOPPORTUNITY) ? 1 : 0;
    case zq::win::WM_VIEW_SHOWRECORD: {
        // The rID is read from both message parameters together. The record is added if it is not
        // listed yet, and selected; the answer is 1 even when it could not be read.
        const std::int64_t rID = zq::win::showRecordRID(wParam, lParam);
        RefreshRecord(rID, true, true);
        return 1;
    }
    case zq::win::WM_VIEW_QUERY:
        return AnswerViewQuery(wParam, lParam, {0, 0, daoOPPORTUNITY}, *this, GetSelectedCount());
    default:
        return CItemFormView::windowProc(msg, wParam, lParam);
    }
}
