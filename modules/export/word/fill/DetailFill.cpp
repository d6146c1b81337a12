// The detail fill: every bookmark holds an expression, replaced by its value
// for the one selected record. A bookmark holding TABLE1 / TABLE2 in a table
// turns the row below it (or the one below that) into a list.
#include "modules/export/word/fill/WordFills.h"

#include "modules/export/CExportRequest.h"
#include "modules/export/word/fill/BookmarkWalk.h"
#include "modules/export/word/fill/FillGuard.h"
#include "modules/export/word/fill/FillReport.h"
#include "modules/export/word/fill/TemplateRows.h"

#include <algorithm>

namespace zq::word {

namespace {

// The table export at a directive bookmark: false once a report was shown.
// A directive outside any table is left for the second pass.
bool TableAtBookmark(zq::docx::DocxDocument& document, const WordFillInput& input, const zq::docx::BookmarkRef& bookmark)
{
    const std::optional<zq::docx::TableRef> table = document.findTable(bookmark);
    if (!table)
        return true;
    const std::optional<zq::docx::CellRef> cell = document.findCell(bookmark, *table);
    if (!cell)
        return true;

    const QString directive = TrimBookmarkText(document.bookmarkText(bookmark));
    document.replaceBookmarkText(bookmark, QString());

    CExportRequest request(input.services);
    request.SetTranslator(input.translator);
    QString error;
    if (!request.ParseDirective(directive, error))
        return ShowFillReport(error);
    request.SetIDs(input.rIDs);
    const std::optional<TemplateRow> templateRow =
        ReadRowExpressions(request, document, *table, *cell, request.GetTableRowOffset(), error);
    if (!templateRow || !request.Execute(error, false))
        return ShowFillReport(error);
    if (request.GetRowCount() == 0 && request.GetTableFlag()) {
        document.deleteTable(*table);
        return true;
    }
    if (!WriteAnswerRows(request, document, *templateRow, error))
        return ShowFillReport(error);
    return true;
}

// First pass: every bookmark's expression into the request; directives run
// their table export at once. False once a report was shown.
bool ReadBookmarks(zq::docx::DocxDocument& document, const WordFillInput& input, CExportRequest& request)
{
    BookmarkWalk walk(document);
    int n = walk.Count();
    for (int g = 1; g <= n; ++g) {
        const QString text = TrimBookmarkText(document.bookmarkText(walk.At(g)));
        QString error;
        bool directive = false;
        if (request.AddExpression(g - 1, text, error, directive))
            continue;
        if (!directive)
            return ShowFillReport(error);
        if (!TableAtBookmark(document, input, walk.At(g)))
            return false;
        // Rows or a whole table went with their bookmarks: go back as many
        // places, never before the first bookmark.
        const int dropped = n - walk.Count();
        if (dropped >= 1) {
            g = std::max(g - dropped, 0);
            n -= dropped;
        }
    }
    return true;
}

// Second pass: the j-th bookmark takes slot j, typed in the formatting found
// at the bookmark.
void WriteBookmarks(zq::docx::DocxDocument& document, const CExportRequest& request)
{
    BookmarkWalk walk(document);
    int i = 1;
    int j = 0;
    while (i <= walk.Count()) {
        const int before = walk.Count();
        document.replaceBookmarkText(walk.At(i), request.GetExpressionText(j));
        ++j;
        if (walk.Count() == before)
            ++i;
    }
}

bool FillDetail(zq::docx::DocxDocument& document, const WordFillInput& input)
{
    CExportRequest request(input.services);
    request.SetTranslator(input.translator);
    request.SetIDs(input.rIDs);
    if (!ReadBookmarks(document, input, request))
        return false;
    QString error;
    if (!request.Execute(error, true))
        return ShowFillReport(error);
    WriteBookmarks(document, request);
    return true;
}

} // namespace

WordFill MakeDetailFill()
{
    return [](zq::docx::DocxDocument& document, const WordFillInput& input) {
        return GuardedFill([&] { return FillDetail(document, input); });
    };
}

} // namespace zq::word
