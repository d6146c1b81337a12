// The termination signals read from a signal file descriptor.
#include "host/app/SignalWatcher.h"

#include "core/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// Set by BlockInProcess: the signals are the program's to read.
std::atomic<bool> s_blockedByMain {false};

} // namespace

void CSignalWatcher::BlockInProcess()
{
    const sigset_t set = zq::TerminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // The constructor reads this flag to tell a process that blocked the signals here from one
    // whose mask came from elsewhere.
    s_blockedByMain = true;
}

CSignalWatcher::CSignalWatcher(QObject* parent)
    : QObject(parent)
{
    sigset_t blocked;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    // Both tests count: a signal descriptor yields only signals that stay blocked, and one left
    // unblocked in this thread would still take its ordinary action.
    if (!s_blockedByMain || sigismember(&blocked, SIGTERM) != 1 || sigismember(&blocked, SIGINT) != 1)
        return;
    const sigset_t set = zq::TerminationSignals();
    // Non-blocking, so that the read loop in OnReadable ends instead of hanging the user
    // interface.
    m_fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CSignalWatcher::OnReadable);
}

CSignalWatcher::~CSignalWatcher()
{
    // The notifier goes before the descriptor is closed. Left to QObject's child clean-up, it
    // would outlive the close and watch a stale number.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void CSignalWatcher::OnReadable()
{
    signalfd_siginfo info {};
    while (::read(m_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        emit terminateRequested(static_cast<int>(info.ssi_signo));
}
