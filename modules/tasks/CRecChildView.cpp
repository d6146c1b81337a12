// The Subtasks page of a recurrent task: controls, the year, search and
// occurrences, single-row refreshes, commands and dragging.
#include "modules/tasks/CRecChildView.h"

#include "modules/tasks/TaskActions.h"
#include "modules/tasks/TaskManagerRow.h"
#include "modules/tasks/TaskModule.h"
#include "modules/tasks/TaskUnlink.h"

#include "core/AppMessageBox.h"
#include "core/CIniFile.h"
#include "core/db/CDBException.h"
#include "core/db/CRecordsetU.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "platform/qtlayer/ControlIds.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/FrameIds.h"
#include "ui/frames/GridFunctionMenu.h"
#include "ui/frames/MayChangeRecordNow.h"
#include "ui/frames/RecordChange.h"
#include "ui/frames/RecordGoneMessage.h"
#include "ui/frames/TypeFilter.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/DragRecords.h"
#include "ui/grid/GridCommands.h"
#include "ui/grid/GridSelection.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

using namespace zq::tasks;
using zq::grid::s_GridCellChange;
using zq::grid::s_GridSelItem;
using zq::win::LPARAM;
using zq::win::LRESULT;
using zq::win::UINT;
using zq::win::WPARAM;

namespace {
// The New menu and the ExecuteFunction fallback in onCommand name the same place to the host.
constexpr int RecPlace = DYNPLACE_POPUP;
constexpr int RecNewSubmenu = 33086;
// Upper bound of the year arrows, even for a rule that ends later.
constexpr int RecLastYear = 2100;
// Compared with GetDbType in Search, where this database needs EXTRACT in place of YEAR().
constexpr int FirebirdType = 3;
enum : UINT { RecCmdComplete = 37026, RecCmdMoveDue = 37030, RecCmdTieExisting = 33062 };

CDynDatabase* RecFacade() { return State().facade; }
s_DynServices* RecServices() { return State().services; }

// The rights rule on a task about to change, as the database holds it now
// (the page's copy may be older); false (with the message) when refused.
bool MayChangeTask(const s_Registration& reg)
{
    return MayChangeRecordNow(*RecFacade(), reg.ID);
}

} // namespace

// Builds and connects the controls only; no data is read until OnInitialUpdate. From then on the
// text of m_year is the page's year: StepYear changes the text, its textChanged signal calls
// Refresh, and Refresh reads the recurrent task and fills m_rows, from which the grid draws.
// m_index leads from a grid row's key back to its place in m_rows.
CRecChildView::CRecChildView(QWidget* parent)
    : CFrameView(parent)
{
    setObjectName(QStringLiteral("recChildView"));
    m_yearLabel = new QLabel(QStringLiteral("Year"), this);
    zq::win::setCtrlId(m_yearLabel, IdYearLabel);
    // The year changes only through the up-down control and the program.
    m_year = new QLineEdit(this);
    zq::win::setCtrlId(m_year, IdYear);
    m_year->setReadOnly(true);
    m_year->setValidator(new QIntValidator(0, 9999, m_year));
    m_year->setMaximumWidth(60);
    m_upDown = new QWidget(this);
    zq::win::setCtrlId(m_upDown, IdYearUpDown);
    auto* up = new QToolButton(m_upDown);
    up->setObjectName(QStringLiteral("yearUp"));
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(m_upDown);
    down->setObjectName(QStringLiteral("yearDown"));
    down->setArrowType(Qt::DownArrow);
    auto* arrows = new QVBoxLayout(m_upDown);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(up);
    arrows->addWidget(down);
    m_ignoreYearBox = new QCheckBox(QStringLiteral("ignore year selection"), this);
    zq::win::setCtrlId(m_ignoreYearBox, IdIgnoreYear);
    m_grid = new CExtGrid(this);
    zq::win::setCtrlId(m_grid, IdGrid);
    m_grid->setObjectName(QStringLiteral("grid"));

    auto* top = new QHBoxLayout;
    top->addWidget(m_yearLabel);
    top->addWidget(m_year);
    top->addWidget(m_upDown);
    top->addWidget(m_ignoreYearBox);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);

    connect(up, &QToolButton::clicked, this, [this] { StepYear(1); });
    connect(down, &QToolButton::clicked, this, [this] { StepYear(-1); });
    // While no recurrent task has been read (ID 0) a new text must not start a search.
    connect(m_year, &QLineEdit::textChanged, this, [this] {
        if (m_parent.ID != 0)
            Refresh();
    });
    // clicked comes from the user's click only, not from setChecked, so setting the box in code
    // would not call SetIgnoreYear.
    connect(m_ignoreYearBox, &QCheckBox::clicked, this, [this](bool ticked) { SetIgnoreYear(ticked); });
    // Mouse events of a scroll area arrive at its viewport, so a filter on the grid itself would
    // miss the double clicks.
    m_grid->viewport()->installEventFilter(this);
}

