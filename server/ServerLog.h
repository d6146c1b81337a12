// Appending text to the server log file of the function libraries.
#pragma once

#include <string>
#include <string_view>

namespace zq::server {

// Appends the text unchanged (no line end of its own) to the file, creating
// it when missing. 0 when written; -1 when no file is set or it cannot be
// opened or written. One write per call, so lines of concurrent callers do
// not interleave.
int appendToLog(const std::string& logFile, std::string_view text);

} // namespace zq::server
