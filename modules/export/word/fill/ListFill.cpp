// The list fill: every bookmark that lies in a table makes that table a list,
// one row per selected record, each table with its own request, in bookmark
// order.
#include "modules/export/word/fill/WordFills.h"

#include "modules/export/CExportRequest.h"
#include "modules/export/word/fill/BookmarkWalk.h"
#include "modules/export/word/fill/FillGuard.h"
#include "modules/export/word/fill/FillReport.h"
#include "modules/export/word/fill/TemplateRows.h"

#include <algorithm>

namespace zq::word {

namespace {

// The list at one bookmark: false once a report was shown. A bookmark in no
// table is passed over.
bool ListAtBookmark(zq::docx::DocxDocument& document, const WordFillInput& input, const zq::docx::BookmarkRef& bookmark)
{
    const std::optional<zq::docx::TableRef> table = document.findTable(bookmark);
    if (!table)
        return true;
    const std::optional<zq::docx::CellRef> cell = document.findCell(bookmark, *table);
    if (!cell)
        return true;

    CExportRequest request(input.services);
    request.SetTranslator(input.translator);
    request.SetIDs(input.rIDs);
    QString error;
    const std::optional<TemplateRow> templateRow = ReadRowExpressions(request, document, *table, *cell, 0, error);
    if (!templateRow || !request.Execute(error, false) || !WriteAnswerRows(request, document, *templateRow, error))
        return ShowFillReport(error);
    return true;
}

bool FillList(zq::docx::DocxDocument& document, const WordFillInput& input)
{
    BookmarkWalk walk(document);
    int n = walk.Count();
    int d = 1;
    while (d <= n) {
        if (!ListAtBookmark(document, input, walk.At(d)))
            return false;
        // The template row took its bookmarks with it: the next bookmark now
        // stands where the removed ones began.
        const int m = walk.Count();
        if (n - m >= 1) {
            d = std::max(d - (n - m), 0) + 1;
            n = m;
        } else {
            ++d;
        }
    }
    return true;
}

} // namespace

WordFill MakeListFill()
{
    return [](zq::docx::DocxDocument& document, const WordFillInput& input) {
        return GuardedFill([&] { return FillList(document, input); });
    };
}

} // namespace zq::word
