// Fetching: rowsets into bound columns (column-wise or row-wise), and
// SQLGetData in chunks for long text and binary values.
#include "platform/odbc/Statement.h"

#include "platform/odbc/FbStatus.h"

#include <algorithm>
#include <cstring>

namespace zq::odbc {
namespace {

// A BLOB cell counts as text unless it is flagged binary, so a text BLOB takes the same path as
// CHAR and VARCHAR.
bool isTextCell(const Cell& c) { return c.type == SQL_TEXT || c.type == SQL_VARYING || (c.type == SQL_BLOB && !c.binary); }

// The character form of a value: text cells as they are, others formatted.
std::string_view textOf(const Cell& c, std::string& scratch)
{
    // The result views either the cell's bytes or scratch, so the caller must keep both unchanged
    // while it uses the text.
    if (isTextCell(c))
        return c.bytes;
    // The same scratch string is reused for one column after another, and appendText adds to what
    // is there, so the old value has to go first.
    scratch.clear();
    appendText(c, scratch);
    return scratch;
}

} // namespace


// Turns the current row's value in column col into a Cell. A BLOB column holds just an id in the
// row, so its content is read into blobScratch, which callers keep until they are done with the
// cell. NULL is not tested here: callers look at sqlind first.
void Statement::loadRowValue(int col, Cell& cell, std::string& blobScratch)
{
    const XSQLVAR& v = m_out.var(col);
    // The lowest bit of sqltype says only that the column may be NULL: 520 and 521 both mean
    // SQL_BLOB.
    if ((v.sqltype & ~1) == SQL_BLOB) {
        ISC_QUAD id;
        std::memcpy(&id, v.sqldata, sizeof id);
        readWholeBlob(*m_conn, id, blobScratch);
        // Subtype 1 is a text BLOB. Other subtypes are marked binary, which keeps isTextCell from
        // passing their bytes on as characters.
        cell = bytesCell(blobScratch, v.sqlsubtype != 1);
        return;
    }
    cell = cellOf(v);
}

// Writes one column of the row in m_out to its place in the application's rowset. The result tells
// only whether text or binary data was cut; NULL and fixed-size values return false.
bool Statement::putBound(int col, const ColumnBinding& b, SQLULEN row)
{
    const ColumnDesc& desc = m_columnDesc[static_cast<size_t>(col)];
    const SQLSMALLINT cType = b.cType == SQL_C_DEFAULT ? defaultCType(desc.sqlType()) : b.cType;
    const bool variable = isVariableCType(cType);
    // The offset is read through the pointer at each call, so the application can move its buffers
    // between fetches without binding again. It applies to data and indicator alike.
    const SQLULEN offset = m_bindOffsetPtr ? *m_bindOffsetPtr : 0;
    SQLULEN stride, indStride;
    // Column-wise, data and indicators are separate arrays: with a 20-byte text buffer, row 3
    // starts at byte 60 and its indicator at 3 * sizeof(SQLLEN). Row-wise, both step by the size
    // of the application's row structure: with 40 bytes, row 3 lies 120 bytes on for both.
    if (m_rowBindType == SQL_BIND_BY_COLUMN) {
        stride = variable ? static_cast<SQLULEN>(b.bufferLength) : static_cast<SQLULEN>(fixedCTypeSize(cType));
        indStride = sizeof(SQLLEN);
    } else {
        stride = indStride = m_rowBindType;
    }
    char* dest = b.data ? static_cast<char*>(b.data) + offset + row * stride : nullptr;
    // The indicator address is worked out in bytes, because offset and stride are byte counts and
    // not multiples of SQLLEN.
    SQLLEN* ind = b.lengthOrInd
                      ? reinterpret_cast<SQLLEN*>(reinterpret_cast<char*>(b.lengthOrInd) + offset + row * indStride)
                      : nullptr;
    const XSQLVAR& v = m_out.var(col);
    // NULL can be reported only through the indicator, so a missing one is an error. The data
    // buffer stays untouched.
    if (*v.sqlind < 0) {
        if (!ind)
            throw OdbcError("22002", "Indicator variable required but not supplied: column " + std::to_string(col + 1));
        *ind = SQL_NULL_DATA;
        return false;
    }
    Cell cell;
    loadRowValue(col, cell, m_blobScratch);
    if (!variable) {
        if (!dest)
            return false;
        const SQLLEN n = putFixed(cType, cell, dest);
        if (ind)
            *ind = n;
        return false;
    }
    const SQLLEN bufLen = b.bufferLength;
    if (cType == SQL_C_BINARY) {
        const std::string_view bytes = binaryOf(cell);
        // A negative length is raised to 0 before the cast, which would otherwise turn it into a
        // huge size.
        const size_t n = std::min(bytes.size(), static_cast<size_t>(std::max<SQLLEN>(bufLen, 0)));
        if (dest && n)
            std::memcpy(dest, bytes.data(), n);
        // The indicator gets the full length even when less was copied: 100 bytes into a buffer of
        // 40 report 100 and return true.
        if (ind)
            *ind = static_cast<SQLLEN>(bytes.size());
        return n < bytes.size();
    }
    const std::string_view text = textOf(cell, m_scratch);
    if (cType == SQL_C_WCHAR) {
        const std::u16string wide = bytesToWide(text, m_conn->codec());
        // One unit is kept for the terminator: with 2-byte units, 10 or 11 bytes give room for 4.
        // A buffer too small for the terminator alone gets nothing written.
        const size_t room = bufLen >= static_cast<SQLLEN>(sizeof(SQLWCHAR))
                                ? static_cast<size_t>(bufLen) / sizeof(SQLWCHAR) - 1
                                : 0;
        const size_t n = std::min(wide.size(), room);
        if (dest && bufLen >= static_cast<SQLLEN>(sizeof(SQLWCHAR))) {
            std::memcpy(dest, wide.data(), n * sizeof(SQLWCHAR));
            std::memset(dest + n * sizeof(SQLWCHAR), 0, sizeof(SQLWCHAR));
        }
        // ODBC wants this length in bytes, not units, and without the terminator.
        if (ind)
            *ind = static_cast<SQLLEN>(wide.size() * sizeof(SQLWCHAR));
        return n < wide.size();
    }
    // The last byte is kept for the terminator, so a buffer of 10 takes 9 bytes of text.
    const size_t n = bufLen > 0 ? std::min(text.size(), static_cast<size_t>(bufLen - 1)) : 0;
    if (dest && bufLen > 0) {
        std::memcpy(dest, text.data(), n);
        dest[n] = 0;
    }
    if (ind)
        *ind = static_cast<SQLLEN>(text.size());
    return n < text.size();
}

// Reads up to rows rows from one of three sources (a single row already in m_out, an in-memory
// table or the server cursor) and passes each through putBound. Here got is both the count and the
// rowset index of the row being filled.
SQLRETURN Statement::fetch(SQLULEN rows, SQLULEN* rowsFetched, SQLUSMALLINT* rowStatus)
{
    m_conn->requireUsable();
    if (!m_cursorOpen)
        throw OdbcError("24000", "Invalid cursor state: no result set");
    if (rows == 0)
        rows = 1;
    // The state of SQLGetData belongs to the old row and is dropped before m_out changes. Since
    // m_haveRow is set again only at the end, getData refuses to work after a fetch that threw.
    m_haveRow = false;
    resetGetData();
    SQLULEN got = 0;
    bool truncated = false;
    if (rowsFetched)
        *rowsFetched = 0;
    {
        Running running(*this);
        ISC_STATUS_ARRAY st;
        while (got < rows && !m_eof) {
            // m_rowsRead runs on across calls, so the limit holds for the whole result and not for
            // one rowset. Zero means no limit.
            if (m_maxRows && m_rowsRead >= m_maxRows) {
                m_eof = true;
                break;
            }
            // Nothing is loaded because the row is in m_out already. Clearing the flag makes sure
            // it is delivered once.
            if (m_singletonRow) {
                m_singletonRow = false;
            } else if (m_table) {
                if (m_tableRow >= m_table->rows().size()) {
                    m_eof = true;
                    break;
                }
                m_table->load(m_tableRow++, m_out);
            } else if (m_serverCursorOpen) {
                const ISC_STATUS rc = isc_dsql_fetch(st, &m_handle, SQLDA_VERSION1, m_out.get());
                // isc_dsql_fetch returns 100 at the end of the cursor, which is not an error.
                if (rc == 100) {
                    m_eof = true;
                    break;
                }
                // The counts are written before check, whose exception skips the code at the end.
                // If the fourth row fails, rowStatus[3] is SQL_ROW_ERROR and rowsFetched is 3.
                if (rc != 0) {
                    if (rowStatus)
                        rowStatus[got] = SQL_ROW_ERROR;
                    if (rowsFetched)
                        *rowsFetched = got;
                    m_conn->check(st);
                }
            } else {
                m_eof = true;
                break;
            }
            ++m_rowsRead;
            bool rowTruncated = false;
            // An application may have bound more columns than this result has; the extra bindings
            // are passed over.
            const size_t bound = std::min(m_columns.size(), m_columnDesc.size());
            // The |= operator does not short-circuit, so the columns after a truncated one are
            // still written.
            for (size_t c = 0; c < bound; ++c)
                if (m_columns[c].cType != 0 || m_columns[c].data || m_columns[c].lengthOrInd)
                    rowTruncated |= putBound(static_cast<int>(c), m_columns[c], got);
            if (rowStatus)
                rowStatus[got] = rowTruncated ? SQL_ROW_SUCCESS_WITH_INFO : SQL_ROW_SUCCESS;
            truncated |= rowTruncated;
            ++got;
        }
    }
    // The end can be met in a call that also delivers rows: with 10 asked for and 7 left, got is 7
    // and the cursor is closed right here.
    if (m_eof)
        closeServerCursor(); // in auto-commit mode this ends the transaction
    // In that example entries 7 to 9 are marked as holding no row.
    if (rowStatus)
        for (SQLULEN i = got; i < rows; ++i)
            rowStatus[i] = SQL_ROW_NOROW;
    if (rowsFetched)
        *rowsFetched = got;
    if (got == 0)
        return SQL_NO_DATA;
    m_haveRow = true;
    // One diagnostic record stands for the whole rowset; rowStatus shows which rows were cut.
    if (truncated) {
        diag.add("01004", "String data, right truncated");
        return SQL_SUCCESS_WITH_INFO;
    }
    return SQL_SUCCESS;
}

void Statement::resetGetData()
{
    // No column has index -1, so the next getData call is bound to start its column afresh.
    m_gdColumn = -1;
    m_gdOffset = 0;
    m_gdDone = false;
    m_gdValue.clear();
    m_gdWide.clear();
    m_gdIsWide = false;
    m_gdBlob.reset();
}

// Prepares a column for reading in chunks. The value ends up in one of three places: a BLOB
// reader, wide text or plain bytes. getDataAvailable and getDataCopy look for it in that order.
void Statement::startGetData(int col, SQLSMALLINT cType)
{
    resetGetData();
    m_gdColumn = col;
    const XSQLVAR& v = m_out.var(col);
    // NULL and fixed-size values are handed out whole by getData itself and need no stored value.
    if (!isVariableCType(cType) || *v.sqlind < 0)
        return;
    Running running(*this);
    const ColumnDesc& desc = m_columnDesc[static_cast<size_t>(col)];
    // A BLOB read as its own bytes is streamed: a value of any size passes
    // through a buffer of one segment.
    const bool streamed = desc.isBlob() && (cType == SQL_C_BINARY || (cType == SQL_C_CHAR && desc.isTextBlob()));
    if (streamed) {
        ISC_QUAD id;
        std::memcpy(&id, v.sqldata, sizeof id);
        m_gdBlob = std::make_unique<BlobReader>(*m_conn, id);
        return;
    }
    // What is not streamed is converted in full before the first chunk. This includes a text BLOB
    // asked for as wide characters.
    std::string blob;
    Cell cell;
    loadRowValue(col, cell, blob);
    if (cType == SQL_C_BINARY) {
        m_gdValue.assign(binaryOf(cell));
    } else {
        std::string scratch;
        m_gdValue.assign(textOf(cell, scratch));
        if (cType == SQL_C_WCHAR) {
            // From here on m_gdOffset counts UTF-16 units, and the narrow copy is no longer
            // needed.
            m_gdWide = bytesToWide(m_gdValue, m_conn->codec());
            m_gdIsWide = true;
            m_gdValue.clear();
        }
    }
}

// Units (bytes, or UTF-16 units for wide text) not yet handed out.
size_t Statement::getDataAvailable() const
{
    // The reader keeps its own position, so m_gdOffset plays no part for a streamed BLOB.
    if (m_gdBlob)
        return static_cast<size_t>(m_gdBlob->remaining());
    return (m_gdIsWide ? m_gdWide.size() : m_gdValue.size()) - m_gdOffset;
}

// Copies the next n units and moves the position on. The caller must keep n within
// getDataAvailable, as no limit is checked here.
void Statement::getDataCopy(char* dest, size_t n)
{
    if (m_gdBlob) {
        Running running(*this);
        // A short read is an error because the caller works out the reported length from what the
        // reader said was left.
        if (m_gdBlob->read(dest, n) != n)
            throw OdbcError("HY000", "The BLOB ended before its reported length");
        return;
    }
    if (m_gdIsWide)
        std::memcpy(dest, m_gdWide.data() + m_gdOffset, n * sizeof(SQLWCHAR));
    else
        std::memcpy(dest, m_gdValue.data() + m_gdOffset, n);
    m_gdOffset += n;
}

// Hands out a value over repeated calls. Ten characters of narrow text read with a 5-byte buffer
// come as 4, 4 and 2, with reported lengths 10, 6 and 2. The first two calls return
// SQL_SUCCESS_WITH_INFO, the third SQL_SUCCESS, and a fourth SQL_NO_DATA.
SQLRETURN Statement::getData(SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER data, SQLLEN bufferLength,
                             SQLLEN* lengthOrInd)
{
    m_conn->requireUsable();
    if (!m_cursorOpen || !m_haveRow)
        throw OdbcError("24000", "Invalid cursor state: no current row");
    if (m_rowArraySize > 1)
        throw OdbcError("HYC00", "SQLGetData is not supported with rowsets of more than one row");
    if (column < 1 || column > m_columnDesc.size())
        throw OdbcError("07009", "Invalid descriptor index");
    if (bufferLength < 0)
        throw OdbcError("HY090", "Invalid string or buffer length");
    const int col = column - 1;
    const ColumnDesc& desc = m_columnDesc[static_cast<size_t>(col)];
    if (cType == SQL_C_DEFAULT)
        cType = defaultCType(desc.sqlType());
    if (col != m_gdColumn)
        startGetData(col, cType); // coming back to a column reads it again
    // This test has to follow startGetData, which clears the flag when the column changes.
    if (m_gdDone)
        return SQL_NO_DATA;
    const XSQLVAR& v = m_out.var(col);
    if (*v.sqlind < 0) {
        if (!lengthOrInd)
            throw OdbcError("22002", "Indicator variable required but not supplied");
        *lengthOrInd = SQL_NULL_DATA;
        // NULL is delivered once too; asking again gives SQL_NO_DATA.
        m_gdDone = true;
        return SQL_SUCCESS;
    }
    if (!isVariableCType(cType)) {
        Cell cell;
        std::string blob;
        loadRowValue(col, cell, blob);
        const SQLLEN n = putFixed(cType, cell, data);
        if (lengthOrInd)
            *lengthOrInd = n;
        m_gdDone = true;
        return SQL_SUCCESS;
    }
    // Taken before copying, which lowers it: ODBC expects the length that was left at the start of
    // the call.
    const size_t avail = getDataAvailable();
    size_t n = 0;
    SQLLEN reported = static_cast<SQLLEN>(avail);
    auto* dest = static_cast<char*>(data);
    if (cType == SQL_C_BINARY) {
        n = std::min(avail, static_cast<size_t>(bufferLength));
        if (dest && n)
            getDataCopy(dest, n);
    } else if (cType == SQL_C_WCHAR) {
        const size_t room = bufferLength >= static_cast<SQLLEN>(sizeof(SQLWCHAR))
                                ? static_cast<size_t>(bufferLength) / sizeof(SQLWCHAR) - 1
                                : 0;
        n = std::min(avail, room);
        if (dest && bufferLength >= static_cast<SQLLEN>(sizeof(SQLWCHAR))) {
            getDataCopy(dest, n);
            std::memset(dest + n * sizeof(SQLWCHAR), 0, sizeof(SQLWCHAR));
        }
        reported = static_cast<SQLLEN>(avail * sizeof(SQLWCHAR));
    } else {
        n = bufferLength > 0 ? std::min(avail, static_cast<size_t>(bufferLength - 1)) : 0;
        if (dest && bufferLength > 0) {
            getDataCopy(dest, n);
            dest[n] = 0;
        }
    }
    if (lengthOrInd)
        *lengthOrInd = reported;
    // With n at 0 a non-empty value is not marked done and its position has not moved, so the next
    // call with a buffer still gets it all.
    if (!dest)
        n = 0; // only the length was asked for
    if (n < avail) {
        diag.add("01004", "String data, right truncated");
        return SQL_SUCCESS_WITH_INFO;
    }
    // An empty value comes here on its first call: it succeeds with length 0, and only the next
    // call returns SQL_NO_DATA.
    m_gdDone = true;
    m_gdBlob.reset();
    return SQL_SUCCESS;
}

} // namespace zq::odbc
