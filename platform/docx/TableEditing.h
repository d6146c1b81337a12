// Rows and cells of a WordprocessingML table. A column number counts the
// cells of a row (1 = its first cell), so that a cell spanning grid columns
// counts once; a cell continuing a merge (vMerge or hMerge without "restart")
// holds a place but is reported as absent, as are places past the row's last
// cell.
#pragma once

#include "platform/docx/WordNames.h"

#include <QDomElement>

#include <vector>

namespace zq::docx {

std::vector<QDomElement> RowsOf(const QDomElement& table, const WordNames& w);
std::vector<QDomElement> CellsOf(const QDomElement& row, const WordNames& w);

// The larger of the table grid's column count and the most cells in a row.
int ColumnCountOf(const QDomElement& table, const WordNames& w);

// The element of the cell at the column (1-based), null past the row's end.
QDomElement CellAt(const QDomElement& row, int column, const WordNames& w);

bool ContinuesMerge(const QDomElement& cell, const WordNames& w);

// A copy of the row for inserting beside it: same row, cell and paragraph
// formatting, each cell holding one empty paragraph with one empty run that
// keeps the cell's first character formatting; no bookmarks or other range
// markers; no paragraph identities (they must stay unique).
QDomElement EmptyCopyOfRow(const QDomElement& row, const WordNames& w);

// Replaces the text of a cell, keeping its first paragraph's formatting and
// the character formatting of its first run; range markers inside stay.
void SetTextOfCell(QDomElement cell, const QString& text, const WordNames& w);

// Before a row goes: a vertical merge that starts in it starts again in the
// row below, so the cells below do not join the row above.
void RestartMergesBelow(const QDomElement& row, const WordNames& w);

} // namespace zq::docx
