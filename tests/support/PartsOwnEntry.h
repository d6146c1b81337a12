// The own entry of a test program registered in parts (zq_add_test's
// PARTS): it runs the tests no part names. Where it ran none although tests
// are left that no part's patterns name, its filter lost them: it fails.
#pragma once

#include <string>
#include <vector>

namespace zq::test {

// The tests of `all` ("Suite.Name") that none of `patterns` (':'-separated,
// GoogleTest's * and ?) names; disabled tests are left out.
std::vector<std::string> TestsNoPartNames(const std::vector<std::string>& all, const std::string& patterns);

// After the run: 0, or 1 with the tests named where the program is a
// split program's own entry (ZQ_TEST_PARTS_NAMED holds the parts' patterns),
// ran no test, and tests are left that no part names.
int CheckOwnEntry();

} // namespace zq::test
