// FinishCellEdits: the open cell editors committed, or dropped on the user's word.
#include "ui/frames/FinishCellEdits.h"

#include "core/AppMessageBox.h"
#include "core/AppMessageBoxBeside.h"
#include "ui/grid/CExtGrid.h"

#include <QWidget>

namespace zq::frames {

namespace {

QList<CExtGrid*> GridsIn(QWidget* root)
{
    QList<CExtGrid*> grids = root->findChildren<CExtGrid*>();
    if (auto* grid = qobject_cast<CExtGrid*>(root))
        grids.prepend(grid);
    return grids;
}

} // namespace

bool FinishCellEdits(QWidget* root)
{
    if (!root)
        return true;
    for (CExtGrid* grid : GridsIn(root)) {
        if (!grid->Editor())
            continue;
        grid->EndEdit();
        if (!grid->Editor())
            continue;
        // Refused: the list said why; the typed value goes only on the user's
        // word, asked beside the cell that shows it.
        if (AppMessageBoxBeside(QStringLiteral("Changes will be lost. Do you want to continue ?"), QString(),
                                MB_OKCANCEL | MB_ICONQUESTION, grid->Editor())
            != IDOK) {
            if (QWidget* editor = grid->Editor())
                editor->setFocus(Qt::OtherFocusReason);
            return false;
        }
        grid->CancelEdit();
    }
    return true;
}

} // namespace zq::frames
