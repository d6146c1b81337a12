// Where record windows may go: the main window's MDI area (below its menu
// bar and toolbar) as far as it lies on the screen's available area, else
// the screen below the main window's menus, else the whole available area;
// each less the window manager's frame. A window takes the first that holds
// what its fields need, so a small main window never squeezes them, and
// keeps the main window's menus in sight where the screen allows.
#pragma once

#include <QList>
#include <QRect>

class QMdiArea;
class QWidget;

namespace zq::host::views {

// The client areas a record window may take, the preferred first, the
// screen's available area last; `main` is the program's main frame, `area`
// its MDI area (either may be null: the screen alone). The frame the window
// manager put round the main window is taken as the one record windows get.
QList<QRect> RecordWindowRooms(QWidget* main, QMdiArea* area);

} // namespace zq::host::views