CRecChildView::~CRecChildView()
{
    // The grid makes its rows from m_rows: it goes before them.
    delete m_grid;
}

// Runs once the module is connected; without facade, task table or services the page stays empty.
// ReadParent has to come before the years are worked out, because the lower bound and the first
// year shown are taken from m_task.
void CRecChildView::OnInitialUpdate()
{
    s_DynServices* s = RecServices();
    CDynDatabase* facade = RecFacade();
    if (!facade || !State().tasks || !s) {
        ModuleLog().LogSource(QStringLiteral("CRecChildView::OnInitialUpdate"), LogLevel::Error, u"Not connected");
        return;
    }
    const std::vector<zq::grid::s_GridColumn> columns = OccurrenceColumns(s->GetOptionInt(u"grid_true_check"));
    InitTaskGrid(*m_grid, columns);
    ReadParent();
    m_grid->LoadLayout(CIniFile(LayoutFile()), LayoutSection());
    s->RegisterChangeWindow(this);
    // A rule without a start gets 0 as its lower bound, so stepping back is then limited only by
    // year 0.
    m_minYear = m_task.REC_START.IsNull() ? 0 : m_task.REC_START.year;
    m_maxYear = RecLastYear;
    // Setting the year searches for the first time.
    const int year = m_task.DATE.IsNull() ? TimestampNow().year : m_task.DATE.year;
    // setText with an unchanged text sends no textChanged, so in that case the first search is
    // started directly. Otherwise the signal starts it, and calling Refresh as well would search
    // twice.
    if (m_year->text() == QString::number(year))
        Refresh();
    else
        m_year->setText(QString::number(year));
}

QString CRecChildView::LayoutFile() const
{
    QString path;
    RecServices()->GetOptionString(&path, u"guipath");
    return path;
}

QString CRecChildView::LayoutSection() const
{
    QString section;
    s_DynServices* s = RecServices();
    // GetViewID is an optional entry of the service table; 37028 is the view id used without it.
    // The cast is needed because this method is const and the host takes a plain window pointer.
    s->GetViewSection(&section, s->GetViewID ? s->GetViewID(const_cast<CRecChildView*>(this)) : 37028);
    return section;
}

// Reads the recurrent task again into m_parent (registration) and m_task (task row). The first
// call learns the record from the host's window; later calls use the ID already held. Where no ID
// is found, both members keep what they had, so callers test m_parent.ID.
void CRecChildView::ReadParent()
{
    CDynDatabase* facade = RecFacade();
    s_DynServices* s = RecServices();
    const std::int64_t rID = m_parent.ID != 0 ? m_parent.ID : (s->GetWindowRecordID ? s->GetWindowRecordID(this) : 0);
    if (rID <= 0)
        return;
    facade->rID2RElem(rID, m_parent, true);
    const std::int64_t taskID = facade->RElem2ID(m_parent, true);
    if (taskID > 0)
        State().tasks->GetElement(facade->m_database, taskID, m_task);
}

int CRecChildView::Year() const
{
    return m_year->text().toInt();
}

// Moves the year by delta and returns false, with the text untouched, when the result is out of
// bounds. For a rule from 2023 to 2026, stepping up from 2025 gives 2026 and searches through
// textChanged; another step gives 2027, which is past REC_END and is refused.
bool CRecChildView::StepYear(int delta)
{
    const int position = Year() + delta;
    // No step past the rule's last year; a rule without end refuses every step.
    if (position > m_task.REC_END.year || position < m_minYear || position > m_maxYear)
        return false;
    m_year->setText(QString::number(position));
    return true;
}

// The year's text stays while its controls are disabled, so clearing the box returns to the same
// year.
void CRecChildView::SetIgnoreYear(bool ignore)
{
    m_ignoreYear = ignore ? 1 : 0;
    m_yearLabel->setEnabled(!ignore);
    m_year->setEnabled(!ignore);
    m_upDown->setEnabled(!ignore);
    Refresh();
}

// ---- search ----------------------------------------------------------------------

