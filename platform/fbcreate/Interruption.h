// Ctrl+C (SIGINT), SIGTERM and SIGHUP (a closed terminal, a dropped ssh
// session) stop a run of zqCreateDb cleanly. The database engine's client
// library installs handlers of its own that shut every attachment down from
// a thread of theirs while the program goes on ending (a crash now and then,
// and the server's "connection shutdown" given as the cause), so the command
// blocks the signals in every thread and reads them here: the first marks
// the run interrupted and cancels what each open session is doing, which
// then fails, is rolled back and is said once by the command, as
// interrupted. A second one ends the process at once, said in one line;
// a closed terminal's further SIGHUPs are not a second one.
// SIGQUIT (Ctrl+\) is read here too, for the password prompt, which every
// one of these ends with the terminal put back; elsewhere it quits as it
// always does. Where the command was started with SIGHUP or SIGQUIT
// ignored (nohup), it stays ignored.
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <functional>
#include <string>

namespace zq::fb {

// The error of a session's call made after the run was interrupted.
class Interrupted : public FbError {
public:
    using FbError::FbError;
};

// Blocks the signals in the calling thread; the program calls it before
// any library initialises itself (zqCreateDb: from its preinit array), so
// that one coming while it loads waits for the watch.
void blockInterruptions();

// Made first thing in main, before any thread exists: blocks the signals
// in this thread and every thread started after it, and watches them on a
// thread of its own for the life of the process. Without it (the tests, the
// program) nothing is ever interrupted.
void watchInterruptions();

// The signal that interrupted the run; 0 while none did.
int interruption();

// "Ctrl+C (SIGINT)", "SIGTERM", "SIGHUP" or "SIGQUIT": the signal as the
// user gave it.
std::string interruptionName();

// Throws Interrupted once the run was interrupted, but in the scope of a
// CleanupAfterInterruption.
void throwIfInterrupted();

// What puts things back after an interruption (a half-made database
// dropped, the mark of an upgrade that changed nothing removed) runs its
// statements in the scope of one of these, on the thread that makes it. A
// cancel that an interruption sent while no call ran stays pending on its
// attachment and would fail the next call, the cleanup's own: making one
// takes such cancels back, and while one lives a signal cancels nothing.
class CleanupAfterInterruption {
public:
    CleanupAfterInterruption();
    ~CleanupAfterInterruption();
    CleanupAfterInterruption(const CleanupAfterInterruption&) = delete;
    CleanupAfterInterruption& operator=(const CleanupAfterInterruption&) = delete;

private:
    bool m_outer;
};

// What a signal does instead of cancelling the sessions while `action` is
// set (the password prompt puts the terminal back and ends); cleared by
// passing an empty one.
void setInterruptAction(std::function<void()> action);

// What a second signal does before it ends the process: `atOnce`, on the
// watching thread, removes what can go at once and returns what the line
// says after "ended at once by a second SIGTERM": what the run may leave and
// what to do, as the command knows it for what it is doing (one line, no
// line end). Cleared by passing an empty one.
void setEndedAtOnce(std::function<std::string()> atOnce);
// What it removes and says, for the command's other end at once (a server
// that answers nothing, CallWatchdog.h).
std::string endedAtOnceWords();

// The attachments whose running call an interruption cancels: FbSession
// lists its attachment while it is open.
void watchAttachment(unsigned int db);
// Takes it off the list before it is detached or dropped: once this has
// returned, no cancel reaches it, and one sent while no call ran is taken
// back (a drop would fail on it).
void unwatchAttachment(unsigned int db);

} // namespace zq::fb
