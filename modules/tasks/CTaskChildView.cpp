// The Tasks page of a record: controls, search, single-row refreshes,
// commands, dragging and dropping.
#include "modules/tasks/CTaskChildView.h"

#include "modules/tasks/TaskActions.h"
#include "modules/tasks/TaskModule.h"
#include "modules/tasks/TaskUnlink.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "core/db/CDBException.h"
#include "core/db/CRecordsetU.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/GridFunctionMenu.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "ui/frames/RecordChange.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"
#include "ui/grid/GridCommands.h"
#include "ui/grid/GridSelection.h"
#include "ui/grid/RecordDropTarget.h"
#include "ui/frames/NewRecords.h"
#include "protocol/OptionDefaults.h"

#include <QCheckBox>
#include <QCursor>
#include <QVBoxLayout>

#include <algorithm>

using namespace zq::tasks;
using zq::grid::s_GridCellChange;
using zq::grid::s_GridSelItem;
using zq::win::LPARAM;
using zq::win::LRESULT;
using zq::win::UINT;
using zq::win::WPARAM;

namespace {
constexpr int ChildPlace = DYNPLACE_POPUP;
constexpr int NewSubmenu = 33086;
// OnDrop takes at most this many entries from one drop: entry 1000 is still used, entry 1001 ends
// the loop.
constexpr int MaxDroppedSlots = 1000;
// The first three numbers are those of the task manager's commands; adding an existing task is
// handled on this page alone of the two.
enum : UINT { ChildCmdNewTask = 37022, ChildCmdNewRecurrent = 37023, ChildCmdComplete = 37026, ChildCmdAddExisting = 33062 };

CDynDatabase* ChildFacade() { return State().facade; }
s_DynServices* ChildServices() { return State().services; }

} // namespace

