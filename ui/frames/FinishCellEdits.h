// FinishCellEdits: a cell being edited in a window's lists is finished before
// the window reads its lists again or closes, so that what the user typed is
// neither dropped nor left behind unsaved.
#pragma once

class QWidget;

namespace zq::frames {

// Commits every open cell editor of the grids in `root` as Enter does. Where
// the list refuses the value (its reason shown), the user is asked whether
// to drop it: OK cancels the edit, Cancel keeps the editor open with the
// focus. False when the user chose to go on editing: the caller then leaves
// the list as it is.
bool FinishCellEdits(QWidget* root);

// A cell of the grids in `root` is being edited: what is typed there is
// not saved yet.
bool CellBeingEdited(QWidget* root);

} // namespace zq::frames
