// The termination signals of a test process, read by a thread of their own.
#include "tests/support/TerminationWatch.h"

#include "core/TerminationSignals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zq::test {

// Turns the termination signals into data read from a descriptor, so that ordinary code in one
// thread answers them. The constructor blocks the signals before it starts that thread, and Watch
// then sleeps on two descriptors, one for the signals and one by which the destructor stops it. A
// signal leads to End, which never returns.
TerminationWatch::TerminationWatch(std::function<std::string()> running, std::function<void()> cleanup)
    : m_running(std::move(running)), m_cleanup(std::move(cleanup))
{
    const sigset_t set = zq::TerminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    m_signals = ::signalfd(-1, &set, SFD_CLOEXEC);
    m_stop = ::eventfd(0, EFD_CLOEXEC);
    if (m_signals < 0 || m_stop < 0) {
        std::fprintf(stderr, "cannot watch SIGTERM: %s\n", std::strerror(errno));
        return;
    }
    m_thread = std::thread([this] { Watch(); });
}

TerminationWatch::~TerminationWatch()
{
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        // Makes m_stop readable, which wakes the poll; the join has to come before the descriptors
        // are closed, as Watch still uses them.
        [[maybe_unused]] const auto written = ::write(m_stop, &one, sizeof one);
        m_thread.join();
    }
    for (int fd : {m_signals, m_stop})
        if (fd >= 0)
            ::close(fd);
}

void TerminationWatch::Watch()
{
    pollfd fds[] = {{m_signals, POLLIN, 0}, {m_stop, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0)
            continue;  // interrupted
        // Looked at first, so a stop wins over a signal that came in the same round.
        if (fds[1].revents)
            return;
        signalfd_siginfo info {};
        if (fds[0].revents && ::read(m_signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
            End(static_cast<int>(info.ssi_signo));
    }
}

void TerminationWatch::End(int signalNumber)
{
    const std::string running = m_running ? m_running() : std::string();
    std::fflush(stdout);
    std::fprintf(stderr, "\n*** %s: the test process ends%s%s\n", ::strsignal(signalNumber),
                 running.empty() ? "" : " while running ", running.c_str());
    std::fflush(stderr);
    // Neither death by a signal nor _Exit runs destructors, so the cleanup has to happen here.
    if (m_cleanup)
        m_cleanup();
    // Ended by the signal itself, as the parent expects: its default action,
    // in place of whatever handler the database engine installed.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signalNumber, &standard, nullptr);
    // Watch's read consumed the signal, so it is raised anew; raise aims at the calling thread, so
    // unblocking it in this one is enough.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
    // Reached only if raise returns: SIGTERM, 15, then gives the exit status 143.
    std::_Exit(128 + signalNumber);
}

} // namespace zq::test