CTaskChildView::CTaskChildView(QWidget* parent)
    : CRelFormView(parent)
{
    setObjectName(QStringLiteral("taskChildView"));
    m_hideFinished = new QCheckBox(QStringLiteral("Hide completed and failed tasks"), this);
    zq::win::setCtrlId(m_hideFinished, IdHideFinished);
    m_grid = new CExtGrid(this);
    SetListGrid(m_grid);
    zq::win::setCtrlId(m_grid, IdGrid);
    m_grid->setObjectName(QStringLiteral("grid"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_hideFinished);
    layout->addWidget(m_grid, 1);
    // Ticking the box runs the whole search again, since hidden tasks are left out by the query
    // and are not kept in the list.
    connect(m_hideFinished, &QCheckBox::clicked, this, [this] { Search(); });
}

CTaskChildView::~CTaskChildView() = default;

// Prepares the page in a fixed order: columns before the layout that is applied to them, the
// record before the search that depends on it, and change notices last, when there are rows to
// refresh.
void CTaskChildView::OnInitialUpdate()
{
    s_DynServices* s = ChildServices();
    CDynDatabase* facade = ChildFacade();
    if (!facade || !State().tasks || !s) {
        ModuleLog().LogSource(QStringLiteral("CTaskChildView::OnInitialUpdate"), LogLevel::Error, u"Not connected");
        return;
    }
    const std::vector<zq::grid::s_GridColumn> columns = TaskChildColumns(s->GetOptionInt(u"grid_true_check"));
    InitTaskGrid(*m_grid, columns);
    // GetWindowRecordID is an optional entry of the services. Without it, or without a record,
    // m_parent keeps ID 0, and Search, ReloadTask, NewTask, AddExisting and OnDrop then return at
    // once.
    const std::int64_t rID = s->GetWindowRecordID ? s->GetWindowRecordID(this) : 0;
    if (rID > 0)
        facade->rID2RElem(rID, m_parent, true);
    m_gridMax = zq::dyn::GridMax(s);
    m_grid->LoadLayout(CIniFile(LayoutFile()), LayoutSection());
    // The target sits on the viewport because that is the widget of a Qt scroll area that receives
    // drag events. The filter refuses unsuitable records while they are still being dragged.
    m_dropTarget = new zq::grid::CRecordDropTarget(m_grid->viewport(), this);
    m_dropTarget->SetAcceptFilter([this](const zq::grid::s_RecordDrop& records) { return AcceptsDrop(records); });
    Search();
    s->RegisterChangeWindow(this);
}

QString CTaskChildView::LayoutFile() const
{
    QString path;
    ChildServices()->GetOptionString(&path, u"guipath");
    return path;
}

QString CTaskChildView::LayoutSection() const
{
    QString section;
    s_DynServices* s = ChildServices();
    // The layout section follows the view number the host gives for this window, with 37006 when
    // the host has no GetViewID. The cast is needed because this method is const.
    s->GetViewSection(&section, s->GetViewID ? s->GetViewID(const_cast<CTaskChildView*>(this)) : 37006);
    return section;
}

// The result is compared with RESPONSIBLE and SUPERVISOR. It is -1 and not 0 when unknown because
// NewTask stores 0 for a task without a responsible account, and 0 would match every such task.
std::int64_t CTaskChildView::ParentRowID()
{
    // Without a row ID no task matches as responsible's or supervisor's.
    const std::int64_t id = m_parent.ID != 0 ? ChildFacade()->RElem2ID(m_parent, true) : 0;
    return id != 0 ? id : -1;
}

// Gives the account's row ID for the colouring of rows, and -1 on the page of any other kind of
// record. Which tasks are listed is decided by ParentRowID instead.
std::int64_t CTaskChildView::ParentAccount()
{
    if (m_parent.OID != daoACCOUNT)
        return -1;
    const std::int64_t id = ChildFacade()->rID2ID(m_parent.ID, true);
    return id != 0 ? id : -1;
}

// ---- search ----------------------------------------------------------------------

void CTaskChildView::Search()
{
    CDynDatabase* facade = ChildFacade();
    CDAOTabTask* tasks = State().tasks;
    // Without a record there is nothing to compare with, so the list is left as it is.
    if (!facade || !tasks || m_parent.ID == 0)
        return;
    CExtWaitCursor wait;
    const std::int64_t parentID = ParentRowID();
    const std::int64_t parentAccount = ParentAccount();
    CExtDatabase& db = facade->m_database;
    // A task is read once, with the first of its links to this record only,
    // however often it is linked and whether it is also responsible's or
    // supervisor's task.
    QString sql = QStringLiteral(
                      "SELECT %1, %2, %3 FROM %4 n JOIN REGISTRATION r ON n.REG_ID = r.ID "
                      "LEFT OUTER JOIN OBJECT_RELATION2 rel ON rel.ID = (SELECT MIN(x.ID) FROM OBJECT_RELATION2 x "
                      "WHERE x.REG_ID = r.ID AND x.LINK_REG_ID = ? AND x.REL_INDEX = ?) "
                      "WHERE (rel.ID IS NOT NULL OR n.RESPONSIBLE = ? OR n.SUPERVISOR = ?)")
                      .arg(CExtDatabase::PrefixColumns(tasks->GetColumns(), QStringLiteral("n."), QStringLiteral(",")),
                           CExtDatabase::PrefixColumns(facade->m_tabRegistration.GetColumns(), QStringLiteral("r."),
                                                       QStringLiteral(",")),
                           CExtDatabase::PrefixColumns(facade->m_tabObjectRelation2.GetColumns(), QStringLiteral("rel."),
                                                       QStringLiteral(",")),
                           tasks->GetTableName());
    // The values are bound by position: the record and the relation belong to the inner SELECT,
    // then the same row ID is given twice, for RESPONSIBLE and for SUPERVISOR.
    zq::db::QueryParams params {zq::db::QueryParam::Int64(m_parent.ID), zq::db::QueryParam::Int64(TaskLinkRelation),
                                zq::db::QueryParam::Int64(parentID), zq::db::QueryParam::Int64(parentID)};
    // The three ways to belong stand in brackets in the WHERE clause, so this AND applies to all
    // of them. With the box ticked six values are bound instead of four.
    if (m_hideFinished->isChecked()) {
        sql += QStringLiteral(" AND n.\"TYPE\" NOT IN(?, ?)");
        params.push_back(zq::db::QueryParam::Int64(TASK_STATUS_COMPLETED));
        params.push_back(zq::db::QueryParam::Int64(TASK_STATUS_FAILED));
    }
    // The rows are collected aside and replace the list after the last one is read. If the query
    // fails halfway, the old list and the grid stay unchanged.
    std::vector<s_LinkedTaskRow> found;
    try {
        CRecordsetU rs(&db);
        rs.SetQueryParams(std::move(params));
        // Together with useMultiRowFetch this fetches rows in blocks of 25 instead of one at a
        // time.
        rs.SetRowsetSize(25);
        rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly | CRecordset::useMultiRowFetch);
        while (!rs.IsEOF()) {
            s_LinkedTaskRow row;
            // One counter runs through the three DB2Row calls, each continuing where the last one
            // stopped. Their order therefore has to be that of the SELECT: task, registration,
            // link.
            int column = 0;
            s_Task task;
            tasks->DB2Row(task, rs, column);
            row.task = s_ListedTask::Of(task);
            s_Registration registration;
            facade->m_tabRegistration.DB2Row(registration, rs, column);
            // If links 12 and 15 both tie the task to this record, MIN picks 12 and the task comes
            // as one row. A task that is here just as responsible's or supervisor's has no link,
            // and these columns are NULL.
            facade->m_tabObjectRelation2.DB2Row(row.link, rs, column);
            zq::frames::TakeRegistration(row, registration);
            // m_listed still holds the previous rows at this point, so ticks can be taken from it.
            // A ticked task that is not found again loses its tick.
            if (const s_LinkedTaskRow* listed = m_listed.Find(row.registration.ID))
                row.marked = listed->marked;
            DecorateLinkedTask(row, m_parent, parentAccount);
            found.push_back(std::move(row));
            rs.MoveNext();
            // A limit of 0 or less means no limit. MoveNext has already run, so with a limit of
            // 500 and exactly 500 tasks the end is reached and no message appears; a 501st task
            // brings it.
            if (m_gridMax > 0 && static_cast<int>(found.size()) >= m_gridMax) {
                if (!rs.IsEOF())
                    AppMessageBox(QStringLiteral("More than %1 records found. Result is truncated").arg(m_gridMax));
                break;
            }
        }
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QStringLiteral("CTaskChildView::Search"), LogLevel::Error, u"%s\r\n%s", e.m_strError, sql);
        e.ReportError();
        // The old rows stay visible after the error report.
        return;
    }
    // The limit is raised to at least 0 before the cast, as a negative number would turn into a
    // huge unsigned size. Rows are indexed by rID, which Find uses everywhere else.
    m_listed.Assign(std::move(found), static_cast<std::size_t>(std::max(m_gridMax, 0)) + 3,
                    [](const s_LinkedTaskRow& row) { return row.registration.ID; });
    const auto& rows = m_listed.Rows();
    CExtGridRedrawLock lock(*m_grid);
    // The view state is saved before the rows are replaced and restored once all are filled, so
    // that it is applied to the new content.
    m_grid->SaveViewState();
    m_grid->SetRowCount(static_cast<int>(rows.size()));
    // Grid row and list position are the same just here, after a full fill. Elsewhere the grid row
    // is searched by rID.
    for (std::size_t i = 0; i < rows.size(); ++i)
        FillRow(static_cast<int>(i), rows[i]);
    m_grid->RestoreViewState();
}