void CRecChildView::Refresh()
{
    // The task comes first: Search builds the plain days from the rule in m_task, and an old copy
    // would list the days of the old rule.
    ReadParent();
    Search();
}

// Rebuilds all rows in two parts: first the days that have an override task, read from the
// database, then the plain days worked out from the rule by AddOccurrences. The result is gathered
// in found, so a database error leaves the rows and the grid as they were before the search.
void CRecChildView::Search()
{
    CDynDatabase* facade = RecFacade();
    CDAOTabTask* tasks = State().tasks;
    CDAOTabTaskRecurrence* recurrences = State().recurrences;
    if (!facade || !tasks || !recurrences || m_parent.ID == 0)
        return;
    CExtWaitCursor wait;
    CExtDatabase& db = facade->m_database;
    const int year = Year();
    const std::int64_t recurrentID = facade->RElem2ID(m_parent, true);
    QString sql = QStringLiteral("SELECT %1, %2, %3 FROM %4 n, REGISTRATION r, %5 rel WHERE n.REG_ID = r.ID "
                                 "AND rel.TASK = ? AND rel.TASK_OVERRIDE = n.ID")
                      .arg(CExtDatabase::PrefixColumns(tasks->GetColumns(), QStringLiteral("n."), QStringLiteral(",")),
                           CExtDatabase::PrefixColumns(facade->m_tabRegistration.GetColumns(), QStringLiteral("r."),
                                                       QStringLiteral(",")),
                           CExtDatabase::PrefixColumns(recurrences->GetColumns(), QStringLiteral("rel."), QStringLiteral(",")),
                           tasks->GetTableName(), recurrences->GetTableName());
    // Parameters are bound in the order of the question marks: the recurrent task first, then the
    // year if it is filtered.
    zq::db::QueryParams params {zq::db::QueryParam::Int64(recurrentID)};
    if (!m_ignoreYear) {
        // The year is that of the tie, not of the override task. If the day 30 December 2025 is
        // tied to a task now dated 2 January 2026, the row belongs to 2025.
        sql += db.GetDbType() == FirebirdType ? QStringLiteral(" AND EXTRACT(YEAR FROM rel.\"DATE\") = ?")
                                              : QStringLiteral(" AND YEAR(rel.\"DATE\") = ?");
        params.push_back(zq::db::QueryParam::Int64(year));
    }
    // The ticks live in the rows that are about to be replaced, so they are kept by key and given
    // back to the rows that return.
    std::unordered_map<std::int64_t, int> ticks;
    for (const s_OccurrenceRow& row : m_rows)
        if (row.key != 0 && row.tick)
            ticks[row.key] = row.tick;
    std::vector<s_OccurrenceRow> found;
    try {
        CRecordsetU rs(&db);
        rs.SetQueryParams(std::move(params));
        rs.SetRowsetSize(25);
        rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly | CRecordset::useMultiRowFetch);
        while (!rs.IsEOF()) {
            auto source = std::make_shared<s_OccurrenceOverride>();
            // The three DB2Row calls share this counter, so they must follow the order of the
            // SELECT list: task, registration, recurrence. Swapping two of them would read one
            // table's values into another's fields.
            int column = 0;
            tasks->DB2Row(source->task, rs, column);
            facade->m_tabRegistration.DB2Row(source->registration, rs, column);
            recurrences->DB2Row(source->recurrence, rs, column);
            facade->m_tabObjectType.Find(db, source->registration.OID, source->registration.OTYPE, &source->objectType);
            s_OccurrenceRow row;
            row.source = std::move(source);
            // The row is default-built up to here; its key can be looked up in ticks only after
            // this call.
            DecorateOccurrence(row, m_task);
            if (const auto tick = ticks.find(row.key); tick != ticks.end())
                row.tick = tick->second;
            found.push_back(std::move(row));
            rs.MoveNext();
        }
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QStringLiteral("CRecChildView::Search"), LogLevel::Error, u"%s\r\n%s", e.m_strError, sql);
        e.ReportError();
        return;
    }
    // A daily rule has thousands of rows: refilling the page's own array
    // keeps its memory instead of allocating it again at every search.
    m_rows.clear();
    m_rows.insert(m_rows.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    // The plain days are appended to the array that already holds the overrides, and ticks goes
    // along because they have no earlier chance to get theirs back.
    AddOccurrences(m_task, year, m_ignoreYear != 0, m_rows, ticks);
    // m_index holds positions in m_rows, so it is rebuilt after the last row has been added; built
    // earlier, it would lack the plain days.
    m_index.Rebuild(m_rows);
    CExtGridRedrawLock lock(*m_grid);
    // The view state is saved before the row source is exchanged and restored after it, under the
    // redraw lock, so a refresh does not lose the user's place in the list.
    m_grid->SaveViewState();
    // A daily rule has tens of thousands of rows: the grid writes the cells
    // of the rows it shows or reads, from the rows as they stand then.
    m_grid->SetRowSource(static_cast<int>(m_rows.size()), std::make_shared<OccurrenceRowSource>(m_rows, m_task));
    m_grid->RestoreViewState();
    // Where no row is current after the restore, the first becomes current, so that the commands
    // working on CurrentRow have a row.
    if (m_grid->GetCurRow() < 0 && !m_rows.empty())
        m_grid->SetCurRow(0);
}

