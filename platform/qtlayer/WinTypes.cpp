// Colour conversions between stored colour values and Qt colours.
#include "platform/qtlayer/WinTypes.h"

#include <QApplication>
#include <QPalette>

namespace zq::win {

QColor toQColor(COLORREF c)
{
    return QColor(redOf(c), greenOf(c), blueOf(c));
}

// Alpha is lost, since a COLORREF holds three 8-bit channels with red lowest: opaque or
// half-transparent pure blue both give 0xFF0000.
COLORREF fromQColor(const QColor& c)
{
    return rgb(c.red(), c.green(), c.blue());
}

COLORREF sysColor(SysColor which)
{
    const QPalette pal = QApplication::palette();
    switch (which) {
    // Window is the background behind text, so it takes the palette's Base, not its Window role.
    case SysColor::Window: return fromQColor(pal.color(QPalette::Base));
    case SysColor::WindowText: return fromQColor(pal.color(QPalette::Text));
    case SysColor::ButtonFace: return fromQColor(pal.color(QPalette::Button));
    case SysColor::ButtonText: return fromQColor(pal.color(QPalette::ButtonText));
    case SysColor::Highlight: return fromQColor(pal.color(QPalette::Highlight));
    case SysColor::HighlightText: return fromQColor(pal.color(QPalette::HighlightedText));
    case SysColor::GrayText: return fromQColor(pal.color(QPalette::Disabled, QPalette::Text));
    }
    // Reached only by a value outside the enumerators, which gives black.
    return rgb(0, 0, 0);
}

} // namespace zq::win
