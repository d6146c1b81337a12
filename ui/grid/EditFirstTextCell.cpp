// EditFirstTextCell: the first editable text cell of a row opened for typing.
#include "ui/grid/EditFirstTextCell.h"

#include "ui/grid/CExtGrid.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace zq::grid {

namespace {

// The first shown column whose cells of the row the user may type into; -1 when none.
int FirstTextPosition(CExtGrid& grid, int row)
{
    for (int position = 0; position < grid.VisibleCount(); ++position) {
        const s_GridColumn* column = grid.GetColumnAt(position);
        if (column && column->editable && column->domain == GD_EDITTEXT
            && !(grid.Data().GetCell(row, position).flags & CellLocked))
            return position;
    }
    return -1;
}

void SelectText(QWidget* editor)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(editor))
        text->selectAll();
}

} // namespace

bool EditFirstTextCell(CExtGrid& grid, int row)
{
    if (!grid.Data().IsValidRow(row))
        return false;
    grid.SetCurRow(row);
    grid.setFocus(Qt::OtherFocusReason);
    const int position = FirstTextPosition(grid, row);
    if (position < 0)
        return false;
    grid.GoToCell(row, position);
    grid.BeginEdit(row + 1, position + 1, false, grid.CtrlId(), EditByEnter);
    if (!grid.Editor())
        return false;
    // A new row's text is a placeholder at most: typing replaces it.
    SelectText(grid.Editor());
    return true;
}

} // namespace zq::grid