void CTaskChildView::FillRow(int gridRow, const s_LinkedTaskRow& row)
{
    TaskCellTexts texts;
    WriteLinkedTaskRow(*m_grid, gridRow, row, texts);
}

// Reads one task again and compares it with the page: a listed task that still belongs is
// refilled, an unlisted one that belongs is appended when `forced` or visible, and a listed one
// that no longer belongs is removed. An unlisted task that does not belong changes nothing, even
// when forced.
void CTaskChildView::ReloadTask(std::int64_t rID, bool forced, bool select)
{
    CDynDatabase* facade = ChildFacade();
    CDAOTabTask* tasks = State().tasks;
    if (!facade || !tasks || rID <= 0 || m_parent.ID == 0)
        return;
    CExtDatabase& db = facade->m_database;
    const std::int64_t parentID = ParentRowID();
    s_LinkedTaskRow fresh;
    const s_Registration registration = facade->m_tabRegistration.Get(db, rID);
    fresh.registration = zq::frames::s_ListedRegistration::Of(registration);
    bool found = false;
    // A deleted record or one of another table leaves `found` false. It then cannot belong, and
    // its row is removed if it is listed.
    if (registration.ID != 0 && registration.OID == daoTASK) {
        const std::int64_t taskID = facade->RElem2ID(registration, true);
        s_Task task;
        found = taskID > 0 && tasks->GetElement(db, taskID, task);
        if (found)
            fresh.task = s_ListedTask::Of(task);
    }
    if (found) {
        // The link read here decides below whether the task belongs; its ID stays 0 when the task
        // is not linked to this record.
        facade->m_tabObjectRelation2.Find(db, rID, m_parent.ID, TaskLinkRelation, &fresh.link);
        zq::frames::TakeRegistration(fresh, registration);
    }
    s_LinkedTaskRow* listed = m_listed.Find(rID);
    // The tick is known to the list alone, so it is carried over before the row is decorated.
    fresh.marked = listed ? listed->marked : 0;
    DecorateLinkedTask(fresh, m_parent, ParentAccount());
    // This repeats the WHERE clause of Search and has to change with it. If a task without a link
    // passes from responsible 7 to 9, and 7 is not its supervisor, the page of 7 drops it.
    const bool belongs = found
        && (fresh.link.ID > 0 || fresh.task.RESPONSIBLE == parentID || fresh.task.SUPERVISOR == parentID);
    const bool finished = fresh.task.TYPE == TASK_STATUS_COMPLETED || fresh.task.TYPE == TASK_STATUS_FAILED;
    // Visibility counts for tasks that are not listed yet; a listed row is refilled whatever its
    // status is.
    const bool visible = !(m_hideFinished->isChecked() && finished);
    CExtGridRedrawLock lock(*m_grid);
    if (belongs && listed) {
        // A listed task that became completed stays until the next search.
        *listed = fresh;
        // The listed row is already up to date here, so a missing grid row just means that there
        // is nothing to draw.
        const int gridRow = m_grid->Data().FindRowByRegID(rID);
        if (gridRow >= 0) {
            FillRow(gridRow, fresh);
            if (select)
                m_grid->SetCurRow(gridRow);
        }
    } else if (belongs && (forced || visible)) {
        // New tasks and records the host wants shown come with `forced` and appear even when
        // finished ones are hidden. Change notices come without it, yet they can still append a
        // task that has just been linked to this record.
        m_listed.Append(rID, fresh);
        const int gridRow = m_grid->AddRow();
        if (gridRow >= 0) {
            FillRow(gridRow, fresh);
            if (select)
                m_grid->SetCurRow(gridRow);
        }
    } else if (!belongs && listed) {
        m_listed.Remove(*m_grid, rID);
    }
}

