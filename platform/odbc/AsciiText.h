// Case folding and blank trimming of the ASCII texts the driver parses
// (connection string keys, catalogue names, character set names).
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace zq::odbc {

inline std::string upperAscii(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Without leading and trailing spaces and tabs.
inline std::string trimBlanks(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

} // namespace zq::odbc
