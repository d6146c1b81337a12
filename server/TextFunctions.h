// The plain text functions of zqDbFiles: list splitting, pattern filling,
// padding and quoting. Texts are bytes; the database runs character set NONE.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zq::server {

// Longest text result the SQL declarations allow (CSTRING(32000)).
inline constexpr std::size_t kMaxTextResult = 32000;

// Cuts at every separator; items are not trimmed; an empty item after the last
// separator (or of an empty text) is dropped, every other empty item stays.
std::vector<std::string_view> splitList(std::string_view text, char separator);

// Fills the %-tokens of the pattern, in order, with the separated values.
std::string strFormat(std::string_view pattern, std::string_view values, std::string_view separator);

// Blanks in front (padLeft) or behind (padRight) up to the width; longer texts
// are cut to their first width bytes. A width below 1 or above the result
// limit gives an empty text.
std::string padLeft(std::string_view text, long width);
std::string padRight(std::string_view text, long width);

// The text between two quote characters, quotes inside doubled.
std::string quoted(std::string_view text, char quote);

} // namespace zq::server
