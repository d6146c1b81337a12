// The task manager: controls, search, rows and their upkeep, commands.
#include "modules/tasks/CTabTask2View.h"

#include "modules/tasks/TaskActions.h"
#include "modules/tasks/TaskModule.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "core/db/CDBException.h"
#include "core/db/CRecordsetU.h"
#include "core/db/LikeAsTyped.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/CExtCombo.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameData.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/GridFunctionMenu.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/RecordOfTable.h"
#include "ui/frames/ViewQueryAnswer.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"
#include "ui/grid/GridCommands.h"
#include "ui/grid/GridSelection.h"
#include "ui/frames/NewRecords.h"
#include "protocol/OptionDefaults.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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

// LayoutSection asks the host for the layout section of this view number, so another number would
// save and load the column layout elsewhere.
constexpr int ManagerView = 37027;
constexpr int ViewPlace = DYNPLACE_POPUP;
// The Tasks page of a record uses the same three numbers for the same commands, so a change here
// has to be made there too.
enum : UINT { CmdComplete = 37026, CmdNewTask = 37022, CmdNewRecurrent = 37023 };

// Both helpers read State() at each call instead of keeping a copy. The result can be null while
// nothing is connected, which is why the methods below test it first.
CDynDatabase* Facade() { return State().facade; }
s_DynServices* Services() { return State().services; }

} // namespace

// Builds and connects the controls without touching the database. Grid columns, search columns and
// layout need the services and follow in OnInitialUpdate.
CTabTask2View::CTabTask2View(QWidget* parent)
    : CItemFormView(parent)
{
    setObjectName(QStringLiteral("taskManager"));
    auto* find = zq::win::withCtrlId(new QPushButton(QStringLiteral("&Find"), this), IdFind);
    m_text = zq::win::withCtrlId(new QLineEdit(this), IdSearchText);
    m_column = zq::win::withCtrlId(new CExtCombo(this), IdSearchColumn);
    m_hideFinished = zq::win::withCtrlId(new QCheckBox(QStringLiteral("&Hide completed and failed tasks"), this), IdHideFinished);
    m_grid = zq::win::withCtrlId(new CExtGrid(this), IdGrid);
    SetListGrid(m_grid);
    m_grid->setObjectName(QStringLiteral("grid"));
    // The stream works on m_listed and the grid, so it is made after the grid. It is declared
    // after m_listed and therefore destroyed before it, and the grid, a child widget, goes later
    // still in the QWidget destructor.
    m_stream = std::make_unique<zq::frames::CListedRowsStream<s_TaskRow>>(m_listed, *m_grid);

    auto* search = new QHBoxLayout;
    search->addWidget(find);
    search->addWidget(m_text, 1);
    search->addWidget(new QLabel(QStringLiteral("in"), this));
    search->addWidget(m_column);
    search->addWidget(m_hideFinished);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(m_grid, 1);

    // The button, the Enter key and the check box all start the same search. The box is connected
    // by clicked, not toggled, so setting it from code would start none.
    connect(find, &QPushButton::clicked, this, [this] { SearchFilterName(); });
    connect(m_text, &QLineEdit::returnPressed, this, [this] { SearchFilterName(); });
    connect(m_hideFinished, &QCheckBox::clicked, this, [this] { SearchFilterName(); });
}

CTabTask2View::~CTabTask2View() = default;

void CTabTask2View::OnInitialUpdate()
{
    s_DynServices* s = Services();
    // Without a connection the grid stays without columns and the view is not registered for
    // change notices.
    if (!Facade() || !State().tasks || !s) {
        ModuleLog().LogSource(QStringLiteral("CTabTask2View::OnInitialUpdate"), LogLevel::Error, u"Not connected");
        return;
    }
    const std::vector<zq::grid::s_GridColumn> columns = TaskManagerColumns(s->GetOptionInt(u"grid_true_check"));
    InitTaskGrid(*m_grid, columns);
    // The list ends with an entry whose id is 0, and a null list simply adds nothing. The id
    // becomes the combo's key, by which SearchColumnName finds the column again.
    for (const s_SearchColumn* c = State().tasks->GetSearchColumns(); c && c->id != 0; ++c)
        m_column->AddItem(QString::fromUtf16(c->label), c->id);
    m_column->setCurrentIndex(m_column->count() > 0 ? 0 : -1);
    m_gridMax = zq::dyn::GridMax(s);
    // The saved layout is applied to existing columns, so InitTaskGrid has to come first.
    m_grid->LoadLayout(CIniFile(LayoutFile()), LayoutSection());
    s->RegisterChangeWindow(this);
    // This rereads rows that are already listed and runs no search, so the task manager opens
    // without querying for tasks, unlike the Tasks page of a record.
    OnRefresh();
}

