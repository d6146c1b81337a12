// The test process's home and termination signals.
#include "tests/support/TestProcess.h"

namespace zq::test {

TestProcess::TestProcess(std::function<std::string()> running)
    : m_watch(std::move(running), [this] { m_home.Remove(); })
{
}

} // namespace zq::test