void CRecChildView::FillRow(int gridRow, const s_OccurrenceRow& row)
{
    WriteOccurrenceRow(*m_grid, gridRow, row, m_task);
}

// Takes a row out of the grid and the index but only blanks its place in m_rows. Erasing the
// element would shift those behind it: with five rows and index 2 removed, m_index would still
// send the keys of rows 3 and 4 to their old positions. The blank place disappears at the next
// Search.
void CRecChildView::RemoveRow(std::size_t index)
{
    s_OccurrenceRow& row = m_rows[index];
    // row refers into m_rows and loses its key when it is blanked, so the grid row is looked up
    // first.
    const int gridRow = m_grid->Data().FindRow(row.key);
    m_index.Erase(row.key);
    row = s_OccurrenceRow {};
    if (gridRow >= 0)
        m_grid->RemoveRow(gridRow);
}

// Brings the rows in line with one task as stored now. oldIndex is the row that shows the task,
// newIndex the row its tie belongs to. If they differ, the old row is cleaned up first, then the
// new one is filled. With forced, a tie that has no row starts a full Search; select makes the
// task's row current.
void CRecChildView::ReloadTask(std::int64_t rID, bool forced, bool select)
{
    CDynDatabase* facade = RecFacade();
    CDAOTabTask* tasks = State().tasks;
    CDAOTabTaskRecurrence* recurrences = State().recurrences;
    if (!facade || !tasks || !recurrences || rID <= 0 || m_parent.ID == 0)
        return;
    CExtDatabase& db = facade->m_database;
    int oldIndex = -1;
    // m_index is keyed by row key and not by registration ID, so the row has to be searched for.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].Registration().ID == rID) {
            oldIndex = static_cast<int>(i);
            break;
        }
    auto source = std::make_shared<s_OccurrenceOverride>();
    source->registration = facade->m_tabRegistration.Get(db, rID);
    bool isOverride = false;
    // A record that is gone, or is no task, leaves isOverride false; then only the clean-up of its
    // old row is done.
    if (source->registration.ID != 0 && source->registration.OID == daoTASK) {
        const std::int64_t taskID = facade->RElem2ID(source->registration, true);
        if (taskID > 0 && tasks->GetElement(db, taskID, source->task)) {
            facade->m_tabObjectType.Find(db, source->registration.OID, source->registration.OTYPE, &source->objectType);
            // The task counts as an override only if it is tied to this recurrent task; a tie to
            // another one does not bring it onto this page.
            isOverride = recurrences->Find(db, m_task.ID, source->task.ID, &source->recurrence) == 1 && source->recurrence.ID != 0;
        }
    }
    s_OccurrenceRow fresh;
    if (isOverride) {
        // The day is set only if the rule has it. An override outside the rule keeps occurrence
        // null, and that decides below whether its row turns plain or is removed.
        if (!source->recurrence.DATE.IsNull() && IsOccurrence(&m_task, source->recurrence.DATE))
            fresh.occurrence = source->recurrence.DATE;
        fresh.source = std::move(source);
    }
    DecorateOccurrence(fresh, m_task);
    const std::size_t* at = isOverride ? m_index.Find(fresh.key) : nullptr;
    // The position is copied out of the index now, because RemoveRow below erases an entry from
    // it.
    int newIndex = at ? static_cast<int>(*at) : -1;

    CExtGridRedrawLock lock(*m_grid);
    // If a tie moves from 3 March to 10 March, the row of the 3rd is the old one and is turned
    // plain here; the row of the 10th takes the override further down.
    if (oldIndex >= 0 && oldIndex != newIndex) {
        s_OccurrenceRow& old = m_rows[static_cast<std::size_t>(oldIndex)];
        if (!old.occurrence.IsNull()) {
            // The override left its day: the day is a plain occurrence again.
            s_OccurrenceRow plain;
            plain.occurrence = old.occurrence;
            plain.tick = old.tick;
            DecorateOccurrence(plain, m_task);
            // Neither m_index nor the grid gets a new key here, so this relies on a day having the
            // same key with and without an override.
            old = plain;
            const int gridRow = m_grid->Data().FindRow(old.key);
            if (gridRow >= 0)
                FillRow(gridRow, old);
        } else {
            RemoveRow(static_cast<std::size_t>(oldIndex));
        }
    }
    if (!isOverride)
        return;
    if (newIndex < 0) {
        if (!forced)
            return;
        // A day the page does not list: the rows read again list it in its
        // day's place where it is a day of the year shown (a row added at
        // the end would break the day order, or show another year's day).
        Search();
        const int gridRow = m_grid->Data().FindRowByRegID(rID);
        if (select && gridRow >= 0)
            m_grid->SetCurRow(gridRow);
        return;
    }
    s_OccurrenceRow& target = m_rows[static_cast<std::size_t>(newIndex)];
    // fresh was built from the database, which knows no ticks, so the user's tick is taken over
    // from the row it replaces.
    fresh.tick = target.tick;
    // Keeps the day of the row when the tie gave none; without it, a later removal of the override
    // would drop the row instead of turning it plain.
    if (fresh.occurrence.IsNull())
        fresh.occurrence = target.occurrence;
    target = fresh;
    const int gridRow = m_grid->Data().FindRow(target.key);
    if (gridRow >= 0) {
        FillRow(gridRow, target);
        if (select)
            m_grid->SetCurRow(gridRow);
    }
}