QString CTabTask2View::LayoutFile() const
{
    QString path;
    Services()->GetOptionString(&path, u"guipath");
    return path;
}

QString CTabTask2View::LayoutSection() const
{
    QString section;
    Services()->GetViewSection(&section, ManagerView);
    return section;
}

// ---- search ----------------------------------------------------------------------

QString CTabTask2View::SearchColumnName() const
{
    // The name returned goes into the SQL text as an identifier, so it is taken from the module's
    // own column list by id and not from anything typed.
    for (const s_SearchColumn* c = State().tasks->GetSearchColumns(); c && c->id != 0; ++c)
        if (c->id == m_column->GetSelKey())
            return QString::fromUtf16(c->column);
    // No selected column gives an empty name, on which SearchFilterName returns and leaves the
    // list as it is.
    return {};
}

void CTabTask2View::SearchFilterName()
{
    CDynDatabase* facade = Facade();
    CDAOTabTask* tasks = State().tasks;
    if (!facade || !tasks)
        return;
    CExtWaitCursor wait;
    const QString column = SearchColumnName();
    if (column.isEmpty())
        return;
    CExtDatabase& db = facade->m_database;
    // The frame data of the connection keeps the column's kind.
    zq::frames::IFrameData* data = zq::frames::FrameData();
    // The column's kind decides how the pattern is built from the typed text. Without frame data
    // the database itself is asked.
    const bool stored = data ? data->StoredTextColumn(tasks->GetTableName(), column)
                             : zq::frames::IsStoredTextColumn(&db, tasks->GetTableName(), column);
    // The typed text is bound: its quotes are plain, its % and _ wildcards.
    const auto pattern = zq::db::LikeContainsAsTyped(m_text->text(), stored ? zq::db::LikeColumn::Stored : zq::db::LikeColumn::Plain);
    // A quote inside a quoted SQL identifier is written twice: a column A"B becomes "A""B" in the
    // statement.
    QString quoted = column;
    quoted.replace(u'"', QStringLiteral("\"\""));
    // The task columns come first and the registration columns second, the order in which
    // ReadTaskRow has to take them from the recordset. The inner join leaves out a task without a
    // registration.
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3 n, REGISTRATION r WHERE n.REG_ID = r.ID AND n.\"%4\" LIKE ?%5")
                      .arg(CExtDatabase::PrefixColumns(tasks->GetColumns(), QStringLiteral("n."), QStringLiteral(",")),
                           CExtDatabase::PrefixColumns(facade->m_tabRegistration.GetColumns(), QStringLiteral("r."),
                                                       QStringLiteral(",")),
                           tasks->GetTableName(), quoted, QLatin1String(zq::db::LikeEscape));
    // A character a plain column cannot hold matches no row: nothing is asked.
    int shown = 0;
    // With no pattern, shown stays 0, so the user gets the same message as after a search without
    // results.
    if (pattern) {
        zq::db::QueryParams params {*pattern};
        // Parameters are bound by position. The two status marks stand after the LIKE mark in the
        // text, so the values are pushed in the order pattern, completed, failed.
        if (m_hideFinished->isChecked()) {
            sql += QStringLiteral(" AND n.\"TYPE\" NOT IN(?, ?)");
            params.push_back(zq::db::QueryParam::Int64(TASK_STATUS_COMPLETED));
            params.push_back(zq::db::QueryParam::Int64(TASK_STATUS_FAILED));
        }
        // The hooks can be called after this method has returned, while the stream reads further
        // rows. Their lambdas therefore capture nothing, neither locals nor the view.
        auto hooks = std::make_shared<zq::frames::ListedRowsHooks<s_TaskRow>>();
        // Rows have two numbers: the task's own ID as key, and the registration's ID, by which
        // m_listed and the grid are searched elsewhere in this file.
        hooks->keyOf = [](const s_TaskRow& row) { return row.task.ID; };
        hooks->rIDOf = [](const s_TaskRow& row) { return row.registration.ID; };
        hooks->read = [](CRecordsetU& rs, s_TaskRow& row) {
            ReadTaskRow(rs, row);
            SetTaskRowColours(row);
            return true;
        };
        hooks->fill = [](CExtGrid& grid, int gridRow, const s_TaskRow& row) {
            TaskCellTexts texts;
            WriteTaskRow(grid, gridRow, row, texts);
        };
        // A task that was listed before keeps its tick in the new result. The colours were set in
        // read before the tick was known, so they are set again.
        hooks->carry = [](const s_TaskRow& listed, s_TaskRow& row) {
            row.marked = listed.marked;
            SetTaskRowColours(row);
        };
        // Unticked rows have nothing to hand over to the new list.
        hooks->carries = [](const s_TaskRow& row) { return row.marked != 0; };
        // A negative result ends the search without a message, 0 leads to "No records found", and
        // a positive one moves the focus to the grid.
        shown = m_stream->Start(db, {sql, std::move(params), QStringLiteral("CTabTask2View::SearchFilterName")},
                                m_gridMax, std::move(hooks), true);
        if (shown < 0)
            return;
    }
    if (shown == 0) {
        AppMessageBox(QStringLiteral("No records found"));
        return;
    }
    m_grid->setFocus(Qt::OtherFocusReason);
}

