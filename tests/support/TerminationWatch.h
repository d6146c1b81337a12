// SIGTERM and SIGINT end a test process promptly (CTest's and CI's kill,
// Ctrl+C), saying what ran. The embedded database engine installs handlers
// of its own that swallow both, so, as the program itself does, they are
// blocked in every thread (the object is made first thing in main, before
// any thread exists) and read by a thread of their own; that thread prints
// what ran, cleans up and ends the process by the signal.
#pragma once

#include <functional>
#include <string>
#include <thread>

namespace zq::test {

class TerminationWatch
{
public:
    // `running` names what runs when the signal comes (empty: nothing
    // named); `cleanup` runs before the process ends.
    TerminationWatch(std::function<std::string()> running, std::function<void()> cleanup);
    ~TerminationWatch();
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

private:
    void Watch();
    [[noreturn]] void End(int signalNumber);

    std::function<std::string()> m_running;
    std::function<void()> m_cleanup;
    int m_signals = -1;
    int m_stop = -1;
    std::thread m_thread;
};

} // namespace zq::test
