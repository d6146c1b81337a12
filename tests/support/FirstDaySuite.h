// FirstDaySuite: the fixture of a first-day test program. One installation
// made by the first-run script and one program started on it serve every
// test of the suite, so that a table of cases runs in order on the program
// as one user meets it. A test asserts that the installation was made and
// the program started before its cases.
#pragma once

#include "tests/support/FirstDay.h"

#include <gtest/gtest.h>

namespace zq::firstday {

class FirstDaySuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_installation = new Installation;
        if (s_installation->Made()) {
            s_desk = new Desk(*s_installation);
            s_started = s_desk->Start();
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

    inline static Installation* s_installation = nullptr;
    inline static Desk* s_desk = nullptr;
    inline static bool s_started = false;
};

} // namespace zq::firstday