// ---- selection, find ---------------------------------------------------------------

void CTaskChildView::GetSelection(std::vector<s_GridSelItem>& items, int& current)
{
    zq::grid::GetGridSelection(*m_grid, items, current, 0, TcCheck);
}

int CTaskChildView::Find(int mode, const QString& text)
{
    // The search stays within the grid: a RID that is not listed is not fetched from the database
    // as in the task manager.
    return zq::grid::FindInGrid(*m_grid, mode, text);
}

void CTaskChildView::SelectedItems(CTaskItemArray& items)
{
    ZqIDList rIDs;
    GetSelectedRIDs(rIDs);
    // Selected rIDs that have no listed row are passed over, so the array can stay empty.
    for (const std::int64_t rID : rIDs)
        if (const s_LinkedTaskRow* row = m_listed.Find(rID)) {
            items.push_back(WholeTaskItem(*row));
        }
}

// ---- commands ----------------------------------------------------------------------

bool CTaskChildView::AllowsKind(int kind)
{
    // Asks the table of allowed relations whether a task of this kind may be tied to a record with
    // this page's table and type. Without a record the answer is no.
    CDynDatabase* facade = ChildFacade();
    if (!facade || m_parent.ID == 0)
        return false;
    try {
        return facade->m_tabObjectRelationAllow.Exists(facade->m_database, daoTASK, kind, TaskLinkRelation,
                                                        m_parent.OID, m_parent.OTYPE);
    } catch (const CDBException&) {
        // A failed read counts as not allowed, so the command is disabled and refused.
        return false;  // logged by the table object
    }
}

