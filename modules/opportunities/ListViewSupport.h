// What the module's list views share: the grid's start (image list,
// tooltips, columns with the check character, row selection, the insert
// line), the layout under the view's section, the right-click menu and the
// commands a list takes before its own.
#pragma once

#include "platform/qtlayer/CommandRouting.h"
#include "platform/qtlayer/WinTypes.h"
#include "ui/grid/GridTypes.h"

#include <QString>

#include <cstdint>

class CExtGrid;
class CItemFormView;
class QPoint;
class QWidget;

struct s_Registration;

namespace zq::deals {

// A column definition (the order of the list views' column tables).
zq::grid::s_GridColumn MakeColumn(const char16_t* title, int image, int domain, int pictureAlignment, int alignment,
                                  int width, int editable, int option, int flags);

// The character a set check cell shows (the option grid_true_check).
int TrueCheckChar();
// The image list igrid, tooltips of 5000 ms, the columns with row selection,
// a fixed first column of 700 twips and the empty insert line.
void InitListGrid(CExtGrid& grid, const zq::grid::s_GridColumn* columns);
// The grid's layout in the layout file (option guipath) under the view's section.
void LoadGridLayout(CExtGrid& grid, int viewID);
void SaveGridLayout(const CExtGrid& grid, int viewID);
// The right-click menu at a point of the screen: the grid's own menu where it
// applies, else over the list's body (its rows and the empty room below them)
// the host's functions placed for the view.
void ShowListContextMenu(QWidget* view, CExtGrid& grid, const QPoint& globalPos);
// "New record": the functions placed under "New" for the view ("&Opportunity").
void ShowNewRecordMenu(QWidget* view);
// A command a function placed for the view takes; true when taken.
bool RunViewFunction(QWidget* view, unsigned id);
// The state of a command the lists offer: New record, Refresh and Hide
// selection are enabled; false for any other (the grid's own commands are
// the item view's).
bool ListCommandState(unsigned id, zq::win::CmdState& state);
// The records of the view's selection dragged from its grid (records of
// `table`); false when the drag did not start at the view's own grid.
bool DragListSelection(CItemFormView& view, const CExtGrid& grid, zq::win::WPARAM sender, std::int64_t table);
} // namespace zq::deals