// ---- selection -------------------------------------------------------------------------

s_OccurrenceRow* CRecChildView::RowOfGridRow(int gridRow)
{
    // gridRow counts data rows from 0. The pointer returned leads into m_rows and holds only until
    // the next Search refills the array.
    if (!m_grid->Data().IsValidRow(gridRow))
        return nullptr;
    // A key the map does not hold is skipped.
    const std::size_t* at = m_index.Find(m_grid->Data().GetRow(gridRow).key);
    return at ? &m_rows[*at] : nullptr;
}

s_OccurrenceRow* CRecChildView::CurrentRow()
{
    return RowOfGridRow(m_grid->GetCurRow());
}

// Turns the grid's selection, taken with the tick column, into rows of the page; a key missing
// from m_index is left out. The pointers must not be kept across anything that may refresh the
// page.
std::vector<s_OccurrenceRow*> CRecChildView::SelectedRows()
{
    std::vector<s_GridSelItem> items;
    int current = -1;
    zq::grid::GetGridSelection(*m_grid, items, current, 0, OcCheck);
    std::vector<s_OccurrenceRow*> rows;
    for (const s_GridSelItem& item : items)
        if (const std::size_t* at = m_index.Find(item.rowKey))
            rows.push_back(&m_rows[*at]);
    return rows;
}

// Collects the IDs of override tasks only, but returns whether rows are selected at all. With
// three plain days selected the result is true and rIDs stays empty, so callers that need records
// test the list.
bool CRecChildView::GetSelectedRIDs(ZqIDList& rIDs)
{
    const std::vector<s_OccurrenceRow*> rows = SelectedRows();
    for (const s_OccurrenceRow* row : rows)
        if (row->HasOverride())
            rIDs.Add(row->Registration().ID);
    return !rows.empty();
}

// Makes one item for each selected row. A plain day has no record of its own and is passed as the
// recurrent task with its date set to that day. The items are copies, so they outlive a refresh of
// m_rows.
void CRecChildView::SelectedItems(CTaskItemArray& items)
{
    for (const s_OccurrenceRow* row : SelectedRows()) {
        s_TaskItem item;
        if (row->HasOverride()) {
            item.reg = row->Registration();
            item.task = row->Task();
            // The item carries the day the override stands for, which may differ from the task's
            // own date.
            item.task.DATE = row->Recurrence().DATE;
        } else {
            item.reg = m_parent;
            item.task = m_task;
            item.task.DATE = row->occurrence;
        }
        items.push_back(item);
    }
}

// ---- commands ----------------------------------------------------------------------

