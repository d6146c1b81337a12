// The termination signals, SIGTERM and SIGINT. zqDesk and the test
// programs block them in every thread and read them themselves (the embedded
// database engine's own handlers must never see them); programs they start
// get every signal unblocked again, as from a shell. Header-only.
#pragma once

#include <QProcess>

#include <csignal>
#include <pthread.h>

namespace zq {

inline sigset_t TerminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

inline void UnblockSignalsInChild(QProcess& process)
{
    process.setChildProcessModifier([] {
        sigset_t none;
        sigemptyset(&none);
        ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
    });
}

} // namespace zq
