// Rows and cells of a WordprocessingML table. A column number counts the
// cells of a row (1 = its first cell), so that a cell spanning grid columns
// counts once; a cell continuing a merge (vMerge or hMerge without "restart")
// holds a place but is reported as absent, as are places past the row's last
// cell.
#pragma once

#include "platform/docx/WordNames.h"

#include <QString>

#include <pugixml.hpp>

#include <vector>

namespace zq::docx {

std::vector<pugi::xml_node> RowsOf(pugi::xml_node table, const WordNames& w);
std::vector<pugi::xml_node> CellsOf(pugi::xml_node row, const WordNames& w);

// The larger of the table grid's column count and the most cells in a row.
int ColumnCountOf(pugi::xml_node table, const WordNames& w);

// The element of the cell at the column (1-based), null past the row's end.
pugi::xml_node CellAt(pugi::xml_node row, int column, const WordNames& w);

bool ContinuesMerge(pugi::xml_node cell, const WordNames& w);

// Inserts before row an empty copy of it: same row, cell and paragraph
// formatting, each cell holding one empty paragraph with one empty run that
// keeps the cell's first character formatting; no bookmarks or other range
// markers; no paragraph identities (they must stay unique). Returns the copy.
pugi::xml_node InsertEmptyCopyOfRow(pugi::xml_node row, const WordNames& w);

// Replaces the text of a cell, keeping its first paragraph's formatting and
// the character formatting of its first run; range markers inside stay.
void SetTextOfCell(pugi::xml_node cell, const QString& text, const WordNames& w);

// Before a row goes: a vertical merge that starts in it starts again in the
// row below, so the cells below do not join the row above.
void RestartMergesBelow(pugi::xml_node row, const WordNames& w);

} // namespace zq::docx
