// Splitting of SQL scripts into single statements, as isql reads them:
// statements end with the current terminator, SET TERM changes it, comments
// and quoted text are kept intact.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zq::fb {

std::vector<std::string> splitScript(std::string_view script);

} // namespace zq::fb
