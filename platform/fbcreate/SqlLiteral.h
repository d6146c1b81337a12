// A text literal for SQL that takes no parameters (DDL, and the creation's
// own statements): the text in single quotes, quotes doubled.
#pragma once

#include <string>

namespace zq::fb {

inline std::string SqlLiteral(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        out.push_back(c);
        if (c == '\'')
            out.push_back('\'');
    }
    out.push_back('\'');
    return out;
}

} // namespace zq::fb
