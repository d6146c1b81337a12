// SetFirstColumnWidth: sizing the first column of a two-column splitter,
// either directly or from the width the second column is to keep.
#pragma once

class QSplitter;

namespace zq::frames {

// Column 0 gets `width`; with fromRight above 0 `width` is the second
// column's and column 0 gets the rest of the client width less the bar. A
// width that does not fit (negative, wider than the window) is clamped to
// the window. Nothing happens for a splitter without two columns.
void SetFirstColumnWidth(QSplitter* splitter, int fromRight, int width);

} // namespace zq::frames
