// The room a window's title has in its title bar. The window manager draws
// the bar, so the program takes a measure of its own: the title in the
// program's font made bold (as title bars commonly show it) must fit into
// the window's width less TitleBarReserve, the window's picture and the
// minimise, maximise and close buttons with their spacing.
#pragma once

#include <QString>

class QWidget;

namespace zq::ui {

constexpr int TitleBarReserve = 120;

// The width the title's text takes in the title bar.
int TitleTextWidth(const QString& title);
// The room for the title of `window` at its present width.
int TitleRoom(const QWidget* window);
// Widens `window` (its minimum width too) so that its title fits, within
// the screen's available width; nothing for a window whose title fits.
void FitTitle(QWidget* window);

} // namespace zq::ui
