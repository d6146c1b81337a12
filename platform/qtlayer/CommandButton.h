// A view's button that stands for one of its commands (Hide selection,
// Update permissions) shows that command's state: disabled where the menus
// show the command disabled, such as while no row is selected for it.
#pragma once

#include "platform/qtlayer/WinTypes.h"

class QAbstractButton;

namespace zq::win {

class CmdTarget;

// Keeps `button` enabled as `target` gives the command `id` (targetState,
// as the route and the pop-up menus ask it), now and at every
// CommandStateNotice: a selection, the focus or a record's state changed.
// The button's click stays the caller's.
void KeepButtonAsCommand(QAbstractButton& button, CmdTarget& target, UINT id);

} // namespace zq::win
