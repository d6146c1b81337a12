// The test process's home and termination signals, and what CTest would
// have set for a program run directly.
#include "tests/support/TestProcess.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zq::test {

namespace {

// A test program lives in <build>/tests. Run directly, it finds the build
// (the ODBC driver's registration, the built programs and modules) as CTest
// names it, and its windows stay offscreen; what the environment sets stays.
void TakeCTestDefaults()
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return;
    const std::filesystem::path build = program.parent_path().parent_path();
    if (!std::filesystem::exists(build / "odbc" / "odbcinst.ini", ec))
        return;
    ::setenv("ODBCSYSINI", (build / "odbc").c_str(), 0);
    ::setenv("ZQ_BINARY_DIR", build.c_str(), 0);
}

} // namespace

TestProcess::TestProcess(std::function<std::string()> running)
    : m_watch(std::move(running), [this] { m_home.Remove(); })
{
    TakeCTestDefaults();
}

} // namespace zq::test
