// Contrast of text against its background as WCAG defines it (relative
// luminance, ratio 1:1 to 21:1), and the text colour that stays readable on
// a background the program or the desktop theme chose.
#pragma once

#include <QColor>

namespace zq::ui {

// The contrast normal text needs to be read easily (WCAG AA).
constexpr double ReadableContrast = 4.5;

double RelativeLuminance(const QColor& colour);
double ContrastRatio(const QColor& a, const QColor& b);

// `preferred` where it reaches ReadableContrast on `background`; otherwise
// black or white, whichever contrasts more.
QColor ReadableTextOn(const QColor& background, const QColor& preferred = QColor(Qt::white));

} // namespace zq::ui
