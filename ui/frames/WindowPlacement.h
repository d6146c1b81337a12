// Where a top-level window goes within an area of the screen: moved as
// little as it takes, and made smaller only where the area is smaller.
#pragma once

#include <QMargins>
#include <QRect>

namespace zq::frames {

// `window` moved as little as it takes to lie within `room` (its top left
// corner in it where it is larger).
QRect KeptIn(QRect window, const QRect& room);

// The client rectangle `client` of a window that the window manager framed
// with `frame`, made to lie within `area` frame and all: moved as little as
// it takes, no larger than the area leaves it.
QRect FramedWithin(const QRect& client, const QMargins& frame, const QRect& area);

} // namespace zq::frames