void CRecChildView::DeleteSelected()
{
    s_DynServices* s = RecServices();
    ZqIDList rIDs;
    GetSelectedRIDs(rIDs);
    if (rIDs.IsEmpty() || !s->RID_DeleteRel)
        return;
    // The list is passed by address and tested again afterwards, so a list emptied by the call
    // sends no notice.
    s->RID_DeleteRel(&rIDs, m_parent.ID, 1, 1, reinterpret_cast<void*>(&RemoveOverrideFromRecurrence), nullptr);
    if (!rIDs.IsEmpty())
        s->NotifyRecordsChanged(&rIDs, 1);
}

// Makes the selected plain day the due date of the recurrent task itself. No override is created,
// and days that already have one are refused.
void CRecChildView::MoveDueDate()
{
    CDynDatabase* facade = RecFacade();
    const s_OccurrenceRow* row = CurrentRow();
    // The rights check is last because it reads the database and may show a message, which should
    // not happen when there is no usable row.
    if (!row || row->HasOverride() || row->occurrence.IsNull() || !MayChangeTask(m_parent))
        return;
    CExtWaitCursor wait;
    CExtDatabase& db = facade->m_database;
    // Status 0 ("0 %") at the new due date.
    const QString sql = QStringLiteral("UPDATE %1 SET \"DATE\" = '%2', \"TYPE\" = 0 WHERE ID = %3")
                            .arg(State().tasks->GetTableName(), Timestamp2SQL(row->occurrence))
                            .arg(m_task.ID);
    try {
        db.ExecuteSQL(sql);
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QStringLiteral("CRecChildView::OnCmdMsg"), LogLevel::Error, u"%s", e.m_strError);
        e.ReportError();
        return;
    }
    // The cache is brought up to date before the notices go out, as their receivers read the task
    // again. This page is one of them: it answers a change of its recurrent task with Refresh.
    UpdateCacheNow(*facade);
    BroadcastDateChanged();
    RecServices()->NotifyRecordChanged(m_parent.ID, nullptr);
}

// Lets the user pick an existing task and ties it to the current plain day as its override. The
// tie is stored in the recurrence table; the picked task's own row is not written here.
void CRecChildView::TieExisting()
{
    CDynDatabase* facade = RecFacade();
    s_DynServices* s = RecServices();
    const s_OccurrenceRow* row = CurrentRow();
    if (!row || row->key <= 0 || row->HasOverride() || row->occurrence.IsNull())
        return;
    // The day is copied because row points into m_rows, which a refresh during the selection could
    // refill.
    const CDBTimestamp occurrence = row->occurrence;
    CArrayEx<s_TypeFilter> types;
    s_TypeFilter filter;
    filter.table = daoTASK;
    filter.otype = TASK_KIND_TASK;
    types.Add(filter);
    std::int64_t chosenRID = 0;
    if (!s->SelectRecord(&chosenRID, &types, 0, nullptr, 0) || chosenRID <= 0)
        return;
    s_Registration chosen;
    facade->rID2RElem(chosenRID, chosen, true);
    // Both tasks must allow the change: the tie belongs to the recurrent task, whose due date may
    // also move, and it gives the chosen one a new role.
    if (!MayChangeTask(m_parent) || !MayChangeTask(chosen))
        return;
    CExtDatabase& db = facade->m_database;
    bool dateChanged = false;
    try {
        // The due date's advance and the new tie share one transaction, so that neither is stored
        // without the other.
        zq::db::TransactionScope transaction(db);
        s_TaskRecurrence tie;
        tie.REG_ID = m_parent.ID;
        tie.DATE = occurrence;
        tie.TASK = m_task.ID;
        // The task's row as stored now: one that is gone (a colleague
        // deleted the task since) is not tied, a row naming none would hide
        // the occurrence; a read that failed has said why.
        tie.TASK_OVERRIDE = facade->rID2ID(chosenRID, false);
        if (tie.TASK_OVERRIDE <= 0) {
            if (tie.TASK_OVERRIDE == 0)
                throw zq::frames::RecordGoneError(chosenRID);
            return;
        }
        // When the tied day is the current due date, the recurrent task moves on, as the override
        // now stands for that day. Due on 5 May, tying 5 May advances it; tying 12 May leaves the
        // date alone.
        if (occurrence.IsSameDay(m_task.DATE)) {
            // Works on a copy, so m_task does not run ahead of the database if a later step
            // throws.
            s_Task recurrent = m_task;
            State().tasks->AdvanceRecurrentTask(db, &recurrent, [&dateChanged] { dateChanged = true; });
        }
        State().recurrences->Add(db, &tie);
        transaction.Commit();
    } catch (const CException& e) {
        ModuleLog().LogSource(QStringLiteral("CRecChildView::TieExisting"), LogLevel::Error, u"%s", e.GetMessage());
        e.ReportError();
        return;
    }
    UpdateCacheNow(*facade);
    // The callback only sets a flag; the broadcast waits until after the commit, because receivers
    // read the date from the database.
    if (dateChanged)
        BroadcastDateChanged();
    s->NotifyRecordChanged(m_parent.ID, nullptr);
    s->NotifyRecordChanged(chosenRID, this);
}

