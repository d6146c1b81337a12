// Streaming decompression of the CZqCrunch form (see CZqCrunchUnpacker.h).
#include "platform/crunch/CZqCrunchUnpacker.h"

#include "platform/crunch/CrunchFormat.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

// Rebuilds the original bytes from compressed pieces cut at any point. Write first collects the 17
// header bytes in m_header, takes the expected size and CRC from them, and passes the rest to
// Inflate, which fills one output buffer again and again and hands it to the sink. Finish must
// follow the last Write, since only there are a missing end, a short output and a wrong CRC found.
// The sink has the data by then, so it counts as good only after Finish answers 0.
struct CZqCrunchUnpacker::State {
    z_stream zs{};
    bool initialised = false;
    std::vector<unsigned char> out = std::vector<unsigned char>(BufferSize);
    ~State()
    {
        if (initialised)
            inflateEnd(&zs);
    }
};

CZqCrunchUnpacker::CZqCrunchUnpacker(Sink sink) : m_state(std::make_unique<State>()), m_sink(std::move(sink))
{
    m_producedCrc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
    if (inflateInit(&m_state->zs) != Z_OK) {
        Fail("Unzip: decompression cannot start");
        return;
    }
    m_state->initialised = true;
}

CZqCrunchUnpacker::~CZqCrunchUnpacker() = default;

bool CZqCrunchUnpacker::HasMagic(const void* data, std::size_t size)
{
    return size >= sizeof(zq::crunch::kMagic)
           && std::memcmp(data, zq::crunch::kMagic, sizeof(zq::crunch::kMagic)) == 0;
}

std::size_t CZqCrunchUnpacker::HeaderSize() { return zq::crunch::kHeaderSize; }

int CZqCrunchUnpacker::Fail(const std::string& text)
{
    if (!m_failed)
        m_error = text;
    m_failed = true;
    return 1;
}

int CZqCrunchUnpacker::Inflate(const unsigned char* data, std::size_t size)
{
    z_stream& zs = m_state->zs;
    while (size > 0) {
        if (m_ended)
            return Fail("Unzip: damaged data (bytes after the end of the stream)");
        const auto n = static_cast<uInt>(std::min<std::size_t>(size, BufferSize));
        zs.next_in = const_cast<unsigned char*>(data);
        zs.avail_in = n;
        do {
            zs.next_out = m_state->out.data();
            zs.avail_out = static_cast<uInt>(m_state->out.size());
            const int rc = inflate(&zs, Z_NO_FLUSH);
            // Z_BUF_ERROR only says that no progress was possible, as when the call before filled
            // the buffer exactly and nothing was left; it is not damage.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return Fail("Unzip: damaged data");
            const std::size_t produced = m_state->out.size() - zs.avail_out;
            m_produced += produced;
            // Checked before the sink is called, so the sink never gets more bytes than the header
            // promised, however far the stream would expand.
            if (m_produced > m_size)
                return Fail("Unzip: damaged data (longer than its header says)");
            m_producedCrc = static_cast<std::uint32_t>(crc32(m_producedCrc, m_state->out.data(),
                                                             static_cast<uInt>(produced)));
            if (produced > 0 && !m_sink(reinterpret_cast<const char*>(m_state->out.data()), produced))
                return Fail("Unzip: the restored data could not be written");
            if (rc == Z_STREAM_END) {
                m_ended = true;
                if (zs.avail_in > 0)
                    return Fail("Unzip: damaged data (bytes after the end of the stream)");
                break;
            }
            if (rc == Z_BUF_ERROR)
                break; // no progress possible: the chunk is used up

        } while (zs.avail_in > 0 || zs.avail_out == 0);
        data += n;
        size -= n;
    }
    return 0;
}

int CZqCrunchUnpacker::Write(const void* data, std::size_t size)
{
    if (m_failed)
        return 1;
    const auto* p = static_cast<const unsigned char*>(data);
    if (m_header.size() < zq::crunch::kHeaderSize) {
        const std::size_t take = std::min(size, zq::crunch::kHeaderSize - m_header.size());
        m_header.append(reinterpret_cast<const char*>(p), take);
        p += take;
        size -= take;
        // Comparing only the bytes collected so far refuses a foreign stream at its first wrong
        // byte: after one byte only 'Z' is checked, from five bytes on the whole magic.
        const std::size_t magic = std::min(m_header.size(), sizeof(zq::crunch::kMagic));
        if (std::memcmp(m_header.data(), zq::crunch::kMagic, magic) != 0)
            return Fail("Unzip: not in the compressed form");
        if (m_header.size() < zq::crunch::kHeaderSize)
            return 0;
        // With a magic of 5 bytes, the size stands at offsets 5 to 12 and the CRC at 13 to 16.
        m_size = zq::crunch::GetLE(m_header.data() + sizeof(zq::crunch::kMagic), 8);
        m_crc = static_cast<std::uint32_t>(zq::crunch::GetLE(m_header.data() + sizeof(zq::crunch::kMagic) + 8, 4));
    }
    return Inflate(p, size);
}

int CZqCrunchUnpacker::Finish()
{
    if (m_failed)
        return 1;
    if (m_header.size() < zq::crunch::kHeaderSize)
        return Fail("Unzip: not in the compressed form");
    // A stream holding just the header gets through Write and is refused here.
    if (!m_ended)
        return Fail("Unzip: damaged data (the stream is cut short)");
    if (m_produced != m_size || m_producedCrc != m_crc)
        return Fail("Unzip: damaged data");
    return 0;
}
