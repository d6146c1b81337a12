// A table export's template row: its expressions asked, one row per record.
#include "modules/export/word/fill/TemplateRows.h"

#include "modules/export/CExportRequest.h"
#include "modules/export/word/fill/FillReport.h"

namespace zq::word {

std::optional<TemplateRow> ReadRowExpressions(CExportRequest& request, const zq::docx::DocxDocument& document,
                                              const zq::docx::TableRef& table, const zq::docx::CellRef& cell,
                                              int rowOffset, QString& error)
{
    const int index = document.rowIndex(cell) + rowOffset;
    if (index > document.rowCount(table)) {
        // A TABLE2 in the last row but one, say: there is no row to repeat.
        error = FillReport(QStringLiteral("TABLE%1").arg(rowOffset), QStringLiteral("The table has no template row."));
        return std::nullopt;
    }
    TemplateRow result;
    result.row = document.row(table, index);
    const int columns = document.columnCount(table);
    for (int c = 1; c <= columns; ++c) {
        if (!document.cellExists(result.row, c))
            continue;
        // The layer reads field results and no end-of-cell mark.
        const QString text = document.cellText(result.row, c);
        bool directive = false;
        if (!request.AddExpression(c - 1, text, error, directive)) {
            if (directive)
                error = DirectiveNotAllowed(text);
            return std::nullopt;
        }
        result.columns.push_back(c);
    }
    return result;
}

bool WriteAnswerRows(CExportRequest& request, zq::docx::DocxDocument& document, const TemplateRow& templateRow,
                     QString& error)
{
    // One empty row per answer row above the template row, in answer order;
    // a failed evaluation ends the fill, and its document is not kept.
    const std::vector<zq::docx::RowRef> rows = document.insertRowsBefore(templateRow.row, request.GetRowCount());
    for (int k = 0; k < request.GetRowCount(); ++k) {
        if (!request.EvaluateRow(k, error))
            return false;
        for (const int c : templateRow.columns)
            document.setCellText(rows[static_cast<std::size_t>(k)], c, request.GetExpressionText(c - 1));
    }
    document.deleteRow(templateRow.row);
    return true;
}

QString TrimBookmarkText(const QString& text)
{
    static const QString leading = QStringLiteral("< \t\r\n");
    static const QString trailing = QStringLiteral("> \t\r\n");
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && leading.contains(text.at(begin)))
        ++begin;
    while (end > begin && trailing.contains(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace zq::word
