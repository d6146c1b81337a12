// Command IDs of menus, toolbars and accelerators, routed from the active view
// to its frame and then to the application; each stage may run a command and
// may say whether it is enabled and checked. A stage that throws is reported
// (ExceptionGuard.h) and ends the route as if it had run the command; one
// that throws when asked for the state is logged and shows it disabled.
#pragma once

#include "platform/qtlayer/WinTypes.h"

#include <QList>

#include <functional>
#include <vector>

class QAction;

namespace zq::win {

struct CmdState {
    bool enabled = true;
    bool checked = false;
};

class CmdTarget {
public:
    virtual ~CmdTarget() = default;
    // True when this target ran the command.
    virtual bool onCommand(UINT id) { return false; }
    // True when this target owns the command; it then fills the state.
    virtual bool onCommandState(UINT id, CmdState& state) { return false; }
    // False while the command would act on records the target has none of
    // (a list with no row to act on): the route then shows the command
    // disabled, whatever onCommandState says.
    virtual bool hasRecordsFor(UINT id) { return true; }
};

// Whether `target` owns the command; its state is then in `state`, disabled
// where the target has no records for it. A route asks each stage so, and
// a view's pop-up menus ask the view so, so that every way to a command
// shows the same state.
bool targetState(CmdTarget& target, UINT id, CmdState& state);

// The route of one top-level frame: its active view, the frame itself, then the
// application's target (one per process).
class CommandRouter {
public:
    static void setApplicationTarget(CmdTarget* app);
    // Told of every command a route ran: the stage that took it, or null when
    // none did. Tests watch where the commands of menus and keys arrive.
    using Trace = std::function<void(UINT id, CmdTarget* takenBy)>;
    static void setTrace(Trace trace);

    void setActiveView(CmdTarget* view) { m_view = view; }
    CmdTarget* activeView() const { return m_view; }
    void setFrame(CmdTarget* frame) { m_frame = frame; }

    // True when some stage ran the command.
    bool execute(UINT id) const;
    // The state from the first stage that owns the command; a command that no
    // stage owns is disabled, and so is one whose stage has no records for it.
    CmdState state(UINT id) const;
    // True when some stage owns the command; its state is then in `state`.
    bool ownerState(UINT id, CmdState& state) const;

    // An action carries its command ID; triggering it runs the route.
    void bind(QAction* action, UINT id) const;
    void refresh(const QList<QAction*>& actions) const;

private:
    std::vector<CmdTarget*> chain() const;

    CmdTarget* m_view = nullptr;
    CmdTarget* m_frame = nullptr;
};

// Tells the trace (CommandRouter::setTrace) of a command that another
// dispatch point ran (a view's pop-up menu sends its choice to the view).
void traceCommand(UINT id, CmdTarget* takenBy);

void setCommandId(QAction* action, UINT id);
UINT commandId(const QAction* action);  // 0 when none

} // namespace zq::win