void CTaskChildView::NewTask(int kind)
{
    CDynDatabase* facade = ChildFacade();
    // The link is the new task's, the user's own: a colleague's record takes
    // it as the database does, whoever may change the record itself.
    if (!facade || m_parent.ID == 0 || !MayFileNewRecordUnder(*facade, m_parent.ID))
        return;
    // The link is prepared before the task exists. It names the record and the relation but no
    // REG_ID, because the new task gets its registration inside AddTask.
    CObjectRelation2Array links;
    s_ObjectRelation2 link;
    link.LINK_REG_ID = m_parent.ID;
    link.REL_INDEX = TaskLinkRelation;
    links.Add(link);
    s_Task task;
    // The user's own account is responsible for the new task.
    const s_AUser user = facade->m_tabAUser.Get(facade->m_database, facade->GetCurrentUserID());
    // The account stays 0 when the user has none or its RID cannot be resolved.
    const std::int64_t account = user.ACCOUNT_RID.isEmpty() ? 0 : facade->RID2ID(user.ACCOUNT_RID, true);
    task.RESPONSIBLE = account > 0 ? account : 0;
    // When AddTask returns false, nothing is listed and no window opens.
    if (!AddTask(&task, kind, &links))
        return;
    UpdateCacheNow(*facade);
    // The link makes the new task belong to this page, and `forced` lists it whatever the check
    // box says.
    ReloadTask(task.REG_ID, true, true);
    zq::frames::MarkNewRecord(task.REG_ID);
    ChildServices()->OpenRecord(task.REG_ID);
}

void CTaskChildView::DeleteSelected()
{
    s_DynServices* s = ChildServices();
    ZqIDList rIDs;
    // RID_DeleteRel is an optional entry of the services; without it, or without a selection, the
    // command does nothing.
    if (!GetSelectedRIDs(rIDs) || !s || !s->RID_DeleteRel)
        return;
    // The function is passed as a plain pointer, so the compiler cannot compare its signature with
    // what the host calls. A change to RemoveTaskFromRecord has to keep the form the host expects.
    s->RID_DeleteRel(&rIDs, m_parent.ID, 1, 1, reinterpret_cast<void*>(&RemoveTaskFromRecord), nullptr);
    // The call gets the list by pointer and can change it, so it is tested again and the notice
    // covers what it holds now.
    if (!rIDs.IsEmpty())
        s->NotifyRecordsChanged(&rIDs, 1);
}

void CTaskChildView::AddExisting()
{
    CDynDatabase* facade = ChildFacade();
    s_DynServices* s = ChildServices();
    if (!facade || !s || m_parent.ID == 0)
        return;
    std::int64_t rID = 0;
    // A closed selection without a record ends here, before any right is checked or link written.
    if (!s->SelectRelRecord(&rID, TaskLinkRelation, m_parent.ID, 1, 0, nullptr, 0) || rID <= 0)
        return;
    CExtDatabase& db = facade->m_database;
    s_Registration chosen;
    facade->rID2RElem(rID, chosen, true);
    // Linking changes the chosen record and the page's: the rights rule decides.
    if (!MayChangeRecordNow(*facade, rID) || !MayChangeRecordNow(*facade, m_parent.ID))
        return;
    s_ObjectRelation2 link;
    // A link that already exists between the two is loaded first, so Add receives its ID and other
    // fields instead of a blank link. The three assignments then set what a new link needs.
    facade->m_tabObjectRelation2.Find(db, rID, m_parent.ID, TaskLinkRelation, &link);
    link.REG_ID = rID;
    link.LINK_REG_ID = m_parent.ID;
    link.REL_INDEX = TaskLinkRelation;
    // Any result other than 0 means the link was not written, so nobody is notified.
    if (facade->m_tabObjectRelation2.Add(db, &link) != 0)
        return;
    // No row is added here: it arrives through this page's own OnRecordChanged. As that does not
    // force it, a finished task is linked but not listed while finished ones are hidden.
    s->NotifyRecordChanged(rID, nullptr);
    m_grid->SelectRowByKey(facade->RElem2ID(chosen, true));
}

