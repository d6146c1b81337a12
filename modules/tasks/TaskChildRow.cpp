// The rows, columns and colours of the Tasks page of a record.
#include "modules/tasks/TaskChildRow.h"

#include "modules/tasks/TaskModule.h"

#include "core/Duration.h"
#include "ui/frames/RecordTexts.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridColumn.h"

using zq::grid::MakeGridColumn;
using zq::grid::s_GridColumn;

namespace zq::tasks {

// Fills in what WriteLinkedTaskRow later writes, so it has to run first, and again after the tick
// or the parent's registration changes.
void DecorateLinkedTask(s_LinkedTaskRow& row, const s_Registration& parent, std::int64_t parentAccount)
{
    // The later test wins: with parentAccount 12, a task that has 12 as both RESPONSIBLE and
    // SUPERVISOR ends with the supervisor picture, not with none.
    row.relationPicture = RelationPictureLinked;
    if (row.task.RESPONSIBLE == parentAccount)
        row.relationPicture = -1;
    if (row.task.SUPERVISOR == parentAccount)
        row.relationPicture = RelationPictureSupervisor;
    // Text colour and strike-through as in the manager; the background
    // follows the page's record, and a tick wins.
    const int tick = row.marked;
    // The tick is taken off during the call so that the shared colouring treats the row as
    // unticked, and is put back because the check cell is written from it.
    row.marked = 0;
    SetTaskRowColours(row);
    row.marked = tick;
    row.background = (parent.TYPE & 2) != 0 ? TaskRowDeleted : TaskRowWhite;
    if (tick)
        row.background = TaskRowMarked;
}

std::vector<s_GridColumn> TaskChildColumns(int trueCheck)
{
    using namespace zq::grid;
    // The order must match TaskChildColumn, by which WriteLinkedTaskRow addresses the cells. The
    // shift of trueCheck is done unsigned, since a value such as 0x8000 moved up 16 bits would not
    // fit a signed int.
    std::vector<s_GridColumn> columns = {
        MakeGridColumn(u"Check", 18, GD_CHECK, 400, true, static_cast<int>(static_cast<std::uint32_t>(trueCheck & 0xFFFF) << 16)),
        MakeGridColumn(u"Security", -1, GD_EDITTEXT, 400, false, EditTextWhole),
        MakeGridColumn(u"Write permission", 19, GD_EDITTEXT, 400, false),
        MakeGridColumn(u"Subject", -1, GD_ACTION, 5000, true, EditByDblClick),
        MakeGridColumn(u"Last changed", -1, GD_DATE, 1500, false),
        MakeGridColumn(u"Due to", -1, GD_DATE, 1500, false, 4),
        MakeGridColumn(u"Duration", -1, GD_EDITTEXT, 1500, false),
        MakeGridColumn(u"Icon", 5, GD_PICTURE, 400, false, 1),
        MakeGridColumn(u"Language", 9, GD_EDITTEXT, 400, false, EditTextWhole | EditTextLanguages),
        MakeGridColumn(u"Relation", 5, GD_PICTURE, 400, false),
        MakeGridColumn(u"Responsible", -1, GD_EDITTEXT, 2000, false),
        s_GridColumn {},
    };
    columns[TcCheck].askToggle = 1;
    return columns;
}

void WriteLinkedTaskRow(CExtGrid& grid, int gridRow, const s_LinkedTaskRow& row, TaskCellTexts& texts)
{
    if (!grid.Data().IsValidRow(gridRow))
        return;
    // The keys let a grid row be traced back to its task: the TASK row's ID first, the
    // registration's ID second, which are different numbers.
    zq::grid::s_GridRow& keys = grid.Data().GetRow(gridRow);
    keys.key = row.task.ID;
    keys.rID = row.registration.ID;
    grid.SetRowBackColor(gridRow, row.background);
    grid.SetRowForeColor(gridRow, row.text);
    grid.SetRowFontStyle(gridRow, row.finished ? zq::grid::CellStrike : 0);

    const s_ListedTask& t = row.task;
    const int tick = row.marked;
    const int icon = row.typeIcon;
    const int relation = row.relationPicture;
    const zq::frames::s_RecordTexts registration = zq::frames::RecordTextsOf(row.registration);
    grid.SetCell(gridRow, TcCheck, &tick);
    grid.SetCell(gridRow, TcSecurity, registration.rights);
    grid.SetCell(gridRow, TcWritePermission, registration.state);
    grid.SetCell(gridRow, TcSubject, t.SUBJECT);
    grid.SetCell(gridRow, TcLastChanged, row.registration.DATA_CHANGE);
    grid.SetCell(gridRow, TcDueTo, t.DATE);
    grid.SetCell(gridRow, TcDuration, DurationText(t.DURATION));
    grid.SetCell(gridRow, TcIcon, &icon);
    grid.SetCell(gridRow, TcLanguage, registration.language);
    // A relationPicture of -1 stands for no picture and is passed as a null pointer, so -1 itself
    // never reaches the cell.
    grid.SetCell(gridRow, TcRelation, relation >= 0 ? &relation : nullptr);
    // RESPONSIBLE holds an account's row ID; the caller's texts object turns it into the text
    // shown.
    grid.SetCell(gridRow, TcResponsible, texts.Account(t.RESPONSIBLE));
}

} // namespace zq::tasks
