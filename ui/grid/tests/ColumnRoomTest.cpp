// The width a grid column starts with: room for its caption with the sort
// mark, for a date or time column its widest value, for the record-language
// column the longest language name, in the grid's fonts; nothing of its own
// for a picture caption with free text.
#include "ui/grid/tests/GridTestSupport.h"

#include "core/CTimestamp.h"
#include "ui/grid/ColumnRoom.h"

#include <QHeaderView>

#include <gtest/gtest.h>

namespace {

using namespace zq::grid;
using zq::test::GridOwner;
using zq::test::gridColumn;

TEST(ColumnRoom, AColumnStartsWideEnoughForItsCaptionAndItsValues)
{
    GridOwner owner;
    CExtGrid& grid = *owner.grid;
    const QFontMetrics header(grid.horizontalHeader()->font());
    const QFontMetrics cells(grid.fontMetrics());
    // The languages of the code lists, as the frames give their names; a
    // record's language is measured bold, as a marked row shows it.
    const QStringList languages {QStringLiteral("English"), QStringLiteral("Nederlands (België)"), QStringLiteral("Deutsch")};
    struct Languages {
        explicit Languages(const QStringList& names) { SetLanguageNamesSource([names] { return names; }); }
        ~Languages() { SetLanguageNamesSource({}); }
    } source(languages);
    QFont bold = grid.font();
    bold.setBold(true);
    const auto date = [](int flags) { return FormatTimestamp(CTimestamp(2028, 12, 28, 20, 58, 58), flags); };
    struct Case {
        const char* name;
        QString title;
        int image;
        int domain;
        int flags;
        int captionPx;  // the caption with its sort mark; 0: none counts
        int valuePx;    // the widest value; 0: none counts
    };
    const Case cases[] = {
        {"a text column: its caption", QStringLiteral("Create"), -1, GD_EDITTEXT, 0,
         header.horizontalAdvance(QStringLiteral("Create ^")), 0},
        {"a picture caption and free text: nothing", QStringLiteral("Check"), 18, GD_CHECK, 0, 0, 0},
        {"a time: the whole time", QStringLiteral("At"), -1, GD_DATE, TS_HM, header.horizontalAdvance(QStringLiteral("At ^")),
         cells.horizontalAdvance(date(TS_HM))},
        {"a date and time: longer than its caption", QStringLiteral("Due"), -1, GD_DATE, TS_DATEHM,
         header.horizontalAdvance(QStringLiteral("Due ^")), cells.horizontalAdvance(date(TS_DATEHM))},
        {"a picture caption over a date: the date", QStringLiteral("Icon"), 44, GD_DATE, TS_DATE, 0,
         cells.horizontalAdvance(date(TS_DATE))},
        {"a long caption over a short date", QStringLiteral("Date of the last reminder sent"), -1, GD_DATE, TS_YEAR,
         header.horizontalAdvance(QStringLiteral("Date of the last reminder sent ^")), cells.horizontalAdvance(date(TS_YEAR))},
        {"the record-language column under a picture: the longest language name", QStringLiteral("Language"), 9, GD_EDITTEXT,
         EditTextWhole | EditTextLanguages, 0, QFontMetrics(bold).horizontalAdvance(languages[1])},
        {"the record-language column with a caption: caption and names", QStringLiteral("Language"), -1, GD_EDITTEXT,
         EditTextWhole | EditTextLanguages, header.horizontalAdvance(QStringLiteral("Language ^")),
         QFontMetrics(bold).horizontalAdvance(languages[1])},
        {"another column of the program's texts under a picture: nothing", QStringLiteral("Language"), 9, GD_EDITTEXT,
         EditTextWhole, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_GridColumn column = gridColumn(c.title, c.domain, 10, false, c.flags);
        column.image = c.image;
        const int twips = ColumnStartTwips(grid, column);
        if (c.captionPx == 0 && c.valuePx == 0) {
            EXPECT_EQ(twips, 0);
            continue;
        }
        const int px = zq::win::twipsToPx(twips);
        EXPECT_GT(px, c.captionPx) << "the caption and its sort mark fit";
        EXPECT_GT(px, c.valuePx) << "the widest value fits";
        // Not much more than the larger of the two: the style's margins.
        EXPECT_LT(px, std::max(c.captionPx, c.valuePx) + 40);
    }
}

// The sort mark may be either way round: the wider one counts.
TEST(ColumnRoom, TheWiderSortMarkCounts)
{
    GridOwner owner;
    const s_GridColumn column = gridColumn(QStringLiteral("Name"), GD_EDITTEXT);
    const QFontMetrics header(owner.grid->horizontalHeader()->font());
    const int widest = std::max(header.horizontalAdvance(QStringLiteral("Name ^")),
                                header.horizontalAdvance(QStringLiteral("Name v")));
    EXPECT_GT(zq::win::twipsToPx(ColumnStartTwips(*owner.grid, column)), widest);
}

} // namespace
