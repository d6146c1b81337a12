// One row of the Tasks page of a record: the task's registration, TASK row
// and object type (as in the task manager), the 3501 link between the task
// and the page's record, the relation picture and the colours; the page's
// eleven columns and the writing of a grid row.
#pragma once

#include "modules/tasks/TaskManagerRow.h"

#include "catalogue/CDAOTabObjectRelation2.h"

#include <vector>

namespace zq::tasks {

enum TaskChildColumn : int {
    TcCheck = 0,
    TcSecurity,
    TcWritePermission,
    TcSubject,
    TcLastChanged,
    TcDueTo,
    TcDuration,
    TcIcon,
    TcLanguage,
    TcRelation,
    TcResponsible,
    TaskChildColumnCount,
};

// Relation pictures: a task the account supervises, any other linked task.
inline constexpr int RelationPictureSupervisor = 75;
inline constexpr int RelationPictureLinked = 77;
inline constexpr std::int64_t TaskLinkRelation = 3501;

struct s_LinkedTaskRow : s_TaskRow {
    // The 3501 link to the page's record; empty when the task is listed as
    // the record's responsible or supervised task only.
    s_ObjectRelation2 link;
    int relationPicture = -1;
};

// The relation picture (none for the account's own tasks, 75 for the tasks
// it supervises, 77 else; 77 on any page other than an account's), the text
// colour of the priority, the background (white; 0x8080FF while the page's
// record is marked owner-deleted; 0xFFA0A0 when ticked, which wins) and the
// strike-through of completed and failed tasks. `parentAccount` is the
// account row ID of the page's record, -1 when it is no account.
void DecorateLinkedTask(s_LinkedTaskRow& row, const s_Registration& parent, std::int64_t parentAccount);

// The eleven columns, ended by an empty one; `trueCheck` is the option grid_true_check.
std::vector<zq::grid::s_GridColumn> TaskChildColumns(int trueCheck);

// Writes the grid row: key the task ID, second key the rID, the colours and
// the eleven cells.
void WriteLinkedTaskRow(CExtGrid& grid, int gridRow, const s_LinkedTaskRow& row, TaskCellTexts& texts);

} // namespace zq::tasks
