// What every test process runs in: its own temporary home (TestHome) and
// the termination signals read by a thread of their own (TerminationWatch),
// which removes the home as well. The test main makes one first thing, as do
// the screenshot tools that CTest runs.
#pragma once

#include "tests/support/TerminationWatch.h"
#include "tests/support/TestHome.h"

#include <functional>
#include <string>

namespace zq::test {

class TestProcess
{
public:
    // `running` names what runs when a termination signal comes.
    explicit TestProcess(std::function<std::string()> running = {});

    const TestHome& Home() const { return m_home; }

private:
    TestHome m_home;
    TerminationWatch m_watch;
};

} // namespace zq::test
