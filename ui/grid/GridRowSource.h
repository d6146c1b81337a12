// GridRowSource: where a grid's rows come from when they are made on demand.
// A list of tens of thousands of rows then writes the texts, colours, fonts
// and pictures of a row only when something reads it: painting, sorting,
// searching, selecting, dragging, editing, tooltips or a caller's read of
// the row store. A row made once keeps what it was made with, as a row
// filled at once would.
#pragma once

#include <cstdint>

class CExtGrid;

namespace zq::grid {

class GridRowSource {
public:
    virtual ~GridRowSource() = default;

    // The key and rID of an item, known before its row is made (finding a
    // row by key or rID and the current row's key make no row).
    virtual std::int64_t RowKey(int item) const = 0;
    virtual std::int64_t RowRegID(int item) const = 0;
    // Writes the grid's empty data row `row` from item `item` with the
    // grid's setters, as a fill of every row at once would; the row-number
    // column shows the number. It may be called while the grid paints: it
    // changes the row's data cells only, not the rows, the columns or the
    // redraw switch.
    virtual void FillRow(CExtGrid& grid, int row, int item) const = 0;
};

} // namespace zq::grid
