// The right-click menu of a list view's grid.
#pragma once

class CExtGrid;
class QPoint;
class QWidget;
struct s_DynServices;

// At a mouse position (`globalPos` with a coordinate of 0 or more): the
// grid's own menu where it has one (ExtGridContextMenu), else nothing over
// the header row or the row numbers; over the rows, and from the keyboard
// (-1, -1), the host's function menu of the view (popup place, `viewID`,
// under `parentFunction`). Nothing without the host's menu slot.
void ShowGridFunctionMenu(s_DynServices* services, CExtGrid& grid, QWidget* view, const QPoint& globalPos, int viewID,
                          int parentFunction);
