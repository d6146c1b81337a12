// BoxPlacement: the sides of a rectangle tried in turn for a box.
#include "core/BoxPlacement.h"

#include <algorithm>

namespace zq {

namespace {

// `from` moved into [low, high - length] where it fits; else `from`.
int Within(int from, int length, int low, int high)
{
    return high - low >= length ? std::clamp(from, low, high - length) : from;
}

} // namespace

std::optional<QPoint> PlaceBeside(const QSize& size, const QRect& keep, const QRect& screen, int gap)
{
    const int w = size.width(), h = size.height();
    const int x = Within(keep.center().x() - w / 2, w, screen.left(), screen.right() + 1);
    const int y = Within(keep.center().y() - h / 2, h, screen.top(), screen.bottom() + 1);
    const QPoint sides[] = {
        {x, keep.bottom() + 1 + gap},
        {x, keep.top() - gap - h},
        {keep.right() + 1 + gap, y},
        {keep.left() - gap - w, y},
    };
    for (const QPoint& p : sides) {
        const QRect box(p, size);
        if (screen.contains(box) && !box.intersects(keep))
            return p;
    }
    if (w > screen.width() || h > screen.height())
        return std::nullopt;
    // Over the edge of `keep` with the more room outside it.
    const int below = screen.bottom() - keep.bottom(), above = keep.top() - screen.top();
    return QPoint(x, below >= above ? screen.bottom() + 1 - h : screen.top());
}

} // namespace zq
