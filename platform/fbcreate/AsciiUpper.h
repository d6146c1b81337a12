// Upper case of ASCII letters, for SQL keywords and login names; other bytes
// (UTF-8 sequences included) stay as they are.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace zq::fb {

inline std::string AsciiUpper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
        return c < 0x80 ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
    });
    return s;
}

} // namespace zq::fb
