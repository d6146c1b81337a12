// A grid's cells edited as the user does, for module tests.
#pragma once

#include <QString>

class CExtGrid;

namespace zq::test {

// Opens the editor of the cell (row of the data, column of the grid's
// layout) as Enter does, types the text and commits it; true when the grid
// took it (the editor closed). An editor a refusal left open is cancelled.
bool TypeInCell(CExtGrid& grid, int row, int column, const QString& text);

// Clicks the check cell of the row (row of the data, column of the grid's
// layout) as the user ticks it: the grid's own editing toggles the mark.
void ClickCheck(CExtGrid& grid, int row, int column);

} // namespace zq::test
