// The command's interruptions: the signals read by a thread of their own,
// the running calls of the open sessions cancelled.
#include "platform/fbcreate/Interruption.h"

#include <ibase.h>

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

namespace zq::fb {
namespace {

std::atomic<int> s_signal{0};
thread_local bool t_cleaningUp = false;

// Never destroyed: the watching thread may still use them while the
// process ends.
struct Watched {
    std::mutex mutex;
    std::set<unsigned int> attachments;
    std::function<void()> action;
    int cleanups = 0;  // CleanupAfterInterruption alive
    std::function<std::string()> endedAtOnce;
};
Watched& watched()
{
    static Watched* w = new Watched;
    return *w;
}

bool ignoredAtStart(int signalNumber)
{
    struct sigaction found{};
    return ::sigaction(signalNumber, nullptr, &found) == 0 && found.sa_handler == SIG_IGN;
}

// Fixed at the first call, from the preinit array. SIGINT and SIGTERM are
// always read here: the engine's library sets handlers of its own for them,
// also where they were ignored. SIGHUP and SIGQUIT, which it leaves alone,
// stay ignored where the command was started so (nohup).
const sigset_t& interruptSignals()
{
    static const sigset_t set = [] {
        sigset_t s;
        sigemptyset(&s);
        sigaddset(&s, SIGINT);
        sigaddset(&s, SIGTERM);
        for (const int signalNumber : {SIGHUP, SIGQUIT})
            if (!ignoredAtStart(signalNumber))
                sigaddset(&s, signalNumber);
        return s;
    }();
    return set;
}

std::string signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGINT: return "Ctrl+C (SIGINT)";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return {};
    }
}

// Disabling cancels drops one that is pending; enabling them again lets
// later ones through. Only an interruption sends one: a signal is marked
// before its cancels are sent under the mutex, which the caller holds.
void takeBackCancel(unsigned int db)
{
    if (s_signal.load() == 0)
        return;
    ISC_STATUS_ARRAY st;
    isc_db_handle handle = db;
    fb_cancel_operation(st, &handle, fb_cancel_disable);
    fb_cancel_operation(st, &handle, fb_cancel_enable);
}

void cancelRunningCalls()
{
    Watched& w = watched();
    const std::lock_guard lock(w.mutex);
    if (w.cleanups > 0)
        return;  // what puts things back runs to its end
    for (unsigned int db : w.attachments) {
        ISC_STATUS_ARRAY st;
        isc_db_handle handle = db;
        fb_cancel_operation(st, &handle, fb_cancel_raise);
    }
}

// SIGQUIT's own end: the process quits by it (with a core where the system
// keeps them).
[[noreturn]] void quitAsUsual()
{
    struct sigaction usual{};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    ::sigaction(SIGQUIT, &usual, nullptr);
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGQUIT);
    ::pthread_sigmask(SIG_UNBLOCK, &quit, nullptr);
    ::raise(SIGQUIT);
    std::_Exit(128 + SIGQUIT);
}

// A second request to stop: at once, as a user pressing Ctrl+C again means,
// after what can go at once has gone, saying so in one line. The write may
// fail (no terminal any more): nothing else is tried.
[[noreturn]] void endAtOnce(int signalNumber, const std::function<std::string()>& atOnce)
{
    std::string line = "zqCreateDb: ended at once by a second " + signalName(signalNumber);
    if (const std::string words = atOnce ? atOnce() : std::string(); !words.empty())
        line += "; " + words;
    line += '\n';
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
    std::_Exit(1);
}

// A hang-up is one event however many SIGHUPs it brings: the shell passes
// its own on and the kernel sends one as the session ends, some
// milliseconds apart. It asks for nothing new once the run is stopping, so
// the cleanup of the first signal runs to its end; a Ctrl+C or SIGTERM
// after any first signal is a new request.
bool repeatsAStop(int signalNumber) { return signalNumber == SIGHUP && s_signal.load() != 0; }

void onSignal(int signalNumber)
{
    if (repeatsAStop(signalNumber))
        return;
    std::function<void()> action;
    std::function<std::string()> endedAtOnce;
    {
        Watched& w = watched();
        const std::lock_guard lock(w.mutex);
        action = w.action;
        endedAtOnce = w.endedAtOnce;
    }
    if (signalNumber == SIGQUIT && !action)
        quitAsUsual();
    // Only this thread sets it.
    if (s_signal.load() != 0)
        endAtOnce(signalNumber, endedAtOnce);
    s_signal.store(signalNumber);
    if (action)
        action();
    else
        cancelRunningCalls();
}

void watch(int fd)
{
    pollfd readable{fd, POLLIN, 0};
    for (;;) {
        if (::poll(&readable, 1, -1) < 0)
            continue;
        signalfd_siginfo info{};
        if (::read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
            onSignal(static_cast<int>(info.ssi_signo));
    }
}

} // namespace

void blockInterruptions()
{
    ::pthread_sigmask(SIG_BLOCK, &interruptSignals(), nullptr);
}

void watchInterruptions()
{
    blockInterruptions();
    const int fd = ::signalfd(-1, &interruptSignals(), SFD_CLOEXEC);
    if (fd < 0)
        return;  // the signals stay blocked: the command then ends only when killed
    std::thread(watch, fd).detach();
}

int interruption() { return s_signal.load(); }

std::string interruptionName() { return signalName(interruption()); }

CleanupAfterInterruption::CleanupAfterInterruption() : m_outer(t_cleaningUp)
{
    t_cleaningUp = true;
    Watched& w = watched();
    const std::lock_guard lock(w.mutex);
    ++w.cleanups;
    for (unsigned int db : w.attachments)
        takeBackCancel(db);
}

CleanupAfterInterruption::~CleanupAfterInterruption()
{
    t_cleaningUp = m_outer;
    Watched& w = watched();
    const std::lock_guard lock(w.mutex);
    --w.cleanups;
}

void throwIfInterrupted()
{
    if (interruption() != 0 && !t_cleaningUp)
        throw Interrupted("interrupted by " + interruptionName());
}

void setInterruptAction(std::function<void()> action)
{
    Watched& w = watched();
    const std::lock_guard lock(w.mutex);
    w.action = std::move(action);
}

void setEndedAtOnce(std::function<std::string()> atOnce)
{
    Watched& w = watched();
    const std::lock_guard lock(w.mutex);
    w.endedAtOnce = std::move(atOnce);
}

std::string endedAtOnceWords()
{
    std::function<std::string()> atOnce;
    {
        Watched& w = watched();
        const std::lock_guard lock(w.mutex);
        atOnce = w.endedAtOnce;
    }
    return atOnce ? atOnce() : std::string();
}

void watchAttachment(unsigned int db)
{
    Watched& w = watched();
    const std::lock_guard lock(w.mutex);
    w.attachments.insert(db);
}

void unwatchAttachment(unsigned int db)
{
    Watched& w = watched();
    const std::lock_guard lock(w.mutex);
    w.attachments.erase(db);
    takeBackCancel(db);
}

} // namespace zq::fb
