// One row of the task manager: what it shows of the task's registration,
// its TASK row, its object type's picture, the mark and the colours; the manager's twelve columns and
// the writing of a grid row.
#pragma once

#include "moduletables/CDAOTabTask.h"

#include "catalogue/CDAOTabRegistration.h"
#include "ui/frames/ListedRegistration.h"
#include "platform/qtlayer/WinTypes.h"
#include "ui/grid/GridTypes.h"

#include <QString>

#include <cstdint>
#include <unordered_map>
#include <vector>

class CExtGrid;
class CRecordsetU;

class QWidget;

namespace zq::tasks {

enum TaskManagerColumn : int {
    TmCheck = 0,
    TmSecurity,
    TmWritePermission,
    TmSubject,
    TmLastChanged,
    TmDueTo,
    TmDuration,
    TmIcon,
    TmLanguage,
    TmResponsible,
    TmCreator,
    TmText,
    TaskManagerColumnCount,
};

// Row colours (COLORREF, 0x00BBGGRR).
inline constexpr zq::win::COLORREF TaskRowWhite = 0xFFFFFF;
inline constexpr zq::win::COLORREF TaskRowDeleted = 0x8080FF;
inline constexpr zq::win::COLORREF TaskRowMarked = 0xFFA0A0;
inline constexpr zq::win::COLORREF TaskTextUnknownPriority = 0xC8C8C8;

// What a listed row keeps of its TASK row: its keys and what its cells,
// colours and page show; a window or an export reads the whole task.
struct s_ListedTask {
    std::int64_t ID = 0;
    std::int64_t REG_ID = 0;
    std::int64_t RESPONSIBLE = 0, SUPERVISOR = 0;
    CDBTimestamp DATE;
    QString SUBJECT;
    QString TEXT;
    std::int32_t TYPE = 0, PRIORITY = 0, DURATION = 0;

    static s_ListedTask Of(const s_Task& task);
    // A task with these fields, the rest as a new task has them.
    s_Task Whole() const;
};

// A listed task; a row whose task ID is 0 is a hidden row.
struct s_TaskRow {
    zq::frames::s_ListedRegistration registration;
    s_ListedTask task;
    int typeIcon = 0;  // the picture of the record's object type
    int marked = 0;
    zq::win::COLORREF background = TaskRowWhite;
    zq::win::COLORREF text = 0;
    int finished = 0;
};

// The text colour of a priority: its option colour for 0-2, else grey.
zq::win::COLORREF PriorityTextColour(int priority);

// The text colour (the priority's option colour), the background (white;
// 0x8080FF for REGISTRATION.TYPE bit 1; 0xFFA0A0 when marked, which wins)
// and finished (status completed or failed).
void SetTaskRowColours(s_TaskRow& row);

// The twelve columns, ended by an empty one; `trueCheck` is the mark the
// check column shows (the option grid_true_check).
std::vector<zq::grid::s_GridColumn> TaskManagerColumns(int trueCheck);

// The set-up the task lists share: the shared picture list igrid, tool tips,
// the columns with row selection, the row-number column and the empty last line.
void InitTaskGrid(CExtGrid& grid, const std::vector<zq::grid::s_GridColumn>& columns);

// Reads the TASK part (from column 0) and the REGISTRATION part of a row of
// "SELECT <n. columns>, <r. columns>", and the object type.
void ReadTaskRow(CRecordsetU& rs, s_TaskRow& row);
// The row's whole registration and task as the caches read them (texts
// included); the fields the row keeps when the record is gone.
s_TaskItem WholeTaskItem(const s_TaskRow& row);
// Opens the row's task as OpenTask does; only a recurrent task is read whole
// (its occurrence may be made), any other opens by its rID.
void OpenTaskRow(const s_TaskRow& row, QWidget* caller);

// The names of the responsible accounts and the creating users, looked up
// once per value while a list is filled.
class TaskCellTexts
{
public:
    QString Account(std::int64_t accountID);
    QString User(std::int64_t userID);

private:
    std::unordered_map<std::int64_t, QString> m_accounts;
    std::unordered_map<std::int64_t, QString> m_users;
};

// Writes the grid row: key the task ID, second key the rID, the colours,
// struck through when finished, and the twelve cells.
void WriteTaskRow(CExtGrid& grid, int gridRow, const s_TaskRow& row, TaskCellTexts& texts);

} // namespace zq::tasks
