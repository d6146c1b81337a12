// Numberformat's own bounded number formatter and the reading of number texts.
//
// Pattern language (one to three sections separated by ';' for positive,
// negative and zero values): '0' a digit that is always shown, '#' a digit
// shown when significant, the first '.' the decimal point, ',' anywhere
// turns on thousands grouping, "E+0..", "E-0.." (or 'e') scientific form,
// '...' or "..." literal text; every other character is copied.
#pragma once

#include <string>
#include <string_view>

namespace zq::server {

// Patterns longer than this are refused (the result is an empty text).
inline constexpr std::size_t kMaxNumberPattern = 255;
inline constexpr std::size_t kMaxNumberResult = 1024;

// Strips characters below 33 at both ends; an empty rest is 0. Otherwise the
// leading number ('.' as decimal point, optional sign and exponent); a text
// with no leading number is 0.
double parseNumberText(std::string_view text);

std::string formatNumber(std::string_view pattern, double value);

} // namespace zq::server
