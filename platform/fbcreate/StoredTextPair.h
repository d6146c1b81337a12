// The stored text of the text columns sized 250, 2050 and 20050: every UTF-16
// code unit as two non-zero bytes (E0 hi when the low byte is 0, E1 lo when
// the high byte is 0, else hi lo). The program's text layer (core/StoredText)
// and the creation step, which writes texts before any of it runs, share it.
#pragma once

#include <cstdint>

namespace zq::fb {

// The byte pair of c as a 16-bit value, the first byte in the low half.
// Written as selects so that loops over it vectorise.
constexpr std::uint16_t storedTextPair(char16_t c)
{
    const std::uint16_t swapped = static_cast<std::uint16_t>((c >> 8) | (c << 8));
    const std::uint16_t highOnly = static_cast<std::uint16_t>((c & 0xFF00) | 0xE0);
    const std::uint16_t lowOnly = static_cast<std::uint16_t>((c << 8) | 0xE1);
    return (c & 0xFF) == 0 ? highOnly : ((c >> 8) == 0 ? lowOnly : swapped);
}

} // namespace zq::fb
