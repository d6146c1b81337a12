// The width a grid column starts with: at least its caption (with the sort
// mark a sorted column adds) and, for a column of a fixed format (dates and
// times), its formatted value, for the record-language column the languages'
// names, in the grid's fonts. A column that a view
// declares narrower would show "07:1" for a time or "Crea" for "Create".
// A column of texts the program makes grows to show them whole.
#pragma once

#include <QStringList>

#include <functional>

class CExtGrid;
class QString;

namespace zq::grid {

struct s_GridColumn;

// Where the names of the languages come from (the code lists, in the
// actual language, as the lists show a record's language): a column marked
// EditTextLanguages starts wide enough for the longest. One per process,
// set by the layer that knows the languages; without it the column starts
// as declared.
void SetLanguageNamesSource(std::function<QStringList()> source);

// The least width in twips for `column` in `grid`; 0 when it shows no text
// of its own (a picture caption and free text). The record-language column
// holds the longest language name whole.
int ColumnStartTwips(const CExtGrid& grid, const s_GridColumn& column);
// The width in twips of a cell of `grid` that shows `text` whole, also in a
// bold row; at most a third of the screen.
int WholeTextTwips(const CExtGrid& grid, const QString& text);

} // namespace zq::grid
