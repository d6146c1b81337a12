// CZqCrunchPacker: compresses a stream of bytes, piece by piece, into the
// compressed form of CZqCrunch::Zip (magic, original size, CRC32, one zlib
// stream), handing the output to a sink in pieces of at most BufferSize
// bytes. Nothing larger than one buffer is ever held.
//
// The form carries the original size and CRC in front, so the caller gives
// them up front (a file's size, CZqCrunch::CRC32 of it); Finish fails when
// the bytes written do not match them, so a source that changed on the way
// is never passed off as good data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CZqCrunchPacker
{
public:
    // Receives output pieces; answers false to stop with an error.
    using Sink = std::function<bool(const char* data, std::size_t size)>;
    static constexpr std::size_t BufferSize = 64 * 1024;

    // ratio 0..9 is the zlib level, anything else the default level.
    CZqCrunchPacker(int ratio, std::uint64_t size, std::uint32_t crc, Sink sink);
    ~CZqCrunchPacker();
    CZqCrunchPacker(const CZqCrunchPacker&) = delete;
    CZqCrunchPacker& operator=(const CZqCrunchPacker&) = delete;

    // 0 = success, else failure with GetErrorText set (later calls fail too).
    int Write(const void* data, std::size_t size);
    // Ends the stream; 0 when everything was written and matched.
    int Finish();
    const char* GetErrorText() const { return m_error.c_str(); }

private:
    struct State;
    int Fail(const std::string& text);
    bool Emit(const char* data, std::size_t size);
    int Deflate(int flush);

    std::unique_ptr<State> m_state;
    Sink m_sink;
    std::uint64_t m_size;
    std::uint32_t m_crc;
    std::uint64_t m_seen = 0;
    std::uint32_t m_seenCrc = 0;
    bool m_failed = false;
    std::string m_error;
};