bool CTaskChildView::onCommandState(UINT id, zq::win::CmdState& state)
{
    switch (id) {
    case ChildCmdNewTask:
        // The permission is looked up each time the state is asked for, as it depends on the
        // record and on the kind of task.
        state.enabled = AllowsKind(TASK_KIND_TASK);
        return true;
    case ChildCmdNewRecurrent:
        state.enabled = AllowsKind(TASK_KIND_RECURRENT);
        return true;
    // Delete and Open are enabled even without a selection; their handlers find an empty list then
    // and do nothing.
    case zq::frames::CmdNew:
    case zq::frames::CmdRefresh:
    case zq::frames::CmdDelete:
    case zq::frames::CmdOpen:
    case ChildCmdAddExisting:
        state.enabled = true;
        return true;
    case ChildCmdComplete:
        state.enabled = GetSelectedCount() > 0;
        return true;
    default:
        return CRelFormView::onCommandState(id, state);
    }
}

bool CTaskChildView::onCommand(UINT id)
{
    switch (id) {
    case zq::frames::CmdNew: {
        // The submenu opens at the mouse pointer, since the command itself carries no position.
        const QPoint at = QCursor::pos();
        ChildServices()->ShowFunctionMenu(this, at.x(), at.y(), ChildPlace, 0, NewSubmenu);
        return true;
    }
    case zq::frames::CmdRefresh:
        Search();
        return true;
    // The page saves its grid layout and then passes the command on, so the base can do its own
    // part.
    case zq::frames::CmdSaveLayout: {
        CIniFile ini(LayoutFile());
        m_grid->SaveLayout(ini, LayoutSection());
        return CRelFormView::onCommand(id);
    }
    case ChildCmdNewTask:
        // The permission is tested again because a command can arrive without its state having
        // been asked. A refused one still counts as handled and goes no further.
        if (AllowsKind(TASK_KIND_TASK))
            NewTask(TASK_KIND_TASK);
        return true;
    case ChildCmdNewRecurrent:
        if (AllowsKind(TASK_KIND_RECURRENT))
            NewTask(TASK_KIND_RECURRENT);
        return true;
    case zq::frames::CmdDelete:
        DeleteSelected();
        return true;
    case ChildCmdComplete: {
        CTaskItemArray items;
        SelectedItems(items);
        if (!items.empty())
            CompleteTasks(&items, this);
        return true;
    }
    case zq::frames::CmdOpen: {
        CTaskItemArray items;
        SelectedItems(items);
        if (!items.empty())
            OpenTasks(&items, this, 0);
        return true;
    }
    case ChildCmdAddExisting:
        AddExisting();
        return true;
    default:
        // The host's functions come last, after this page and the base have both declined the
        // number.
        if (CRelFormView::onCommand(id))
            return true;
        return ChildServices()->ExecuteFunction(this, static_cast<int>(id), ChildPlace, 0) != 0;
    }
}

bool CTaskChildView::OnContextMenu(const QPoint& globalPos)
{
    ShowGridFunctionMenu(ChildServices(), *m_grid, this, globalPos, 0, 0, zq::frames::FunctionMenuAt::DataCell);
    return true;
}

// ---- drag and drop -----------------------------------------------------------------

bool CTaskChildView::AcceptsDrop(const zq::grid::s_RecordDrop& records)
{
    // Records of other tables, and drags without details about their records, are refused.
    if (!records.hasInfo || records.info.table != daoTASK)
        return false;
    // The record itself, dragged alone, is not its own task.
    const QString single = zq::grid::FixedFieldText(records.info.singleRID);
    return single.isEmpty() || single != m_parent.REG_ID;
}

