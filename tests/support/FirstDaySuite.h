// FirstDaySuite: the fixture of a first-day test program. One installation
// made by the first-run script and one program started on it serve every
// test of the suite, so that a table of cases runs in order on the program
// as one user meets it:
//
//   const SuiteCase<> Cases[] = {{"the diary opens", [](SuiteRun& run) { ... }}};
//   TEST_F(MySuite, TheFirstHour) { RunCases(Cases); }
#pragma once

#include "tests/support/FirstDay.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

namespace zq::firstday {

// What a case is given: the installation and the program started on it.
struct SuiteRun {
    Installation& installation;
    Desk& desk;
};

// A case of a table: its name and what it does; `Run` is SuiteRun or a
// suite's own that adds to it.
template <typename Run = SuiteRun>
struct SuiteCase {
    const char* name;
    std::function<void(Run&)> run;
};

class FirstDaySuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartSuite(); }

    // Makes the installation and starts the program on it with the command
    // line `arguments` a user may give.
    static void StartSuite(const QStringList& arguments = {})
    {
        s_installation = new Installation;
        if (s_installation->Made()) {
            s_desk = new Desk(*s_installation);
            s_started = s_desk->Start(120000, arguments);
            // A failure of the set-up skips the cases, which would tell why:
            // it is told here.
            if (!s_started && ::testing::Test::HasFailure())
                ADD_FAILURE() << "the program did not start: " << s_desk->Diagnose();
        }
    }

    static void TearDownTestSuite()
    {
        delete s_desk;
        s_desk = nullptr;
        delete s_installation;
        s_installation = nullptr;
        s_started = false;
    }

    // Whether the installation was made and the program started, with why not.
    static ::testing::AssertionResult Started()
    {
        if (!s_installation || !s_installation->Made())
            return ::testing::AssertionFailure()
                << (s_installation ? s_installation->Output().toStdString() : std::string("no installation"));
        if (!s_started)
            return ::testing::AssertionFailure() << s_desk->Diagnose();
        return ::testing::AssertionSuccess();
    }

    // Runs the cases in the order of the table on one run, each traced by its name.
    template <typename Run, std::size_t N>
    static void RunCases(Run& run, const SuiteCase<Run> (&cases)[N])
    {
        for (const SuiteCase<Run>& c : cases) {
            SCOPED_TRACE(c.name);
            c.run(run);
        }
    }

    // The same on the suite's program, once it started.
    template <std::size_t N>
    static void RunCases(const SuiteCase<SuiteRun> (&cases)[N])
    {
        ASSERT_TRUE(Started());
        SuiteRun run {*s_installation, *s_desk};
        RunCases(run, cases);
    }

    inline static Installation* s_installation = nullptr;
    inline static Desk* s_desk = nullptr;
    inline static bool s_started = false;
};

} // namespace zq::firstday