// ---- rows ----------------------------------------------------------------------------

void CTabTask2View::UpdateTaskRow(std::int64_t rID, bool add, bool select)
{
    CDynDatabase* facade = Facade();
    if (!facade || !State().tasks || rID <= 0)
        return;
    CExtDatabase& db = facade->m_database;
    s_TaskRow fresh;
    // The registration is read first because it tells whether the record still exists and belongs
    // to the TASK table; only then is its row ID looked up.
    const s_Registration registration = facade->m_tabRegistration.Get(db, rID);
    // Only a record of the TASK table is a task of the list.
    const std::int64_t taskID = registration.ID != 0 && registration.OID == daoTASK
        ? facade->RElem2ID(registration, true)
        : 0;
    s_Task task;
    // A missing registration, a record of another table and a missing task row all end here. The
    // listed row is removed and nothing is appended, even when `add` is set.
    if (taskID <= 0 || !State().tasks->GetElement(db, taskID, task)) {
        m_listed.Remove(*m_grid, rID);
        return;
    }
    fresh.task = s_ListedTask::Of(task);
    zq::frames::TakeRegistration(fresh, registration);
    int gridRow = -1;
    s_TaskRow* listed = m_listed.Find(rID);
    if (listed) {
        // The tick lives in the listed row and is not read from the database, so it is carried
        // over before the colours are set and the old row is overwritten.
        fresh.marked = listed->marked;
        SetTaskRowColours(fresh);
        *listed = fresh;
        // The grid row is looked up by rID, since the position in m_listed need not be the
        // position in the grid.
        gridRow = m_grid->Data().FindRowByRegID(rID);
    } else {
        // Change notices and OnRefresh pass `add` as false, so a change to a task outside the list
        // does not make the list grow.
        if (!add)
            return;
        SetTaskRowColours(fresh);
        // The list and the grid grow together: a grid row without its listed task would be ignored
        // by ticking and opening, which look the task up by rID.
        m_listed.Append(rID, fresh);
        gridRow = m_grid->AddRow();
    }
    if (gridRow < 0)
        return;
    TaskCellTexts texts;
    WriteTaskRow(*m_grid, gridRow, fresh, texts);
    if (select)
        m_grid->SetCurRow(gridRow);
}

