// The start width of a grid column (see ColumnRoom.h).
#include "ui/grid/ColumnRoom.h"

#include "core/CTimestamp.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridTypes.h"

#include <QHeaderView>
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

// A cell that shows `text`: the text and the margins the view item keeps.
int CellPx(const CExtGrid& grid, const QString& text)
{
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    return grid.fontMetrics().horizontalAdvance(text) + 2 * margin;
}

} // namespace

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
        px = std::max(px, CellPx(grid, FormatTimestamp(widest, column.flags)));
    }
    return px > 0 ? zq::win::pxToTwips(px + 1) : 0;
}

} // namespace zq::grid
