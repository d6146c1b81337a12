// Input parameters: their checks, their conversion into the input XSQLDA,
// and values sent at execution (SQLParamData / SQLPutData), which go into
// BLOBs piece by piece.
#include "platform/odbc/Statement.h"

#include "platform/odbc/FbStatus.h"
#include "platform/odbc/ParamConvert.h"

#include <algorithm>
#include <cstring>

namespace zq::odbc {
namespace {

// The longest text Firebird takes inline; longer values need a BLOB column.
constexpr size_t kMaxInlineText = 32767;

// Indexes count from 0 in the code but from 1 in messages, as in ODBC.
std::string paramName(size_t i) { return "parameter " + std::to_string(i + 1); }

SQLSMALLINT cTypeOf(const ParamBinding& b)
{
    return b.cType == SQL_C_DEFAULT ? defaultCType(b.sqlType) : b.cType;
}

// The length/indicator of a bound parameter as ODBC reads it.
SQLLEN lengthOf(const ParamBinding& b, SQLSMALLINT cType)
{
    if (b.lengthOrInd)
        return *b.lengthOrInd;
    // Without an indicator, binary data fills its whole buffer and text ends at its terminator.
    // Fixed-size types also get SQL_NTS, which is harmless, as it matches neither the NULL nor the
    // at-execution markers.
    return cType == SQL_C_BINARY ? b.bufferLength : SQL_NTS;
}

[[noreturn]] void tooLong(size_t i, size_t size)
{
    throw OdbcError("22001", "String data, right truncated: " + paramName(i) + " has " + std::to_string(size)
                                 + " bytes");
}

} // namespace

// Checks the bindings against the statement's parameters and lists in m_dataAtExec, in ascending
// order, those whose values come later. paramData asks for them in that order.
void Statement::checkParameters()
{
    m_dataAtExec.clear();
    const size_t n = static_cast<size_t>(m_in.count());
    for (size_t i = 0; i < n; ++i) {
        // Only the parameters the statement has are looked at, so bindings beyond them do no harm.
        if (i >= m_params.size() || !m_params[i].bound)
            throw OdbcError("07002", "COUNT field incorrect: " + paramName(i) + " is not bound");
        const ParamBinding& b = m_params[i];
        const SQLSMALLINT cType = cTypeOf(b);
        const SQLLEN len = lengthOf(b, cType);
        // Fixed-size C types only look at NULL and at-execution markers.
        const LengthKind kind = isVariableCType(cType) ? classifyParamLength(len)
                                : len == SQL_NULL_DATA ? LengthKind::NullData
                                : (len == SQL_DATA_AT_EXEC || len <= SQL_LEN_DATA_AT_EXEC_OFFSET)
                                    ? LengthKind::DataAtExec
                                    : LengthKind::Length;
        // Binary data may contain zero bytes, so a terminator cannot mark its end.
        if (kind == LengthKind::NullTerminated && cType == SQL_C_BINARY)
            throw OdbcError("HY090", "Invalid string or buffer length: binary " + paramName(i) + " with SQL_NTS");
        // The pointer check below is skipped because here b.data is just the token that paramData
        // gives back, and it may be null.
        if (kind == LengthKind::DataAtExec) {
            m_dataAtExec.push_back(i);
            continue;
        }
        if (kind != LengthKind::NullData && !b.data)
            throw OdbcError("HY009", "Invalid use of null pointer: " + paramName(i));
    }
}

// Makes input entry i carry these bytes. For a BLOB parameter they are written to a new BLOB and
// the entry holds its id; otherwise the entry points straight at them, so they must stay in place
// until the statement has run.
void Statement::setInputBytes(int i, std::string_view bytes, short described)
{
    const auto ui = static_cast<size_t>(i);
    XSQLVAR& v = m_in.var(i);
    if (described == SQL_BLOB) {
        BlobWriter writer(*m_conn);
        writer.write(bytes.data(), bytes.size());
        m_paramBlobs[ui] = writer.close();
        v.sqldata = reinterpret_cast<char*>(&m_paramBlobs[ui]);
        return;
    }
    // Must come before the cast below: sqllen is a short, and 32767 is the most it can hold.
    if (bytes.size() > kMaxInlineText)
        tooLong(ui, bytes.size());
    // The value goes as text even if the parameter is described as a number or a date; the server
    // converts it.
    v.sqltype = SQL_TEXT | 1;
    v.sqllen = static_cast<short>(bytes.size());
    v.sqlscale = 0;
    // For text, sqlsubtype names the character set, so the described one is kept. The subtype of
    // another type would be misread as a character set.
    if (described != SQL_TEXT && described != SQL_VARYING)
        v.sqlsubtype = 0;
    v.sqldata = const_cast<char*>(bytes.data());
}

// Fills the input XSQLDA for one execution. Each parameter becomes NULL, the id of a BLOB, a run
// of bytes or a converted value. It relies on checkParameters having passed, as it indexes
// m_params without a test.
void Statement::buildInput()
{
    const int n = m_in.count();
    // Kept between executions so that a loop of executes reuses the buffers.
    m_paramScratch.resize(static_cast<size_t>(n));
    // Sized once before the loop: entries store addresses of these elements, and growing the
    // vector later would leave them dangling.
    m_paramBlobs.assign(static_cast<size_t>(n), ISC_QUAD{});
    const bool atExec = !m_putValues.empty();
    for (int i = 0; i < n; ++i) {
        const auto ui = static_cast<size_t>(i);
        XSQLVAR& v = m_in.var(i);
        const short described = static_cast<short>(m_paramTypes[ui] & ~1);
        const ParamBinding& b = m_params[ui];
        std::string& buf = m_paramScratch[ui];
        const SQLSMALLINT cType = cTypeOf(b);
        // Start from the described type; only the value's form changes below.
        v.sqltype = static_cast<short>(described | 1);
        // An earlier execution may have turned this entry into text of another length, so the
        // described values are put back.
        v.sqllen = m_paramLengths[ui];
        v.sqlscale = m_paramDesc[ui].fbScale;
        v.sqlsubtype = m_paramDesc[ui].fbSubType;
        *v.sqlind = 0;
        PutValue* put = atExec && m_putValues[ui].given ? &m_putValues[ui] : nullptr;
        const bool sentAtExec = atExec && std::find(m_dataAtExec.begin(), m_dataAtExec.end(), ui) != m_dataAtExec.end();
        const SQLLEN len = lengthOf(b, cType);
        // For a value sent at execution, only the pieces decide about NULL; its length field holds
        // a marker and is not consulted.
        if ((put && put->null) || (!sentAtExec && len == SQL_NULL_DATA)) {
            // Even for NULL, sqldata points to zeroed storage large enough for the described type.
            buf.assign(SqlDa::storageSize(v) + 8, '\0');
            v.sqldata = buf.data();
            *v.sqlind = -1;
            continue;
        }
        if (sentAtExec) {
            // putPiece has written the content and finishCurrentPut has closed the BLOB, so only
            // the id is left to pass on.
            if (put && put->blobId) {
                m_paramBlobs[ui] = *put->blobId;
                v.sqldata = reinterpret_cast<char*>(&m_paramBlobs[ui]);
                continue;
            }
            if (isVariableCType(cType)) {
                // Already in the connection's bytes (wide pieces converted as
                // they came); no piece at all is an empty value.
                setInputBytes(i, put ? std::string_view(put->bytes) : std::string_view(), described);
                continue;
            }
            // A fixed-size type has no empty value, so unlike text it cannot do without a piece.
            if (!put)
                throw OdbcError("HY009", "Invalid use of null pointer: no value was sent for " + paramName(ui));
        }
        // Only a fixed-size value sent at execution still has put set here; its bytes are the raw
        // C value that putPiece stored.
        const void* data = put ? static_cast<const void*>(put->bytes.data()) : b.data;
        const ParamValue value = convertParameter(cType, data, len, described, m_conn->codec(), buf);
        if (value.isBytes) {
            setInputBytes(i, value.bytes, described);
            continue;
        }
        v.sqltype = value.sqltype;
        v.sqllen = value.sqllen;
        v.sqlscale = value.sqlscale;
        v.sqlsubtype = 0;
        // The converted value lies in m_paramScratch, which outlives this call, so the pointer is
        // good when the statement runs.
        v.sqldata = buf.data();
    }
}

// ---- values at execution ----------------------------------------------------

void Statement::finishCurrentPut()
{
    // Nothing is open at the first paramData call of a sequence.
    if (m_currentPut < 0)
        return;
    PutValue& put = m_putValues[static_cast<size_t>(m_currentPut)];
    m_currentPut = -1;
    // The converter is finished before the BLOB is closed, so if it throws, no id is recorded.
    if (put.wide)
        put.wide->finish();
    if (put.blob) {
        put.blobId = put.blob->close();
        put.blob.reset();
    }
}

// Ends a sequence without executing; outside one it does nothing.
void Statement::cancelDataAtExec()
{
    if (!m_needData)
        return;
    m_needData = false;
    m_currentPut = -1;
    m_putValues.clear(); // an unfinished BLOB is cancelled with its writer
    m_conn->autoRollbackPoint();
}

// Closes the value just sent, then asks for the next or runs the statement. With two such
// parameters, the first two calls return SQL_NEED_DATA and the third executes.
SQLRETURN Statement::paramData(SQLPOINTER* token)
{
    m_conn->requireUsable();
    if (!m_needData)
        throw OdbcError("HY010", "Function sequence error: no parameter value is awaited");
    try {
        finishCurrentPut();
        if (m_dataAtExecNext < m_dataAtExec.size()) {
            const size_t i = m_dataAtExec[m_dataAtExecNext++];
            m_currentPut = static_cast<int>(i);
            // The application recognises the parameter by the data pointer it bound, which here
            // need not point to data.
            if (token)
                *token = m_params[i].data;
            return SQL_NEED_DATA;
        }
        m_needData = false;
        const SQLRETURN rc = run();
        // Cleared only after run, because the input entries may point into these values.
        m_putValues.clear();
        return rc;
    } catch (...) {
        // The flag may already be down when run throws, and cancelDataAtExec would then return
        // without cleaning up.
        m_needData = true;
        cancelDataAtExec();
        throw;
    }
}

void Statement::putData(SQLPOINTER data, SQLLEN length)
{
    m_conn->requireUsable();
    // The index is still negative between the execute call that asked for data and the first
    // SQLParamData.
    if (!m_needData || m_currentPut < 0)
        throw OdbcError("HY010", "Function sequence error: SQLPutData needs SQLParamData first");
    // A refused piece leaves the sequence where it was (as the driver
    // manager does): the application sends another piece or cancels.
    putPiece(data, length);
}

// Adds one piece to the current parameter. Text and binary pieces add up, in memory or in a BLOB;
// a fixed-size value must come in one piece, and NULL must be the only piece.
void Statement::putPiece(SQLPOINTER data, SQLLEN length)
{
    const auto i = static_cast<size_t>(m_currentPut);
    PutValue& put = m_putValues[i];
    const ParamBinding& b = m_params[i];
    const SQLSMALLINT cType = cTypeOf(b);
    const short described = static_cast<short>(m_paramTypes[i] & ~1);
    if (length == SQL_NULL_DATA) {
        if (put.given)
            throw OdbcError("HY020", "Attempt to concatenate a null value: " + paramName(i));
        put.null = put.given = true;
        return;
    }
    if (put.null)
        throw OdbcError("HY020", "Attempt to concatenate a null value: " + paramName(i));
    if (!isVariableCType(cType)) {
        // The size comes from the C type; the length passed in is ignored for fixed-size values.
        const SQLLEN size = fixedCTypeSize(cType);
        if (size == 0)
            throw OdbcError("HY003", "Program type out of range: " + paramName(i));
        if (put.given)
            throw OdbcError("HY019", "Non-character and non-binary data sent in pieces: " + paramName(i));
        if (!data)
            throw OdbcError("HY009", "Invalid use of null pointer");
        // The raw value is copied, as the application may reuse its buffer; buildInput converts it
        // later.
        put.bytes.assign(static_cast<const char*>(data), static_cast<size_t>(size));
        put.given = true;
        return;
    }
    if (length == SQL_NTS) {
        if (cType == SQL_C_BINARY || !data)
            throw OdbcError("HY090", "Invalid string or buffer length");
        if (cType == SQL_C_WCHAR) {
            const auto* w = static_cast<const SQLWCHAR*>(data);
            size_t units = 0;
            while (w[units])
                ++units;
            // Back to bytes, the unit used below: 5 two-byte units make 10.
            length = static_cast<SQLLEN>(units * sizeof(SQLWCHAR));
        } else {
            length = static_cast<SQLLEN>(std::strlen(static_cast<const char*>(data)));
        }
    } else if (length < 0) {
        throw OdbcError("HY090", "Invalid string or buffer length: " + std::to_string(length));
    }
    // A null pointer with length 0 is accepted as an empty piece.
    if (!data && length > 0)
        throw OdbcError("HY009", "Invalid use of null pointer");
    const char* bytes = static_cast<const char*>(data);
    auto size = static_cast<size_t>(length);
    std::string converted;
    if (cType == SQL_C_WCHAR) {
        // One converter serves the whole value, since a piece may end in the middle of a
        // character.
        if (!put.wide)
            put.wide.emplace(m_conn->codec());
        put.wide->append(bytes, size, converted);
        bytes = converted.data();
        size = converted.size();
    }
    // Set for an empty piece too, so a NULL after it is refused.
    put.given = true;
    if (described == SQL_BLOB) {
        Running running(*this);
        // Opened at the first piece and kept for the next ones, so a long value is never gathered
        // in memory.
        if (!put.blob)
            put.blob = std::make_unique<BlobWriter>(*m_conn);
        put.blob->write(bytes, size);
        return;
    }
    // The limit applies to the sum and is checked before appending: 32000 bytes held plus 1000 new
    // ones are refused, and the 32000 stay as they were.
    if (put.bytes.size() + size > kMaxInlineText)
        tooLong(i, put.bytes.size() + size);
    put.bytes.append(bytes, size);
}

} // namespace zq::odbc
