// Functions of the framework on a grid: the selected records of a view and
// the Find commands (a record by its RID, a text in the cells).
#pragma once

#include "ui/grid/GridTypes.h"

#include <QString>

#include <functional>
#include <vector>

class CExtGrid;

namespace zq::grid {

// RID text -> rID (0 or less when the text names no record). Filled by the
// database facade; FindInGrid mode 1 finds nothing without it.
using RidToRIdFn = std::function<std::int64_t(const QString& rid)>;
void SetRidToRIdConverter(RidToRIdFn fn);

// Appends the selected items. `column` is the index of a column definition
// (-1: every visible check column); the current row's cell is looked up at
// that column's display position, so a reordered grid gives the right cells.
void GetGridSelection(CExtGrid& grid, std::vector<s_GridSelItem>& items, int& currentIndex, int unused, int column);

// The same for lists whose row key is the record's rID: each item gets the
// row's key in its rID field and the row's second key in its key field.
void GetGridSelectionKeyAsRID(CExtGrid& grid, std::vector<s_GridSelItem>& items, int& currentIndex, int unused,
                              int column);

// Mode 1: the row of the record with that RID becomes current; mode 2: the
// next cell containing the text (case-insensitive), wrapping to the top.
// 1 found, 0 not.
int FindInGrid(CExtGrid& grid, int mode, const QString& text);

} // namespace zq::grid
