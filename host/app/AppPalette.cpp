// The program's palette (see AppPalette.h).
#include "host/app/AppPalette.h"

#include "ui/TextContrast.h"

#include <QApplication>
#include <QPalette>

namespace zq::app {

namespace {

// White on it: 5.3:1; close to the theme's blue.
const QColor SelectionBlue(0x24, 0x70, 0xA8);

} // namespace

void MakeSelectionsReadable(QPalette& palette)
{
    // The Disabled group keeps the theme's colours. Active and Inactive are judged separately, so
    // one can change while the other stays.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor back = palette.color(group, QPalette::Highlight);
        const QColor text = palette.color(group, QPalette::HighlightedText);
        if (zq::ui::ContrastRatio(back, text) >= zq::ui::ReadableContrast)
            continue;
        // Both colours are replaced together, since the ratio holds for the pair: the new blue
        // under the theme's old text colour could still be unreadable.
        palette.setColor(group, QPalette::Highlight, SelectionBlue);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
}

void InstallReadablePalette()
{
    QPalette palette = QApplication::palette();
    MakeSelectionsReadable(palette);
    QApplication::setPalette(palette);
}

} // namespace zq::app
