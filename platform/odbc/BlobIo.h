// BLOBs of a connection's current transaction, read and written in pieces:
// a value of any size passes through the driver without being held whole.
#pragma once

#include "platform/odbc/FbApi.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zq::odbc {

class Connection;

// A new BLOB written segment by segment; closed by close(), cancelled (its
// contents dropped) when it goes away unclosed.
class BlobWriter {
public:
    explicit BlobWriter(Connection& conn);
    ~BlobWriter();
    BlobWriter(const BlobWriter&) = delete;
    BlobWriter& operator=(const BlobWriter&) = delete;

    void write(const char* data, std::size_t size);
    // Ends the BLOB and answers its ID.
    ISC_QUAD close();

private:
    Connection& m_conn;
    isc_blob_handle m_handle = 0;
    ISC_QUAD m_id{};
};

// An existing BLOB read in pieces of any size.
class BlobReader {
public:
    BlobReader(Connection& conn, const ISC_QUAD& id);
    ~BlobReader();
    BlobReader(const BlobReader&) = delete;
    BlobReader& operator=(const BlobReader&) = delete;

    // Bytes of the whole BLOB, from the server's BLOB information.
    std::uint64_t totalLength() const { return m_total; }
    // Bytes not yet handed out.
    std::uint64_t remaining() const { return m_total - m_consumed; }
    // Copies up to `size` bytes; answers how many (0 at the end).
    std::size_t read(char* dest, std::size_t size);

private:
    bool refill();

    Connection& m_conn;
    isc_blob_handle m_handle = 0;
    std::uint64_t m_total = 0;
    std::uint64_t m_consumed = 0;
    std::string m_window;
    std::size_t m_windowPos = 0;
    bool m_eof = false;
};

// The whole BLOB into `out`.
void readWholeBlob(Connection& conn, const ISC_QUAD& id, std::string& out);

} // namespace zq::odbc
