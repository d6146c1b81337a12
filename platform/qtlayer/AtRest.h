// Whether the user-interface thread is at rest: no command of a window is
// waiting on the stack in an event loop of its own. A command that shows a
// message, a menu or a dialog, or waits for a pending operation, a drag or
// a progress loop, keeps handling events underneath it; whatever those
// events do must not take down a window whose code is still running there
// (its frame, its views, the menu on the command's stack), or the command
// returns into freed memory. So what would close a window (a change notice,
// a deletion noticed, Disconnect, Close all, a queued close) waits until
// the program is at rest again, then goes on.
//
// At rest means: events are handled by the loop the program idles in (the
// application's own, `RunMainLoop`; a test that handles events itself has
// none), not by one opened inside it (a message box's, a menu's `exec`, a
// drag's, even after the menu has hidden); no modal window or popup menu is
// open; and no serving of events during long work runs (a `BusyLoop` is held
// around those).
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QCloseEvent;
class QWidget;

namespace zq::win {

// True when no command's event loop is open (see above). Cheap: asked for
// every notice and every close.
bool AtRest();

// Runs the application's event loop, the one the program is at rest in;
// its exit code.
int RunMainLoop();

// Held around an event loop that is neither a modal window nor a popup menu
// (a pending operation's wait, a drag, events served during long work): the
// program is not at rest while one lives.
class BusyLoop {
public:
    BusyLoop();
    ~BusyLoop();
    BusyLoop(const BusyLoop&) = delete;
    BusyLoop& operator=(const BusyLoop&) = delete;
};

// Runs `fn` on the user-interface thread once the program is at rest: after
// the events waiting now when it is at rest already, else as soon as the
// last open loop has ended. Dropped when `context` is destroyed first. Calls
// asked for in one order run in that order; one that throws is reported
// (reportException) and the calls behind it still run.
void WhenAtRest(QObject* context, std::function<void()> fn);

// Closes the window once the program is at rest (as the user's close does:
// the window may ask about unsaved changes).
void CloseWhenAtRest(QWidget* window);

// For a window's closeEvent: while the program is not at rest the close is
// refused now and asked again once it is (true: the caller returns). The
// window whose loop is open (a modal dialog, a popup) closes at once. A
// frame in an MDI sub-window is closed with its sub-window.
bool PostponeCloseUntilRest(QWidget* window, QCloseEvent* event);

// How many calls wait for rest now (for tests).
int WaitingForRest();

} // namespace zq::win
