// Plain value types the user-interface code shares: message parameters,
// colour values in the 0x00BBGGRR form stored in settings and records,
// and the fixed 96-DPI conversion between twips and pixels.
#pragma once

#include <QColor>

#include <cstdint>

namespace zq::win {

using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = std::uint32_t;

constexpr COLORREF rgb(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr int redOf(COLORREF c) { return int(c & 0xFF); }
constexpr int greenOf(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int blueOf(COLORREF c) { return int((c >> 16) & 0xFF); }

QColor toQColor(COLORREF c);
COLORREF fromQColor(const QColor& c);

// Colours of the desktop theme that the stored colour values name.
enum class SysColor { Window, WindowText, ButtonFace, ButtonText, Highlight, HighlightText, GrayText };
COLORREF sysColor(SysColor which);

// Grid sizes are stored in twips; the screen is taken as 96 DPI (15 twips a pixel).
constexpr int twipsPerPixel = 15;
constexpr int twipsToPx(int twips) { return (twips + twipsPerPixel / 2) / twipsPerPixel; }
constexpr int pxToTwips(int px) { return px * twipsPerPixel; }

} // namespace zq::win
