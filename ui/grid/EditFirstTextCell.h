// EditFirstTextCell: a list's new row made ready for its first text, so that
// what the user types after New fills it.
#pragma once

class CExtGrid;

namespace zq::grid {

// The row becomes current and the editor of its first editable text cell (by
// position) opens with the keyboard focus and its text selected: typing
// replaces what the new row shows there. False when the row has no such cell
// (the grid then has the focus).
bool EditFirstTextCell(CExtGrid& grid, int row);

} // namespace zq::grid
