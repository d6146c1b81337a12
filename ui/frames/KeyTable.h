// A view's key table: keys that send commands, as the items of a menu do,
// along the route of the frame that holds the view (its active view, the
// frame, the application). A module loads its view's table when it makes
// the view; the keys work while the focus is inside the view.
#pragma once

#include "platform/qtlayer/WinTypes.h"

#include <QKeySequence>

#include <initializer_list>

class QWidget;

namespace zq::frames {

struct s_KeyCommand {
    QKeySequence key;
    zq::win::UINT id;
};

void LoadKeyTable(QWidget* view, std::initializer_list<s_KeyCommand> keys);

// Sends a command along the route of the frame that holds `view` (the view's
// window or the record window); false when no frame holds it or none took it.
bool RouteToFrameOf(QWidget* view, zq::win::UINT id);

} // namespace zq::frames
