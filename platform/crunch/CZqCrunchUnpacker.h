// CZqCrunchUnpacker: restores a stream in the compressed form of
// CZqCrunch::Zip, piece by piece, handing the original bytes to a sink in
// pieces of at most BufferSize bytes. The header's size bounds the output,
// and Finish checks the size and the CRC32 of everything produced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CZqCrunchUnpacker
{
public:
    using Sink = std::function<bool(const char* data, std::size_t size)>;
    static constexpr std::size_t BufferSize = 64 * 1024;

    explicit CZqCrunchUnpacker(Sink sink);
    ~CZqCrunchUnpacker();
    CZqCrunchUnpacker(const CZqCrunchUnpacker&) = delete;
    CZqCrunchUnpacker& operator=(const CZqCrunchUnpacker&) = delete;

    // Feeds compressed bytes. 0 = success, else failure with GetErrorText
    // set (not the compressed form, damaged data, a refusing sink).
    int Write(const void* data, std::size_t size);
    // 0 when the stream was complete and its size and CRC are right.
    int Finish();
    const char* GetErrorText() const { return m_error.c_str(); }

    // True when the bytes start with the compressed form's magic.
    static bool HasMagic(const void* data, std::size_t size);
    // Bytes of the header that precedes the zlib stream.
    static std::size_t HeaderSize();

private:
    struct State;
    int Fail(const std::string& text);
    int Inflate(const unsigned char* data, std::size_t size);

    std::unique_ptr<State> m_state;
    Sink m_sink;
    std::string m_header;
    std::uint64_t m_size = 0;
    std::uint32_t m_crc = 0;
    std::uint64_t m_produced = 0;
    std::uint32_t m_producedCrc = 0;
    bool m_ended = false;
    bool m_failed = false;
    std::string m_error;
};
