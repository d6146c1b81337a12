// The light and dark pixels of a part of a picture: whether a view paints a
// light background with dark text and lines on it.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

namespace zq::test {

struct PixelCount {
    int light = 0;  // lightness above 200
    int dark = 0;   // lightness below 100
};

inline PixelCount CountPixels(const QImage& image, const QRect& box)
{
    PixelCount n;
    const QRect inside = box.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int lightness = image.pixelColor(x, y).lightness();
            n.light += lightness > 200;
            n.dark += lightness < 100;
        }
    return n;
}

} // namespace zq::test
