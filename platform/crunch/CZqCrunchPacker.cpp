// Streaming compression into the CZqCrunch form (see CZqCrunchPacker.h).
#include "platform/crunch/CZqCrunchPacker.h"

#include "platform/crunch/CrunchFormat.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

// Compresses pieces of data with zlib and passes the result on through one fixed output buffer.
// The constructor sends the header first, so the sink is called before any Write; each Write then
// counts and checksums its input and runs it through Deflate, and Finish ends the stream and
// compares the totals with the promised ones. The first failure sticks, and later calls answer 1
// at once.
struct CZqCrunchPacker::State {
    z_stream zs{};
    bool initialised = false;
    std::vector<unsigned char> out = std::vector<unsigned char>(BufferSize);
    ~State()
    {
        if (initialised)
            deflateEnd(&zs);
    }
};

CZqCrunchPacker::CZqCrunchPacker(int ratio, std::uint64_t size, std::uint32_t crc, Sink sink)
    : m_state(std::make_unique<State>()), m_sink(std::move(sink)), m_size(size), m_crc(crc)
{
    m_seenCrc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
    const int level = ratio >= 0 && ratio <= 9 ? ratio : Z_DEFAULT_COMPRESSION;
    if (deflateInit(&m_state->zs, level) != Z_OK) {
        Fail("Zip: compression cannot start");
        return;
    }
    m_state->initialised = true;
    const std::string header = zq::crunch::Header(size, crc);
    Emit(header.data(), header.size());
}

CZqCrunchPacker::~CZqCrunchPacker() = default;

int CZqCrunchPacker::Fail(const std::string& text)
{
    if (!m_failed)
        m_error = text;
    m_failed = true;
    return 1;
}

bool CZqCrunchPacker::Emit(const char* data, std::size_t size)
{
    if (m_failed)
        return false;
    if (size > 0 && !m_sink(data, size)) {
        Fail("Zip: the compressed data could not be written");
        return false;
    }
    return true;
}

// A full output buffer may mean that zlib holds more, so the loop goes on until a call leaves
// room; with Z_FINISH it also goes on until zlib reports the end of the stream.
int CZqCrunchPacker::Deflate(int flush)
{
    z_stream& zs = m_state->zs;
    int rc;
    do {
        zs.next_out = m_state->out.data();
        zs.avail_out = static_cast<uInt>(m_state->out.size());
        rc = deflate(&zs, flush);
        if (rc == Z_STREAM_ERROR)
            return Fail("Zip: compression failed");
        const std::size_t produced = m_state->out.size() - zs.avail_out;
        if (!Emit(reinterpret_cast<const char*>(m_state->out.data()), produced))
            return 1;
    } while (zs.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    return 0;
}

int CZqCrunchPacker::Write(const void* data, std::size_t size)
{
    if (m_failed)
        return 1;
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const auto n = static_cast<uInt>(std::min<std::size_t>(size, BufferSize));
        m_seenCrc = static_cast<std::uint32_t>(crc32(m_seenCrc, p, n));
        m_seen += n;
        m_state->zs.next_in = const_cast<unsigned char*>(p);
        m_state->zs.avail_in = n;
        if (Deflate(Z_NO_FLUSH) != 0)
            return 1;
        p += n;
        size -= n;
    }
    return 0;
}

int CZqCrunchPacker::Finish()
{
    if (m_failed)
        return 1;
    m_state->zs.next_in = nullptr;
    m_state->zs.avail_in = 0;
    if (Deflate(Z_FINISH) != 0)
        return 1;
    // The sink already has the whole stream by now, so on a mismatch the caller must throw that
    // output away. With equal sizes, one changed byte is still caught by the CRC.
    if (m_seen != m_size || m_seenCrc != m_crc)
        return Fail("Zip: the data changed while it was compressed");
    return 0;
}
