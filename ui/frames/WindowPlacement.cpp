// Where a top-level window goes within an area of the screen.
#include "ui/frames/WindowPlacement.h"

#include <algorithm>

namespace zq::frames {

QRect KeptIn(QRect window, const QRect& room)
{
    window.moveLeft(std::max(room.left(), std::min(window.left(), room.right() + 1 - window.width())));
    window.moveTop(std::max(room.top(), std::min(window.top(), room.bottom() + 1 - window.height())));
    return window;
}

QRect FramedWithin(const QRect& client, const QMargins& frame, const QRect& area)
{
    const QRect room = area.marginsRemoved(frame);
    return KeptIn(QRect(client.topLeft(), client.size().boundedTo(room.size())), room);
}

} // namespace zq::frames
