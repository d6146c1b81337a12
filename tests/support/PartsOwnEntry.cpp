// The own entry of a split test program checked against the parts' patterns.
#include "tests/support/PartsOwnEntry.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace zq::test {

// Splits the parts' patterns at ':' and returns, in the order of `all`, the enabled tests that
// fnmatch matches with none of them. With patterns "A.*:B.x" and tests A.one, B.x and B.y, only
// B.y is returned. CheckOwnEntry hands it the tests of the whole program.
std::vector<std::string> TestsNoPartNames(const std::vector<std::string>& all, const std::string& patterns)
{
    std::vector<std::string> split;
    std::stringstream in(patterns);
    // Empty pieces are dropped, so "A.*::B.*" gives two patterns.
    for (std::string pattern; std::getline(in, pattern, ':');)
        if (!pattern.empty())
            split.push_back(pattern);
    std::vector<std::string> unnamed;
    for (const std::string& test : all) {
        // GoogleTest disables by a prefix of the suite's name or of the test's, hence both places.
        if (test.rfind("DISABLED_", 0) == 0 || test.find(".DISABLED_") != std::string::npos)
            continue;
        bool named = false;
        for (const std::string& pattern : split)
            named = named || ::fnmatch(pattern.c_str(), test.c_str(), 0) == 0;
        if (!named)
            unnamed.push_back(test);
    }
    return unnamed;
}

int CheckOwnEntry()
{
    const char* named = std::getenv("ZQ_TEST_PARTS_NAMED");
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    // The count is that of the filter, which GoogleTest applies in the run, so this belongs after
    // RUN_ALL_TESTS.
    if (!named || unit.test_to_run_count() > 0)
        return 0;
    std::vector<std::string> all;
    // The total counts include tests the filter left out, which are the ones looked for here.
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j)
            all.push_back(std::string(suite.name()) + '.' + suite.GetTestInfo(j)->name());
    }
    const std::vector<std::string> unnamed = TestsNoPartNames(all, named);
    if (unnamed.empty())
        return 0;
    std::fprintf(stderr, "*** This entry runs the tests no part names, but ran none; %zu are left that no part names:\n",
                 unnamed.size());
    for (const std::string& test : unnamed)
        std::fprintf(stderr, "  %s\n", test.c_str());
    return 1;
}

} // namespace zq::test
