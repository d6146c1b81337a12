// A grid's cells edited as the user does, for module tests.
#include "tests/support/GridCells.h"

#include "ui/grid/CExtGrid.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace zq::test {

bool TypeInCell(CExtGrid& grid, int row, int column, const QString& text)
{
    if (row < 0)
        return false;
    grid.BeginEdit(row + 1, grid.Column(column).position + 1, false, grid.CtrlId(), zq::grid::EditByEnter);
    // Multi-line cells get a plain text editor, the others a line.
    if (auto* line = qobject_cast<QLineEdit*>(grid.Editor()))
        line->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(grid.Editor()))
        plain->setPlainText(text);
    else
        return false;
    grid.EndEdit();
    const bool taken = grid.Editor() == nullptr;
    if (!taken)
        grid.CancelEdit();
    return taken;
}

void ClickCheck(CExtGrid& grid, int row, int column)
{
    grid.BeginEdit(row + 1, grid.Column(column).position + 1, false, grid.CtrlId(), zq::grid::EditByClick);
}

} // namespace zq::test
