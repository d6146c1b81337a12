// Routing of command IDs: view, frame, application.
#include "platform/qtlayer/CommandRouting.h"

#include "platform/qtlayer/ExceptionGuard.h"

#include <QAction>
#include <QVariant>

namespace zq::win {

namespace {
CmdTarget* g_application = nullptr;
CommandRouter::Trace g_trace;
constexpr const char* commandIdProperty = "zqCommandId";
} // namespace

// Asks the target first, then disables a command it owns but has no records for. The result still
// says owned, so the search for a state stops at this target instead of going on to the next.
bool targetState(CmdTarget& target, UINT id, CmdState& state)
{
    const bool owns = target.onCommandState(id, state);
    if (owns && state.enabled && !target.hasRecordsFor(id))
        state.enabled = false;
    return owns;
}

void CommandRouter::setApplicationTarget(CmdTarget* app) { g_application = app; }
void CommandRouter::setTrace(Trace trace) { g_trace = std::move(trace); }

void traceCommand(UINT id, CmdTarget* takenBy)
{
    if (g_trace)
        g_trace(id, takenBy);
}

std::vector<CmdTarget*> CommandRouter::chain() const
{
    std::vector<CmdTarget*> stages;
    // Collected anew for each call, so a changed view or frame counts from the next command on.
    // The order is the priority: the first stage that takes an id hides the ones behind it.
    for (CmdTarget* t : {m_view, m_frame, g_application})
        if (t)
            stages.push_back(t);
    return stages;
}

bool CommandRouter::execute(UINT id) const
{
    // A stage that throws has taken the command: the route ends there.
    for (CmdTarget* t : chain()) {
        if (guarded("command", true, [t, id] { return t->onCommand(id); })) {
            traceCommand(id, t);
            return true;
        }
    }
    traceCommand(id, nullptr);
    return false;
}

bool CommandRouter::ownerState(UINT id, CmdState& state) const
{
    for (CmdTarget* t : chain()) {
        // A fresh state for each stage, so what a declining stage wrote reaches neither the next
        // one nor the caller.
        CmdState s;
        // A stage whose answer throws owns the command and shows it disabled;
        // the question comes again with every change of the states, so it is
        // only logged.
        bool threw = false;
        const bool owns = guardedQuietly("command state", true, [t, id, &s, &threw] {
            // Stays true only when targetState leaves by an exception, which tells that case from
            // a stage that really answered.
            threw = true;
            const bool answer = targetState(*t, id, s);
            threw = false;
            return answer;
        });
        if (threw)
            s = CmdState {false, false};
        if (owns) {
            state = s;
            return true;
        }
    }
    return false;
}

CmdState CommandRouter::state(UINT id) const
{
    CmdState s;
    return ownerState(id, s) ? s : CmdState{false, false};
}

void CommandRouter::bind(QAction* action, UINT id) const
{
    setCommandId(action, id);
    // The action is the connection's context, so the connection ends with the action; the router
    // is captured as a bare pointer and must outlive it.
    QObject::connect(action, &QAction::triggered, action, [this, id] { execute(id); });
}

void CommandRouter::refresh(const QList<QAction*>& actions) const
{
    for (QAction* a : actions) {
        const UINT id = commandId(a);
        // Actions without a command id, for which commandId gives 0, keep the state they have.
        if (id == 0)
            continue;
        const CmdState s = state(id);
        a->setEnabled(s.enabled);
        if (a->isCheckable())
            a->setChecked(s.checked);
    }
}

void setCommandId(QAction* action, UINT id)
{
    action->setProperty(commandIdProperty, QVariant::fromValue(id));
}

UINT commandId(const QAction* action)
{
    return action ? action->property(commandIdProperty).value<UINT>() : 0;
}

} // namespace zq::win
