// TakeRowMark: what a marked record list does when the cell of its check
// (mark) column changed.
#pragma once

#include "platform/qtlayer/WinTypes.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridTypes.h"

// Stores the cell's new value as the listed row's mark and draws the row
// again (`fillRow(row, item)`) with the grid's drawing held off meanwhile. A
// row that is no longer listed (`item` null) keeps nothing. Answers 1: the
// change is taken either way.
template <class Item, class Mark, class FillRow>
zq::win::LRESULT TakeRowMark(CExtGrid& grid, const zq::grid::s_GridCellChange& change, Item* item, Mark Item::*mark,
                             FillRow&& fillRow)
{
    if (item) {
        item->*mark = static_cast<Mark>(change.newValue.Int());
        CExtGridRedrawLock lock(grid);
        fillRow(change.row, *item);
    }
    return 1;
}
