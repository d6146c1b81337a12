// Items of a Firebird parameter block (the attach and transaction blocks):
// a tag, a one-byte length and the value. Shared by the direct sessions,
// the ODBC driver and the user administration.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace zq::fb {

// A text item; the length is one byte, so longer values are cut at 255.
inline void addParam(std::vector<char>& block, char tag, const std::string& value)
{
    const std::size_t n = std::min<std::size_t>(value.size(), 255);
    block.push_back(tag);
    block.push_back(static_cast<char>(n));
    block.insert(block.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n));
}

// A four-byte number, least significant byte first.
inline void addParam(std::vector<char>& block, char tag, int value)
{
    block.push_back(tag);
    block.push_back(4);
    for (int i = 0; i < 4; ++i)
        block.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace zq::fb
