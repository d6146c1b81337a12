// Where record windows may go: the main window's MDI area (below its menu
// bar and toolbar) as far as it lies on the screen's available area, less
// the window manager's frame, so that a window placed in it keeps the main
// window's menus in sight and its own frame on the screen.
#pragma once

#include <QRect>

class QMdiArea;
class QWidget;

namespace zq::host::views {

// The client area a record window may take; `main` is the program's main
// frame, `area` its MDI area (either may be null: the screen alone). The
// frame the window manager put round the main window is taken as the one
// record windows get.
QRect RecordWindowRoom(QWidget* main, QMdiArea* area);

} // namespace zq::host::views
