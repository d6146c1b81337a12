// The rows, columns and colours of the task manager.
#include "modules/tasks/TaskManagerRow.h"

#include "modules/tasks/TaskActions.h"
#include "modules/tasks/TaskModule.h"
#include "modules/tasks/TaskTables.h"

#include "moduletables/CDAOTabAccount.h"

#include "core/Duration.h"
#include "facade/CDynDatabase.h"
#include "ui/frames/RecordTexts.h"
#include "platform/qtlayer/ImageList.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridColumn.h"

using zq::grid::MakeGridColumn;
using zq::grid::s_GridColumn;

namespace zq::tasks {

// Turns a joined TASK and REGISTRATION row into one line of the task manager's grid. ReadTaskRow
// fills the slim s_TaskRow from a recordset, SetTaskRowColours derives its colours and finished
// flag, and WriteTaskRow copies the result into the grid, so the colours must be set before the
// row is written. Opening a row goes the other way: the slim task is widened again by Whole or
// read whole by WholeTaskItem. The table objects, the options and the language come from the
// shared State(), which must be filled first.
zq::win::COLORREF PriorityTextColour(int priority)
{
    s_DynServices* s = State().services;
    // The range test guards the index into the three entries of TaskOptions: priority 1 reads
    // taskpriocolornormal, while -1 or 3 gives the grey. The option function is a pointer and is
    // tested before the call.
    return priority >= 0 && priority <= 2 && s && s->GetOptionInt
        ? static_cast<zq::win::COLORREF>(s->GetOptionInt(TaskOptions[priority]))
        : TaskTextUnknownPriority;
}

// Works only from fields already in the row, so it has to run again after the mark, status,
// priority or registration TYPE changes; WriteTaskRow copies the stored colours without working
// them out.
void SetTaskRowColours(s_TaskRow& row)
{
    // For the background below, a TYPE of 3 gives 3 & 2 = 2 and so the deleted colour, while a
    // TYPE of 1 gives 0 and stays white.
    row.text = PriorityTextColour(row.task.PRIORITY);
    // Only bit 1 of the registration's TYPE paints the row (bit 0 does not).
    row.background = (row.registration.TYPE & 2) != 0 ? TaskRowDeleted : TaskRowWhite;
    // Tested after the background is chosen, so that the mark replaces the deleted colour too.
    if (row.marked)
        row.background = TaskRowMarked;
    row.finished = row.task.TYPE == TASK_STATUS_COMPLETED || row.task.TYPE == TASK_STATUS_FAILED ? 1 : 0;
}

std::vector<s_GridColumn> TaskManagerColumns(int trueCheck)
{
    using namespace zq::grid;
    // The order must follow TaskManagerColumn, because WriteTaskRow addresses the cells by that
    // enum. The check column carries trueCheck in the upper 16 bits of its last argument: 5
    // becomes 0x50000. The shift is done unsigned so that a value with bit 15 set does not
    // overflow a signed int.
    std::vector<s_GridColumn> columns = {
        MakeGridColumn(u"Check", 18, GD_CHECK, 400, true, static_cast<int>(static_cast<std::uint32_t>(trueCheck & 0xFFFF) << 16)),
        MakeGridColumn(u"Security", -1, GD_EDITTEXT, 400, false, EditTextWhole),
        MakeGridColumn(u"Write permission", 19, GD_EDITTEXT, 400, false),
        MakeGridColumn(u"Subject", -1, GD_ACTION, 5000, true, EditByDblClick),
        MakeGridColumn(u"Last changed", -1, GD_DATE, 1500, false, 4),
        MakeGridColumn(u"Due to", -1, GD_DATE, 1500, false, 4),
        MakeGridColumn(u"Duration", -1, GD_EDITTEXT, 1500, false),
        MakeGridColumn(u"Icon", 67, GD_PICTURE, 400, false, 1),
        MakeGridColumn(u"Language", 9, GD_EDITTEXT, 400, false, EditTextWhole | EditTextLanguages),
        MakeGridColumn(u"Responsible", -1, GD_EDITTEXT, 2000, false),
        MakeGridColumn(u"Creator", -1, GD_EDITTEXT, 2000, false),
        MakeGridColumn(u"Text", -1, GD_ACTION, 5000, true, EditByDblClick),
        s_GridColumn {},
    };
    // The view hears of a toggled check before it is shown.
    columns[TmCheck].askToggle = 1;
    return columns;
}

void InitTaskGrid(CExtGrid& grid, const std::vector<s_GridColumn>& columns)
{
    s_DynServices* s = State().services;
    // The option holds the picture list as a bare handle, hence the cast; the grid gets a pointer
    // to the shared list, not a list of its own.
    grid.SetImageList(reinterpret_cast<const zq::win::ImageList*>(s->GetOptionHandle(u"igrid")));
    grid.SetToolTips(true, 5000);
    // No column count is passed, so the vector must end with the empty column that
    // TaskManagerColumns appends.
    grid.Init(columns.data(), true, 700, true);
}

// The values are matched by position, so they must stay in the declaration order of s_ListedTask.
// RESPONSIBLE and SUPERVISOR have the same type, and swapping them would still compile.
s_ListedTask s_ListedTask::Of(const s_Task& task)
{
    return {task.ID,      task.REG_ID,  task.RESPONSIBLE, task.SUPERVISOR, task.DATE,
            task.SUBJECT, task.TEXT,    task.TYPE,        task.PRIORITY,   task.DURATION};
}

s_Task s_ListedTask::Whole() const
{
    // Fields that s_ListedTask lacks keep their defaults here, so the result does not stand for
    // the stored row. A field added to the struct must be copied both here and in Of.
    s_Task task;
    task.ID = ID;
    task.REG_ID = REG_ID;
    task.RESPONSIBLE = RESPONSIBLE;
    task.SUPERVISOR = SUPERVISOR;
    task.DATE = DATE;
    task.SUBJECT = SUBJECT;
    task.TEXT = TEXT;
    task.TYPE = TYPE;
    task.PRIORITY = PRIORITY;
    task.DURATION = DURATION;
    return task;
}

s_TaskItem WholeTaskItem(const s_TaskRow& row)
{
    CDynDatabase& facade = *State().facade;
    s_TaskItem item;
    // The ID is compared with the one asked for, so an empty or different registration falls back
    // to what the row kept.
    item.reg = facade.m_tabRegistration.Get(facade.m_database, row.registration.ID);
    if (item.reg.ID == 0 || item.reg.ID != row.registration.ID)
        item.reg = row.registration.Whole();
    // A task ID of 0 skips the database read; both that case and a failed read take the listed
    // fields instead.
    if (row.task.ID == 0 || !State().tasks->GetElement(facade.m_database, row.task.ID, item.task))
        item.task = row.task.Whole();
    return item;
}

void OpenTaskRow(const s_TaskRow& row, QWidget* caller)
{
    if (row.registration.OTYPE == TASK_KIND_RECURRENT) {
        const s_TaskItem item = WholeTaskItem(row);
        OpenTask(item.reg, item.task, caller, 0);
        return;
    }
    OpenTask(row.registration.Whole(), row.task.Whole(), caller, 0);
}

void ReadTaskRow(CRecordsetU& rs, s_TaskRow& row)
{
    CDynDatabase& facade = *State().facade;
    // One column position runs through both DB2Row calls, so the statement must select all TASK
    // columns before the REGISTRATION columns.
    int column = 0;
    s_Task task;
    State().tasks->DB2Row(task, rs, column);
    row.task = s_ListedTask::Of(task);
    s_Registration registration;
    facade.m_tabRegistration.DB2Row(registration, rs, column);
    zq::frames::TakeRegistration(row, registration);
}

// Looks in the map first and reads the database only for an ID not met before. An empty text is
// kept as well, so it is not looked up again. Names stay as first read for the life of the object.
QString TaskCellTexts::Account(std::int64_t accountID)
{
    if (accountID <= 0 || !State().accounts)
        return {};
    const auto known = m_accounts.find(accountID);
    if (known != m_accounts.end())
        return known->second;
    const QString text = State().accounts->GetDisplayValue(State().facade->m_database, accountID, ActualLanguage(), 0).GetText();
    m_accounts.emplace(accountID, text);
    return text;
}

// Uses a map of its own because account and user IDs come from different tables and may be equal.
QString TaskCellTexts::User(std::int64_t userID)
{
    if (userID <= 0)
        return {};
    const auto known = m_users.find(userID);
    if (known != m_users.end())
        return known->second;
    CDynDatabase& facade = *State().facade;
    const QString text = facade.m_tabAUser.GetDisplayValue(facade.m_database, userID, ActualLanguage(), 0).GetText();
    m_users.emplace(userID, text);
    return text;
}

void WriteTaskRow(CExtGrid& grid, int gridRow, const s_TaskRow& row, TaskCellTexts& texts)
{
    if (!grid.Data().IsValidRow(gridRow))
        return;
    zq::grid::s_GridRow& keys = grid.Data().GetRow(gridRow);
    keys.key = row.task.ID;
    // The second key falls back to the task's REG_ID when the row holds no registration ID.
    keys.rID = row.registration.ID != 0 ? row.registration.ID : row.task.REG_ID;
    grid.SetRowBackColor(gridRow, row.background);
    grid.SetRowForeColor(gridRow, row.text);
    grid.SetRowFontStyle(gridRow, row.finished ? zq::grid::CellStrike : 0);

    const s_ListedTask& t = row.task;
    // The check and picture cells are set through a pointer to an int, unlike the text and date
    // cells.
    const int marked = row.marked;
    const int icon = row.typeIcon;
    const zq::frames::s_RecordTexts registration = zq::frames::RecordTextsOf(row.registration);
    grid.SetCell(gridRow, TmCheck, &marked);
    grid.SetCell(gridRow, TmSecurity, registration.rights);
    grid.SetCell(gridRow, TmWritePermission, registration.state);
    grid.SetCell(gridRow, TmSubject, t.SUBJECT);
    grid.SetCell(gridRow, TmLastChanged, row.registration.DATA_CHANGE);
    grid.SetCell(gridRow, TmDueTo, t.DATE);
    grid.SetCell(gridRow, TmDuration, DurationText(t.DURATION));
    grid.SetCell(gridRow, TmIcon, &icon);
    grid.SetCell(gridRow, TmLanguage, registration.language);
    grid.SetCell(gridRow, TmResponsible, texts.Account(t.RESPONSIBLE));
    grid.SetCell(gridRow, TmCreator, texts.User(row.registration.CREATOR));
    grid.SetCell(gridRow, TmText, t.TEXT);
}

} // namespace zq::tasks
