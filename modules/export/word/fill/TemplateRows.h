// The template row of a table export, shared by the list fill and the detail
// fill's TABLE1 / TABLE2 bookmarks: its cells read as expressions into a
// request, then one row per answered record inserted above it.
#pragma once

#include "platform/docx/DocxDocument.h"

#include <QString>

#include <optional>
#include <vector>

class CExportRequest;

namespace zq::word {

// The row whose cells were read; slot c - 1 holds the expression of column c.
struct TemplateRow {
    zq::docx::RowRef row;
    std::vector<int> columns;  // the columns that give a cell (merged ones do not), ascending
};

// Reads the cells of the row `rowOffset` rows below the cell's row into the
// request's slots. None with the report in error on a bad expression, a
// directive in a cell, or a table without that row.
std::optional<TemplateRow> ReadRowExpressions(CExportRequest& request, const zq::docx::DocxDocument& document,
                                              const zq::docx::TableRef& table, const zq::docx::CellRef& cell,
                                              int rowOffset, QString& error);

// Inserts one row per answer row above the template row, in answer order,
// each column taking its own slot's value, then removes the template row.
// False with the report in error when a row cannot be evaluated (the rows
// inserted so far and the template row then stay).
bool WriteAnswerRows(CExportRequest& request, zq::docx::DocxDocument& document, const TemplateRow& templateRow,
                     QString& error);

// A bookmark's text as an expression: leading "<", blanks, tabs and line
// breaks, and trailing ">", blanks, tabs and line breaks removed.
QString TrimBookmarkText(const QString& text);

} // namespace zq::word