LRESULT CTaskChildView::OnDrop(const zq::grid::s_RecordDrop& records)
{
    CDynDatabase* facade = ChildFacade();
    s_DynServices* s = ChildServices();
    // AcceptsDrop served the drag and is asked again here, so a drop message that did not pass the
    // filter is held to the same rule.
    if (!facade || !s || !s->RID_MoveRel || m_parent.ID == 0 || !AcceptsDrop(records))
        return 0;
    ZqIDList rIDs;
    int slotCount = 0;
    for (const QString& rid : records.rids) {
        // The first empty entry ends the list rather than being skipped: of "A", "", "B" just A is
        // taken.
        if (rid.isEmpty() || ++slotCount > MaxDroppedSlots)
            break;
        // A RID that cannot be resolved is left out but still counts towards the limit.
        if (const std::int64_t rID = facade->RID2rID(rid, true); rID > 0)
            rIDs.Add(rID);
    }
    // The host's run checks the dropped tasks; the record they are filed under changes too.
    if (rIDs.IsEmpty() || !MayChangeRecordNow(*facade, m_parent.ID))
        return 0;
    // The dropped tasks are the REG_ID side of their links.
    s->RID_MoveRel(&rIDs, 0, m_parent.ID, TaskLinkRelation, 1, 1, 1, 1);
    // The move also works on the list by pointer, so what is left in it afterwards decides whether
    // a notice goes out.
    if (!rIDs.IsEmpty())
        s->NotifyRecordsChanged(&rIDs, 0);
    return 1;
}

// ---- messages ------------------------------------------------------------------------

zq::win::LRESULT CTaskChildView::OnCellChanged(zq::grid::s_GridCellChange& change)
{
    if (!m_grid->Data().IsValidRow(change.row))
        return 0;
    // The result is null when the grid row has no listed task; both cases below test for it.
    s_LinkedTaskRow* row = m_listed.Find(m_grid->Data().GetRow(change.row).rID);
    switch (change.column) {
    case TcCheck:
        if (row) {
            // Search and ReloadTask carry the tick over from the listed row, so it is stored there
            // and not just shown in the cell.
            row->marked = change.newValue.Int();
            DecorateLinkedTask(*row, m_parent, ParentAccount());
            CExtGridRedrawLock lock(*m_grid);
            FillRow(change.row, *row);
        }
        return 1;
    case TcSubject:
        // Tasks are edited in their record window, never in the list.
        if (row)
            OpenTaskRow(*row, this);
        return 0;
    default:
        return 0;
    }
}

// Unlike the task manager's handler, this can add a row: a changed task that now belongs to the
// record appears, unless it is finished and finished ones are hidden.
void CTaskChildView::OnRecordChanged(const s_RecordChange& change)
{
    const std::int64_t rID = change.registration.ID;
    // A task that is gone has no table any more: a listed one is looked at too.
    if (change.objectType.OID == daoTASK || change.registration.OID == daoTASK || m_listed.Find(rID))
        ReloadTask(rID, false, false);
}

LRESULT CTaskChildView::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_VIEW_SHOWRECORD:
        // The task is listed and made current even when finished, but one that has nothing to do
        // with this record is still not added.
        ReloadTask(zq::win::showRecordRID(wParam, lParam), true, true);
        return 1;
    case zq::win::WM_GRID_BEGINDRAG: {
        if (reinterpret_cast<const CExtGrid*>(wParam) != m_grid)
            return 0;
        ZqIDList selected;
        GetSelectedRIDs(selected);
        std::vector<std::int64_t> rIDs(selected.begin(), selected.end());
        // The page's record is passed as the source of the drag, where the task manager passes 0
        // because its list belongs to no record.
        zq::grid::DragRecords(m_parent.ID, rIDs, daoTASK, 0, 0, 1);
        return 1;
    }
    case zq::win::WM_RECORDS_DROPPED:
        // wParam points to the sender's drop data. OnDrop uses it during the call and keeps no
        // reference to it; a null pointer is answered with 0.
        return wParam ? OnDrop(*reinterpret_cast<const zq::grid::s_RecordDrop*>(wParam)) : 0;
    case zq::win::WM_VIEW_QUERY:
        // The query is answered with 0 here and does not reach the base.
        return 0;
    default:
        return CRelFormView::windowProc(msg, wParam, lParam);
    }
}
