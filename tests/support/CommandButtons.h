// A view's command as the user finds it: its state in the menus and on the
// button that stands for it (platform/qtlayer/CommandButton.h).
#pragma once

#include "platform/qtlayer/CommandRouting.h"
#include "tests/support/WaitFor.h"

#include <QAbstractButton>

namespace zq::test {

// Waits until the command `id` of `view` shows `enabled` in the menus (the
// state the route and the pop-up menus ask the view for) and on `button`;
// false when the two did not both show it within the time limit.
inline bool WaitForCommandShown(zq::win::CmdTarget& view, zq::win::UINT id, const QAbstractButton& button, bool enabled)
{
    return WaitFor([&] {
        zq::win::CmdState state;
        state.enabled = false;
        const bool menus = zq::win::targetState(view, id, state) && state.enabled;
        return menus == enabled && button.isEnabled() == enabled;
    });
}

} // namespace zq::test
