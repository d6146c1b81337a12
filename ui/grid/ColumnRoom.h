// The width a grid column starts with: at least its caption (with the sort
// mark a sorted column adds) and, for a column of a fixed format (dates and
// times), its formatted value, in the grid's fonts. A column that a view
// declares narrower would show "07:1" for a time or "Crea" for "Create".
// A column of texts the program makes grows to show them whole.
#pragma once

class CExtGrid;
class QString;

namespace zq::grid {

struct s_GridColumn;

// The least width in twips for `column` in `grid`; 0 when it shows no text
// of its own (a picture caption and free text).
int ColumnStartTwips(const CExtGrid& grid, const s_GridColumn& column);
// The width in twips of a cell of `grid` that shows `text` whole, also in a
// bold row; at most a third of the screen.
int WholeTextTwips(const CExtGrid& grid, const QString& text);

} // namespace zq::grid
