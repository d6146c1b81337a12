// Sizing the first column of a two-column splitter.
#include "ui/frames/SplitterColumns.h"

#include <QSplitter>

#include <algorithm>

namespace zq::frames {

// Shares the width less the handle between both columns: with 500 to share, fromRight 1 and width
// 120 give 380 and 120.
void SetFirstColumnWidth(QSplitter* splitter, int fromRight, int width)
{
    if (!splitter || splitter->count() != 2 || splitter->orientation() != Qt::Horizontal)
        return;
    // Kept at 0 or above because std::clamp needs ordered bounds.
    const int total = std::max(0, splitter->width() - splitter->handleWidth());
    const int first = std::clamp(fromRight > 0 ? total - width : width, 0, total);
    splitter->setSizes({first, total - first});
}

} // namespace zq::frames
