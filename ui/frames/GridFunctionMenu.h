// The right-click menus of a view with a grid: the grid's own menu (column
// choice over the top-left cell, check and uncheck over a check column),
// else the host's function menu of the view (the functions placed at the
// popup place for it) where the view offers it (FunctionMenuAt). Shown
// away from the rows (below them, in an empty list, elsewhere in the view,
// from the keyboard with no row current: the menu key, and Record > New of
// the lists whose New shows this menu), the function menu is made for no
// row (platform/qtlayer/MenuForNoRow.h): what needs a row is disabled.
#pragma once

class CExtGrid;
class QPoint;
class QWidget;
struct s_DynServices;

namespace zq::frames {

// Where a right click that the grid's own menu does not take shows the
// function menu.
enum class FunctionMenuAt {
    DataCell,    // over the grid's body: a row or the empty room below and beside
                 // the rows (not the header row or the row numbers)
    Anywhere,    // any right click in the view
    Nowhere,     // only the grid's own menu
};

} // namespace zq::frames

// At a mouse position (`globalPos` with a coordinate of 0 or more): the
// grid's own menu where it has one (ExtGridContextMenu), else the host's
// function menu of the view (popup place, `viewID`, 0 for the view's own,
// under `parentFunction`) where `at` allows it; from the keyboard (-1, -1)
// the function menu unless `at` is Nowhere. A cell being typed in the
// lists of the view's window is taken first, as the window's commands take
// it (FinishCellEdits). True when a menu was shown, or when the user kept a
// value the list refused (no menu then).
bool ShowGridFunctionMenu(s_DynServices* services, CExtGrid& grid, QWidget* view, const QPoint& globalPos, int viewID,
                          int parentFunction, zq::frames::FunctionMenuAt at = zq::frames::FunctionMenuAt::DataCell);

// Right clicks anywhere in `view` (the grid's cells, headers and corner,
// and the rest of the view) show the menus above, under parent function 0.
// The one way a view with a grid offers its right-click menus.
void InstallGridFunctionMenu(s_DynServices* services, CExtGrid& grid, QWidget* view, zq::frames::FunctionMenuAt at);
