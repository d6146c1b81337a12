// Text contrast (see TextContrast.h).
#include "ui/TextContrast.h"

#include <algorithm>
#include <cmath>

namespace zq::ui {

namespace {

// Turns colours into luminances from 0 (black) to 1 (white) and compares two of them as a contrast
// ratio. ReadableTextOn keeps the preferred colour while its ratio reaches ReadableContrast, else
// takes black or white, whichever contrasts more.
double Linear(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double RelativeLuminance(const QColor& colour)
{
    const QColor c = colour.toRgb();
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    // Lighter over darker, so the order of the arguments does not matter; black and white give
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableTextOn(const QColor& background, const QColor& preferred)
{
    if (ContrastRatio(preferred, background) >= ReadableContrast)
        return preferred;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

} // namespace zq::ui
