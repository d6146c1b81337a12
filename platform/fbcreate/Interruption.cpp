// The command's interruptions: both signals read by a thread of their own,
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
};
Watched& watched()
{
    static Watched* w = new Watched;
    return *w;
}

sigset_t interruptSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

void cancelRunningCalls()
{
    Watched& w = watched();
    const std::lock_guard lock(w.mutex);
    for (unsigned int db : w.attachments) {
        ISC_STATUS_ARRAY st;
        isc_db_handle handle = db;
        fb_cancel_operation(st, &handle, fb_cancel_raise);
    }
}

void onSignal(int signalNumber)
{
    if (s_signal.exchange(signalNumber) != 0)
        std::_Exit(1);  // a second one: at once, as a user pressing Ctrl+C again means
    std::function<void()> action;
    {
        Watched& w = watched();
        const std::lock_guard lock(w.mutex);
        action = w.action;
    }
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
    const sigset_t set = interruptSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void watchInterruptions()
{
    blockInterruptions();
    const sigset_t set = interruptSignals();
    const int fd = ::signalfd(-1, &set, SFD_CLOEXEC);
    if (fd < 0)
        return;  // the signals stay blocked: the command then ends only when killed
    std::thread(watch, fd).detach();
}

int interruption() { return s_signal.load(); }

std::string interruptionName()
{
    switch (interruption()) {
    case SIGINT: return "Ctrl+C (SIGINT)";
    case SIGTERM: return "SIGTERM";
    default: return {};
    }
}

CleanupAfterInterruption::CleanupAfterInterruption() : m_outer(t_cleaningUp) { t_cleaningUp = true; }

CleanupAfterInterruption::~CleanupAfterInterruption() { t_cleaningUp = m_outer; }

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
}

} // namespace zq::fb
