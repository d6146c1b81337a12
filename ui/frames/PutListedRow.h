// PutListedRow: a manager list shows a record's freshly read row.
#pragma once

#include "ui/frames/ListedRows.h"
#include "ui/grid/CExtGrid.h"

#include <cstdint>

namespace zq::frames {

// A listed record's row is replaced in the list and drawn again in its grid
// row, with what `keep(listed, fresh)` carries over from the listed row (its
// mark, for one); a record not listed is appended to the list and the grid
// only when `add`. `fillRow(gridRow, row)` draws the row; `select` makes it
// the current row.
template <class Row, class Keep, class FillRow>
void PutListedRow(CListedRows<Row>& listed, CExtGrid& grid, std::int64_t rID, Row fresh, bool add, bool select,
                  Keep&& keep, FillRow&& fillRow)
{
    int gridRow = -1;
    if (Row* held = listed.Find(rID)) {
        keep(*held, fresh);
        *held = fresh;
        gridRow = grid.Data().FindRowByRegID(rID);
    } else {
        if (!add)
            return;
        listed.Append(rID, fresh);
        gridRow = grid.AddRow();
    }
    if (gridRow < 0)
        return;
    fillRow(gridRow, fresh);
    if (select)
        grid.SetCurRow(gridRow);
}

} // namespace zq::frames