void CTabTask2View::OnRefresh()
{
    // Each listed task is read again without repeating the search. A task that no longer matches
    // the text or the check box stays, and new matches do not appear.
    m_listed.Refresh(*m_grid, [this](std::int64_t rID) { UpdateTaskRow(rID, false, false); });
}

void CTabTask2View::HideSelection()
{
    std::vector<zq::grid::s_GridSelItem> items;
    int current = -1;
    GetSelection(items, current);
    // Nothing is deleted: the next search may list them again.
    m_listed.Hide(*m_grid, items);
}

// ---- selection, find, commands -----------------------------------------------------

void CTabTask2View::GetSelection(std::vector<s_GridSelItem>& items, int& current)
{
    zq::grid::GetGridSelection(*m_grid, items, current, 0, TmCheck);
}

int CTabTask2View::Find(int mode, const QString& text)
{
    // The text shown in the grid is tried first. Just in mode 1 does a miss go on to the database,
    // where the text is taken as the RID of a task.
    if (zq::grid::FindInGrid(*m_grid, mode, text))
        return 1;
    CDynDatabase* facade = Facade();
    if (mode != 1 || !facade)
        return 0;
    const std::int64_t rID = zq::frames::RecordOfTable(*facade, text, daoTASK);
    if (rID <= 0)
        return 0;
    UpdateTaskRow(rID, true, true);
    // UpdateTaskRow returns nothing, so the list is asked whether the task arrived. A task that
    // could not be read is not in it and counts as not found.
    return m_listed.Find(rID) ? 1 : 0;
}

void CTabTask2View::SelectedItems(CTaskItemArray& items)
{
    std::vector<std::int64_t> rIDs;
    GetSelectedRIDs(rIDs);
    // A selected rID without a listed row is skipped, so there can be fewer items than selected
    // rows. The callers test for an empty array.
    for (const std::int64_t rID : rIDs)
        if (const s_TaskRow* row = m_listed.Find(rID)) {
            items.push_back(WholeTaskItem(*row));
        }
}

void CTabTask2View::OpenSelected()
{
    CTaskItemArray items;
    SelectedItems(items);
    if (!items.empty())
        OpenTasks(&items, this, 0);
}

void CTabTask2View::CompleteSelected()
{
    CTaskItemArray items;
    SelectedItems(items);
    if (!items.empty())
        CompleteTasks(&items, this);
}

void CTabTask2View::NewTask(int kind)
{
    CDynDatabase* facade = Facade();
    if (!facade)
        return;
    s_Task task;
    // The user's own account is responsible for the new task.
    const s_AUser user = facade->m_tabAUser.Get(facade->m_database, facade->GetCurrentUserID());
    // An account RID that is empty or cannot be resolved leaves RESPONSIBLE at 0, meaning that the
    // new task starts without a responsible account.
    const std::int64_t account = user.ACCOUNT_RID.isEmpty() ? 0 : facade->RID2ID(user.ACCOUNT_RID, true);
    task.RESPONSIBLE = account > 0 ? account : 0;
    // The links start empty here, whereas the Tasks page passes one to its record. When AddTask
    // returns false, no row is added and nothing is opened.
    CObjectRelation2Array links;
    if (!AddTask(&task, kind, &links))
        return;
    UpdateCacheNow(*facade);
    // AddTask has put the new registration's ID into the task. The row is added and made current
    // even if the task does not match the last search.
    UpdateTaskRow(task.REG_ID, true, true);
    zq::frames::MarkNewRecord(task.REG_ID);
    Services()->OpenRecord(task.REG_ID);
}

bool CTabTask2View::onCommandState(UINT id, zq::win::CmdState& state)
{
    switch (id) {
    case CmdNewTask:
    case CmdNewRecurrent:
    case zq::frames::CmdNew:
    case zq::frames::CmdRefresh:
    case zq::frames::CmdHideSelection:
        state.enabled = true;
        return true;
    case CmdComplete:
    case zq::frames::CmdOpen:
        // Both commands work on the selected rows and would have nothing to do without one.
        state.enabled = GetSelectedCount() > 0;
        return true;
    default:
        return CItemFormView::onCommandState(id, state);
    }
}

