// BoxPlacement: where a message box goes so that what it asks about stays in
// sight (the form whose typed text a question may drop).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace zq {

// The top-left corner for a box of `size` (its window frame included) beside
// `keep`: below it, else above, else at its right, else at its left, each
// centred on `keep` along the other side and moved inside `screen` there.
// Where no side has room, the box goes to the screen's edge below or above
// `keep`, whichever leaves more of it in sight; none when the box is larger
// than the screen.
std::optional<QPoint> PlaceBeside(const QSize& size, const QRect& keep, const QRect& screen, int gap = 8);

} // namespace zq
