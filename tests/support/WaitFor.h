// Waiting in tests: on the state a test needs, with a time limit that only
// ends a wait that failed. A test never waits for a time alone: a fixed pause
// is too short on a loaded machine and too long on an idle one. Header-only.
//
//   ASSERT_TRUE(zq::test::WaitFor([&] { return grid->RowCount() == 3; }));
//
// Deferred deletions are a state of their own:
// QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete), and
// so are the events waiting now and what they cause (HandlePending); a
// window grabbed after a resize or a new pane waits with WaitForLayout
// (WaitForLayout.h).
#pragma once

#include "tests/support/ModalGuard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <functional>

namespace zq::test {

// Generous: a limit is reached only when the state never comes.
inline constexpr int WaitLimitMs = 10000;

// Handles events and deferred deletions until `done` answers true (then
// true) or `timeoutMs` have passed (then false).
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = WaitLimitMs)
{
    const TestWait waiting;  // a modal window the test waits on is handled
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}

// Handles the events waiting in this thread now (window and input events,
// posted events such as queued calls or a window closed later, timers that
// are due, deferred deletions) and what they cause in turn, until a round
// finds none left; false when they never stop coming. Where a test asserts
// that something did not happen, this is the state to reach: everything
// asked for has run.
inline bool HandlePending(int rounds = 1000)
{
    struct Counter : QObject {
        int seen = 0;
        bool eventFilter(QObject*, QEvent*) override
        {
            ++seen;
            return false;
        }
    } counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    bool drained = false;
    for (int i = 0; i < rounds && !drained; ++i) {
        counter.seen = 0;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drained = counter.seen == 0;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
    return drained;
}

} // namespace zq::test
