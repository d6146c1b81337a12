// What the module's list views share about their grid: its set-up from the
// host's options, its layout in the layout file under the view's section, and
// the context menu (the grid's own first, then the host's functions of the
// view over the list's body, an empty list's too).
#pragma once

#include "ui/grid/GridTypes.h"

#include <QPoint>

class CExtGrid;
class QWidget;

namespace zq::accounts {

// The image list "igrid", tooltips for 5000 ms, the columns (the first one's
// check mark picture from "grid_true_check", asked before it toggles), row
// selection, a row-number column of 700 twips and the empty last line.
void InitListGrid(CExtGrid& grid, zq::grid::s_GridColumn* columns);

// The grid's layout under the section of the view (its registered ID, else `viewID`).
void LoadListLayout(CExtGrid& grid, QWidget* view, int viewID);
void SaveListLayout(CExtGrid& grid, QWidget* view, int viewID);

// The grid's own menu where it has one; over the list's body (its rows and
// the empty room below them) the host's functions of view `viewID` under
// `parentFunction`; nowhere else. (-1, -1) is the cursor's point, where the
// functions are offered at once.
void ShowListMenu(CExtGrid& grid, QWidget* view, const QPoint& globalPos, int viewID, int parentFunction);

} // namespace zq::accounts