// The grid answers for its own commands first. Open, Delete and Complete are enabled here without
// a look at the selection; hasRecordsFor answers that question separately.
bool CRecChildView::onCommandState(UINT id, zq::win::CmdState& state)
{
    if (zq::grid::ExtGridOnCommand(*m_grid, id, true))
        return true;
    switch (id) {
    case zq::frames::CmdNew:
    case zq::frames::CmdRefresh:
    case zq::frames::CmdOpen:
    case zq::frames::CmdDelete:
    case RecCmdComplete:
        state.enabled = true;
        return true;
    case RecCmdMoveDue: {
        const s_OccurrenceRow* row = CurrentRow();
        // The same row conditions as in MoveDueDate: a current row that is a plain day.
        state.enabled = row && !row->HasOverride() && !row->occurrence.IsNull();
        return true;
    }
    case RecCmdTieExisting: {
        const s_OccurrenceRow* row = CurrentRow();
        state.enabled = row && !row->HasOverride() && !row->occurrence.IsNull();
        return true;
    }
    default:
        return false;
    }
}

// Tells whether a command has something to work on. Open and Complete accept plain days too;
// commands that do not act on rows get true.
bool CRecChildView::hasRecordsFor(UINT id)
{
    if (id == zq::frames::CmdDelete) {
        ZqIDList rIDs;
        GetSelectedRIDs(rIDs);
        return !rIDs.IsEmpty();  // a plain occurrence has no task of its own to delete
    }
    const bool actsOnRows = id == zq::frames::CmdOpen || id == RecCmdComplete;
    return !actsOnRows || !SelectedRows().empty();
}

bool CRecChildView::onCommand(UINT id)
{
    if (zq::grid::ExtGridOnCommand(*m_grid, id, false))
        return true;
    switch (id) {
    case zq::frames::CmdCloseQuery:
        return true;
    case zq::frames::CmdNew: {
        const QPoint at = QCursor::pos();
        RecServices()->ShowFunctionMenu(this, at.x(), at.y(), RecPlace, 0, RecNewSubmenu);
        return true;
    }
    case zq::frames::CmdRefresh:
        Refresh();
        return true;
    case zq::frames::CmdSaveLayout: {
        CIniFile ini(LayoutFile());
        m_grid->SaveLayout(ini, LayoutSection());
        // The layout is saved, yet false leaves the command open for further handling.
        return false;
    }
    case zq::frames::CmdOpen: {
        CExtWaitCursor wait;
        // The items are gathered before the call, so rows refreshed while tasks open do no harm to
        // the list.
        CTaskItemArray items;
        SelectedItems(items);
        if (!items.empty())
            OpenTasks(&items, this, 1);
        return true;
    }
    case RecCmdComplete: {
        CTaskItemArray items;
        SelectedItems(items);
        if (!items.empty())
            CompleteTasks(&items, this);
        return true;
    }
    case zq::frames::CmdDelete:
        DeleteSelected();
        return true;
    case RecCmdMoveDue:
        MoveDueDate();
        return true;
    case RecCmdTieExisting:
        TieExisting();
        return true;
    default:
        // Commands unknown to the page go to the host, for example those picked from the New menu;
        // a result other than 0 counts as handled.
        return RecServices()->ExecuteFunction(this, static_cast<int>(id), RecPlace, 0) != 0;
    }
}

void CRecChildView::contextMenuEvent(QContextMenuEvent* event)
{
    // Wherever the click was.
    ShowGridFunctionMenu(RecServices(), *m_grid, this, event->globalPos(), 0, 0, zq::frames::FunctionMenuAt::Anywhere);
}

// ---- messages ------------------------------------------------------------------------

LRESULT CRecChildView::OnCellChanged(const s_GridCellChange& change)
{
    s_OccurrenceRow* row = RowOfGridRow(change.row);
    switch (change.column) {
    case OcCheck:
        // The tick is kept in the row as well, because Search and ReloadTask carry it over from
        // there and not from the grid's cell.
        if (row)
            row->tick = change.newValue.Int();
        return 1;
    case OcSubject:
        if (row)
            OpenOccurrence(*row);
        return 0;
    default:
        return 0;
    }
}

