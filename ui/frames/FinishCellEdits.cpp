// FinishCellEdits: the open cell editors committed, or dropped on the user's word.
#include "ui/frames/FinishCellEdits.h"

#include "ui/grid/CExtGrid.h"

#include <QWidget>

#include <algorithm>

namespace zq::frames {

namespace {

// The search covers descendants at any depth but not `root` itself, so a `root` that is a grid is
// put in front by hand.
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
    // Stops at the first grid that keeps its editor open; grids before it in the list are already
    // finished by then and stay so.
    for (CExtGrid* grid : GridsIn(root)) {
        if (!grid->FinishEdit())
            return false;
    }
    return true;
}

bool CellBeingEdited(QWidget* root)
{
    if (!root)
        return false;
    const QList<CExtGrid*> grids = GridsIn(root);
    return std::any_of(grids.begin(), grids.end(), [](const CExtGrid* grid) { return grid->Editor() != nullptr; });
}

} // namespace zq::frames
