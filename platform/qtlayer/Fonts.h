// Fonts of the user interface. Dialogs and controls ask for "Arial"; the
// metric-compatible Liberation Sans stands in for it, and a missing font
// falls back to the desktop's sans-serif font without delay.
#pragma once

#include <QFont>

namespace zq::win {

// Maps "Arial" to Liberation Sans for every font the program creates.
void installFontSubstitutes();

// "Arial" at a point size, as dialog templates name it.
QFont dialogFont(int pointSize = 8);

// The shared control font: "Arial", 16 pixels, normal weight; created on first use.
const QFont& CreateControlFont();
const QFont& GetControlFont();
void DeleteControlFont();

} // namespace zq::win
