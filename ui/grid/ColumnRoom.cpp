// The start width of a grid column (see ColumnRoom.h).
#include "ui/grid/ColumnRoom.h"

#include "core/CTimestamp.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridTypes.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>

namespace zq::grid {

namespace {

// The header section that shows `text`, as the style sizes it.
int CaptionPx(const QHeaderView& header, const QString& text)
{
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.text = text;
    option.fontMetrics = QFontMetrics(header.font());
    return header.style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), &header).width();
}

// A cell that shows `text` in `font`: the text and the margins the view item keeps.
int CellPx(const CExtGrid& grid, const QFont& font, const QString& text)
{
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    return QFontMetrics(font).horizontalAdvance(text) + 2 * margin;
}

std::function<QStringList()>& LanguageNamesSource()
{
    static std::function<QStringList()> source;
    return source;
}

} // namespace

void SetLanguageNamesSource(std::function<QStringList()> source)
{
    LanguageNamesSource() = std::move(source);
}

int ColumnStartTwips(const CExtGrid& grid, const s_GridColumn& column)
{
    int px = 0;
    const QString title = column.Title();
    if (column.image < 0 && !title.isEmpty())
        px = std::max(CaptionPx(*grid.horizontalHeader(), title + QStringLiteral(" ^")),
                      CaptionPx(*grid.horizontalHeader(), title + QStringLiteral(" v")));
    if (column.domain == GD_DATE) {
        // Every digit is as wide as the others in the grid's font.
        const CTimestamp widest(2028, 12, 28, 20, 58, 58);
        px = std::max(px, CellPx(grid, grid.font(), FormatTimestamp(widest, column.flags)));
    }
    int twips = px > 0 ? zq::win::pxToTwips(px + 1) : 0;
    if ((column.flags & EditTextLanguages) && LanguageNamesSource())
        for (const QString& name : LanguageNamesSource()())
            twips = std::max(twips, WholeTextTwips(grid, name));
    return twips;
}

int WholeTextTwips(const CExtGrid& grid, const QString& text)
{
    QFont bold = grid.font();
    bold.setBold(true);
    const int most = grid.screen() ? grid.screen()->availableGeometry().width() / 3 : 400;
    return zq::win::pxToTwips(std::min(CellPx(grid, bold, text) + 1, most));
}

} // namespace zq::grid
