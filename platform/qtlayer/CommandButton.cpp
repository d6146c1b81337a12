// A command's button following the command's state (see CommandButton.h).
#include "platform/qtlayer/CommandButton.h"

#include "platform/qtlayer/CommandRouting.h"
#include "platform/qtlayer/CommandStateNotice.h"

#include <QAbstractButton>

namespace zq::win {

void KeepButtonAsCommand(QAbstractButton& button, CmdTarget& target, UINT id)
{
    const auto update = [&button, &target, id] {
        const ComputingCommandStates computing;
        CmdState state;
        state.enabled = false;
        button.setEnabled(targetState(target, id, state) && state.enabled);
    };
    // The button goes with its view: the connection ends with it.
    QObject::connect(&CommandStateNotice::instance(), &CommandStateNotice::changed, &button, update);
    // The state the view gives once it has been made.
    noteCommandStates();
}

} // namespace zq::win
