// The program's own picture: the window icon of the main frame, the console
// and every window that has none of its own.
#pragma once

#include <QIcon>

namespace zq::app {
QIcon ProgramIcon();
}
