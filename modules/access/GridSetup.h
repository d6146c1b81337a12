// What the grids of the access administration views share: the picture list
// and tool tips, the columns, and the layout kept under the view's section
// of the layout file.
#pragma once

#include "ui/grid/GridTypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CExtGrid;
class QWidget;

namespace zq::guard {

// A column definition; check boxes ask the view before they change.
zq::grid::s_GridColumn GridColumn(const char16_t* title, int domain, int width, bool editable, int flags = 0);
// The option grid_true_check (the picture of a set check box).
int CheckMarkOption();
// Pictures of the option igrid, tool tips for 5 s, the columns (ended by an
// empty one) with row selection, then the layout saved for the view.
void SetUpGrid(CExtGrid& grid, QWidget* view, const std::vector<zq::grid::s_GridColumn>& columns, int firstWidth,
               bool emptyLastLine);
// The grid's layout under the view's section of the layout file.
void SaveGridLayout(const CExtGrid& grid, QWidget* view);
QString GridLayoutName(QWidget* view);

// Fills a grid row from the row's key; FALSE when the record is gone (the
// callback has then removed the row).
using FillGridRow = std::function<bool(int row)>;
// One row per key in order, under the wait cursor and a redraw lock, the
// view state kept; the first row becomes current when none is.
void RefillGrid(CExtGrid& grid, const std::vector<std::int64_t>& keys, const FillGridRow& fill);
// A new last row for the key, filled, then current and focused.
void AppendGridRow(CExtGrid& grid, std::int64_t key, const FillGridRow& fill);
// The rows of these keys leave the grid (nothing is written); each key is
// handed to `forget`.
void RemoveGridRows(CExtGrid& grid, const std::vector<zq::grid::s_GridSelItem>& items,
                    const std::function<void(std::int64_t key)>& forget);

} // namespace zq::guard
