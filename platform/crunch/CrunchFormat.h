// The compressed form shared by CZqCrunch::Zip/Unzip and the stream classes:
// the magic, the original size (8 bytes) and the CRC32 of the original
// (4 bytes), both little-endian, then one zlib stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zq::crunch {

constexpr char kMagic[5] = {'Z', 'Q', 'C', 'Z', '\x01'};
constexpr std::size_t kHeaderSize = sizeof(kMagic) + 8 + 4;
// zlib never compresses better than about 1032:1; a header promising more is corrupt.
constexpr std::uint64_t kMaxRatio = 1100;

inline std::string Header(std::uint64_t size, std::uint32_t crc)
{
    std::string out(kMagic, sizeof(kMagic));
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
    return out;
}

inline std::uint64_t GetLE(const char* in, int bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint64_t(static_cast<unsigned char>(in[i])) << (8 * i);
    return value;
}

} // namespace zq::crunch