bool CTabTask2View::onCommand(UINT id)
{
    switch (id) {
    case zq::frames::CmdNew:
        // The list's menu, as the menu key shows it: what needs a row is
        // disabled while none is current.
        OnContextMenu(QPoint(-1, -1));
        return true;
    case zq::frames::CmdRefresh:
        OnRefresh();
        return true;
    case zq::frames::CmdOpen:
        OpenSelected();
        return true;
    case CmdComplete:
        CompleteSelected();
        return true;
    case CmdNewTask:
        NewTask(TASK_KIND_TASK);
        return true;
    case CmdNewRecurrent:
        NewTask(TASK_KIND_RECURRENT);
        return true;
    case zq::frames::CmdHideSelection:
        HideSelection();
        return true;
    // The grid layout is saved here, then the base gets the same command as well, and its answer
    // is returned.
    case zq::frames::CmdSaveLayout: {
        CIniFile ini(LayoutFile());
        m_grid->SaveLayout(ini, LayoutSection());
        return CItemFormView::onCommand(id);
    }
    default:
        // The base is tried before the host, so a number that the base handles does not reach the
        // host's functions.
        if (CItemFormView::onCommand(id))
            return true;
        return Services()->ExecuteFunction(this, static_cast<int>(id), ViewPlace, 0) != 0;
    }
}

bool CTabTask2View::OnContextMenu(const QPoint& globalPos)
{
    ShowGridFunctionMenu(Services(), *m_grid, this, globalPos, 0, 0, zq::frames::FunctionMenuAt::Anywhere);
    return true;
}

// ---- messages ------------------------------------------------------------------------

zq::win::LRESULT CTabTask2View::OnCellChanged(zq::grid::s_GridCellChange& change)
{
    // The row number comes with the notice and is checked before the row is read.
    if (!m_grid->Data().IsValidRow(change.row))
        return 0;
    const std::int64_t rID = m_grid->Data().GetRow(change.row).rID;
    s_TaskRow* row = m_listed.Find(rID);
    switch (change.column) {
    case TmCheck:
        if (row) {
            // The tick is stored in the listed row first; a later refill takes it from there, and
            // the colours are worked out from the row.
            row->marked = change.newValue.Int();
            SetTaskRowColours(*row);
            CExtGridRedrawLock lock(*m_grid);
            TaskCellTexts texts;
            WriteTaskRow(*m_grid, change.row, *row, texts);
        }
        return 1;
    case TmSubject:
    case TmText:
        // Tasks are edited in their record window, never in the list.
        if (row)
            OpenTaskRow(*row, this);
        return 0;
    default:
        return 0;
    }
}

// Refills or removes listed tasks on the host's notices. With both flags false it neither appends
// a task nor moves the current row.
void CTabTask2View::OnRecordChanged(const s_RecordChange& change)
{
    const std::int64_t rID = change.registration.ID;
    // A task that is gone has no table any more: a listed one is looked at too.
    if (change.objectType.OID == daoTASK || change.registration.OID == daoTASK || m_listed.Find(rID))
        UpdateTaskRow(rID, false, false);
}

LRESULT CTabTask2View::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_VIEW_SHOWRECORD:
        // A record the host wants shown is appended when it is not listed, whatever the last
        // search was, and becomes current.
        UpdateTaskRow(zq::win::showRecordRID(wParam, lParam), true, true);
        return 1;
    case zq::win::WM_GRID_BEGINDRAG: {
        // The message carries the grid it came from in wParam; a drag begun in another grid is not
        // answered here.
        if (reinterpret_cast<const CExtGrid*>(wParam) != m_grid)
            return 0;
        std::vector<std::int64_t> rIDs;
        GetSelectedRIDs(rIDs);
        zq::grid::DragRecords(0, rIDs, daoTASK, 0, 0, 1);
        return 1;
    }
    case zq::win::WM_VIEW_QUERY: {
        std::vector<std::int64_t> selected;
        GetSelectedRIDs(selected);
        return AnswerViewQuery(wParam, lParam, {0, 0, daoTASK}, selected, GetSelectedCount());
    }
    default:
        return CItemFormView::windowProc(msg, wParam, lParam);
    }
}