void CRecChildView::OpenOccurrence(const s_OccurrenceRow& row)
{
    if (row.HasOverride()) {
        RecServices()->OpenRecord(row.Registration().ID);
    } else if (!row.occurrence.IsNull()) {
        // The occurrence gets its override task, which opens.
        s_Task occurrence = m_task;
        // Only the copy gets the day's date; m_task keeps the due date of the recurrent task.
        occurrence.DATE = row.occurrence;
        OpenTask(m_parent, occurrence, this, 1);
    }
}

bool CRecChildView::eventFilter(QObject* watched, QEvent* event)
{
    // The Subject cell opens on a double click as every list's does; a plain
    // occurrence fills no cell but its day, so the other cells of a row open
    // it too. The tick column keeps its clicks. The row is opened once the
    // grid has taken the click.
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        int gridRow = -1, gridColumn = -1;
        m_grid->HitTest(m_grid->viewport()->mapTo(m_grid, mouse->position().toPoint()), gridRow, gridColumn);
        // HitTest counts the headings as row 0 and column 0, so data starts at 1: a hit at row 3,
        // column 2 means data row 2 and column 1. A miss leaves -1, which gives no column.
        const zq::grid::s_GridColumn* column = gridColumn > 0 ? m_grid->GetColumnAt(gridColumn - 1) : nullptr;
        const s_OccurrenceRow* row = RowOfGridRow(gridRow - 1);
        if (mouse->button() == Qt::LeftButton && column && column->index != OcSubject && column->index != OcCheck && row) {
            // The key is captured instead of the row pointer, since m_rows may be refilled before
            // the queued call runs. A key gone by then opens nothing.
            const std::int64_t key = row->key;
            QMetaObject::invokeMethod(this, [this, key] {
                if (const std::size_t* at = m_index.Find(key))
                    OpenOccurrence(m_rows[*at]);
            }, Qt::QueuedConnection);
        }
    }
    // The event is passed on in every case, so the grid still handles the double click itself.
    return CFrameView::eventFilter(watched, event);
}

LRESULT CRecChildView::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case zq::win::WM_GRID_CELLCHANGED:
        return OnCellChanged(*reinterpret_cast<const s_GridCellChange*>(wParam));
    case zq::win::WM_RECORD_CHANGED: {
        if (!wParam)
            return 0;
        const auto& change = *reinterpret_cast<const s_RecordChange*>(wParam);
        const std::int64_t rID = change.registration.ID;
        // A record shown in a row counts even if the notice does not name it as a task by either
        // OID.
        const bool listed = std::any_of(m_rows.begin(), m_rows.end(),
                                        [rID](const s_OccurrenceRow& row) { return row.Registration().ID == rID; });
        if (change.objectType.OID != daoTASK && change.registration.OID != daoTASK && !listed)
            return 0;
        if (rID == m_parent.ID) {
            // A change of the recurrent task may alter the rule and with it all days, hence the
            // full Refresh. It is skipped when the lowest bit of TYPE is set: TYPE 4 refreshes,
            // TYPE 5 does not.
            if ((change.registration.TYPE & 1) == 0)
                Refresh();
        } else {
            // Forced, so that a task tied elsewhere appears here; a task without a tie to this one
            // changes nothing unless a row still shows it.
            ReloadTask(rID, true, false);
        }
        return 0;
    }
    case zq::win::WM_TASK_DATECHANGED:
        // The due date was changed in the database: past the cache.
        if (m_task.ID != 0)
            State().tasks->DirectAccess(RecFacade()->m_database, m_task.ID, m_task);
        return 0;
    case zq::win::WM_VIEW_SHOWRECORD:
        // Unlike a change notice, a request to show a record also moves the current row to it.
        ReloadTask(zq::win::showRecordRID(wParam, lParam), true, true);
        return 0;
    case zq::win::WM_GRID_BEGINDRAG: {
        if (reinterpret_cast<const CExtGrid*>(wParam) != m_grid)
            return 0;
        // Plain days have no record to drag, so only the overrides go along, together with the
        // recurrent task's ID.
        ZqIDList selected;
        GetSelectedRIDs(selected);
        std::vector<std::int64_t> rIDs(selected.begin(), selected.end());
        zq::grid::DragRecords(m_parent.ID, rIDs, daoTASK, 0, 0, 1);
        return 1;
    }
    default:
        return CFrameView::windowProc(msg, wParam, lParam);
    }
}
