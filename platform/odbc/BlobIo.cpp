// BLOB reading and writing in segments (see BlobIo.h).
#include "platform/odbc/BlobIo.h"

#include "platform/odbc/Connection.h"
#include "platform/odbc/FbStatus.h"

#include <algorithm>
#include <cstring>

namespace zq::odbc {
namespace {

// Firebird segments hold at most 65535 bytes; 32 kB keeps them aligned with
// the remote protocol's packets.
constexpr std::size_t kSegment = 32768;

} // namespace

// Starts the BLOB in the connection's current transaction. Firebird fills m_id here, but callers
// get it only from close().
BlobWriter::BlobWriter(Connection& conn) : m_conn(conn)
{
    ISC_STATUS_ARRAY st;
    isc_create_blob2(st, conn.db(), conn.transaction(), &m_handle, &m_id, 0, nullptr);
    conn.check(st, "create blob");
}

BlobWriter::~BlobWriter()
{
    // A non-zero handle means close() never ran. The status is ignored, since a destructor has no
    // good way to report it.
    if (m_handle) {
        ISC_STATUS_ARRAY st;
        isc_cancel_blob(st, &m_handle);
    }
}

void BlobWriter::write(const char* data, std::size_t size)
{
    // 70000 bytes go out as segments of 32768, 32768 and 4464 bytes; a size of 0 writes none. No
    // piece exceeds kSegment, so the cast to unsigned short loses nothing.
    for (std::size_t off = 0; off < size; off += kSegment) {
        const auto n = static_cast<unsigned short>(std::min(kSegment, size - off));
        ISC_STATUS_ARRAY st;
        isc_put_segment(st, &m_handle, n, data + off);
        m_conn.check(st, "write blob");
    }
}

ISC_QUAD BlobWriter::close()
{
    ISC_STATUS_ARRAY st;
    isc_close_blob(st, &m_handle);
    if (failed(st)) {
        // A second status array keeps the close error in st intact for check(). The handle is
        // zeroed before that call, so the destructor doesn't cancel again.
        ISC_STATUS_ARRAY st2;
        isc_cancel_blob(st2, &m_handle);
        m_handle = 0;
        m_conn.check(st, "close blob");
    }
    m_handle = 0;
    return m_id;
}

BlobReader::BlobReader(Connection& conn, const ISC_QUAD& id) : m_conn(conn)
{
    ISC_STATUS_ARRAY st;
    // The API takes a pointer to a non-const ID, hence the copy.
    ISC_QUAD blobId = id;
    isc_open_blob2(st, conn.db(), conn.transaction(), &m_handle, &blobId, 0, nullptr);
    conn.check(st, "open blob");
    const char items[] = {isc_info_blob_total_length};
    char buf[32] = {0};
    isc_blob_info(st, &m_handle, sizeof items, items, sizeof buf, buf);
    if (!failed(st) && buf[0] == isc_info_blob_total_length) {
        // The reply is an item byte, a two-byte length and then the value, which therefore starts
        // at buf + 3.
        const short len = static_cast<short>(isc_vax_integer(buf + 1, 2));
        m_total = static_cast<std::uint64_t>(isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(buf + 3), len));
    } else {
        ISC_STATUS_ARRAY st2;
        // The destructor doesn't run for a constructor that throws, so the handle is closed here,
        // with st kept for check().
        isc_close_blob(st2, &m_handle);
        m_handle = 0;
        conn.check(st, "blob length");
    }
}

BlobReader::~BlobReader()
{
    if (m_handle) {
        ISC_STATUS_ARRAY st;
        isc_close_blob(st, &m_handle);
    }
}

// Replaces the window, so read() calls it only once the old one is used up. Answers false when the
// BLOB has no more bytes.
bool BlobReader::refill()
{
    m_window.resize(kSegment);
    m_windowPos = 0;
    std::size_t filled = 0;
    // A segment may come in parts (isc_segment): gather up to one window.
    while (filled < m_window.size() && !m_eof) {
        unsigned short got = 0;
        ISC_STATUS_ARRAY st;
        const auto room = static_cast<unsigned short>(std::min<std::size_t>(m_window.size() - filled, 65535));
        const ISC_STATUS rc = isc_get_segment(st, &m_handle, &got, room, m_window.data() + filled);
        if (rc == isc_segstr_eof) {
            m_eof = true;
            break;
        }
        // isc_segment only says that the segment was longer than the room given; the next call
        // continues it.
        if (rc != 0 && rc != isc_segment)
            m_conn.check(st, "read blob");
        filled += got;
    }
    // Cut to the bytes received, so that m_windowPos == m_window.size() means "used up" in read().
    m_window.resize(filled);
    return filled > 0;
}

std::size_t BlobReader::read(char* dest, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        if (m_windowPos == m_window.size() && !refill())
            break;
        const std::size_t n = std::min(size - done, m_window.size() - m_windowPos);
        std::memcpy(dest + done, m_window.data() + m_windowPos, n);
        m_windowPos += n;
        done += n;
    }
    m_consumed += done;
    return done;
}

void readWholeBlob(Connection& conn, const ISC_QUAD& id, std::string& out)
{
    BlobReader reader(conn, id);
    out.resize(static_cast<std::size_t>(reader.totalLength()));
    const std::size_t got = reader.read(out.data(), out.size());
    // Cuts off the tail if fewer bytes arrived than the server announced.
    out.resize(got);
}

} // namespace zq::odbc
