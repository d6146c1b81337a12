// The main of every test program (in place of GoogleTest's): the program
// runs in its own temporary home, ends on SIGTERM naming the running test,
// and every QApplication it makes is guarded against modal windows nobody
// handles. A test program run directly (./build/tests/X) is the same.
#include "tests/support/ModalGuard.h"
#include "tests/support/PartsOwnEntry.h"
#include "tests/support/TestProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string RunningTest()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + '.' + test->name() : std::string();
}

class LeftoverModals : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo&) override { zq::test::ModalGuard::CloseLeftovers(); }
};

void GuardModals() { zq::test::ModalGuard::Install(); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(GuardModals)

int main(int argc, char** argv)
{
    // Static: the home goes after Qt's own statics, which may still write
    // their settings there as the program ends.
    static std::unique_ptr<zq::test::TestProcess> process;
    try {
        process = std::make_unique<zq::test::TestProcess>(RunningTest);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot make the test home: %s\n", e.what());
        return 1;
    }
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    // Before the result printer, so that a window it closes fails the test
    // whose result is printed.
    ::testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new LeftoverModals);
    if (printer)
        listeners.Append(printer);
    const int failed = RUN_ALL_TESTS();
    return failed != 0 ? failed : zq::test::CheckOwnEntry();
}
