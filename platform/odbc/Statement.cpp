// Statement preparation, parameters, execution, cursor state and attributes.
#include "platform/odbc/Statement.h"

#include "platform/odbc/FbStatus.h"

#include <algorithm>
#include <cstring>

namespace zq::odbc {
namespace {

long vax(const char* p, short len) { return isc_vax_integer(p, len); }

bool isQuery(int type) { return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd; }

constexpr size_t kMaxInlineText = 32767;
constexpr size_t kBlobSegment = 32768;

} // namespace


Statement::Statement(Connection* conn) : m_conn(conn) { m_conn->registerStatement(this); }

Statement::~Statement()
{
    try {
        releaseServerStatement();
    } catch (...) {
        // nothing to report to once the handle is gone
    }
    m_conn->unregisterStatement(this);
    tag = HandleTag::Freed;
}

void Statement::releaseServerStatement()
{
    if (m_cursorOpen) {
        try {
            closeCursor(false);
        } catch (...) {
            m_cursorOpen = m_serverCursorOpen = false;
        }
    }
    if (m_handle) {
        ISC_STATUS_ARRAY st;
        if (m_conn->connected() && !m_conn->lost())
            isc_dsql_free_statement(st, &m_handle, DSQL_drop);
        m_handle = 0;
    }
    m_prepared = false;
}

void Statement::cancel()
{
    std::lock_guard lock(m_conn->cancelMutex());
    if (m_running)
        m_conn->cancelRunning();
}

void Statement::allocateHandle()
{
    if (m_handle)
        return;
    ISC_STATUS_ARRAY st;
    isc_dsql_allocate_statement(st, m_conn->db(), &m_handle);
    m_conn->check(st, "allocate statement");
}

int Statement::queryStatementType()
{
    const char items[] = {isc_info_sql_stmt_type, isc_info_end};
    char buf[32] = {0};
    ISC_STATUS_ARRAY st;
    isc_dsql_sql_info(st, &m_handle, sizeof items, items, sizeof buf, buf);
    m_conn->check(st, "statement info");
    if (buf[0] != isc_info_sql_stmt_type)
        return 0;
    const short len = static_cast<short>(vax(buf + 1, 2));
    return static_cast<int>(vax(buf + 3, len));
}

SQLLEN Statement::queryRowCount()
{
    const char items[] = {isc_info_sql_records, isc_info_end};
    char buf[128] = {0};
    ISC_STATUS_ARRAY st;
    isc_dsql_sql_info(st, &m_handle, sizeof items, items, sizeof buf, buf);
    m_conn->check(st, "row count");
    if (buf[0] != isc_info_sql_records)
        return -1;
    long ins = 0, upd = 0, del = 0;
    const char* p = buf + 3;
    const char* end = buf + sizeof buf;
    while (p < end && *p != isc_info_end) {
        const char item = *p++;
        const short len = static_cast<short>(vax(p, 2));
        p += 2;
        const long v = vax(p, len);
        p += len;
        switch (item) {
        case isc_info_req_insert_count:
            ins = v;
            break;
        case isc_info_req_update_count:
            upd = v;
            break;
        case isc_info_req_delete_count:
            del = v;
            break;
        default:
            break;
        }
    }
    switch (m_type) {
    case isc_info_sql_stmt_insert:
        return ins;
    case isc_info_sql_stmt_update:
        return upd;
    case isc_info_sql_stmt_delete:
        return del;
    case isc_info_sql_stmt_ddl:
        return 0;
    default:
        return ins + upd + del;
    }
}

void Statement::describeOutput()
{
    ISC_STATUS_ARRAY st;
    if (m_out.get()->sqld > m_out.get()->sqln) {
        m_out.resize(m_out.get()->sqld);
        isc_dsql_describe(st, &m_handle, 1, m_out.get());
        m_conn->check(st, "describe");
    }
    m_out.allocateBuffers();
    m_columnDesc.clear();
    for (int i = 0; i < m_out.count(); ++i)
        m_columnDesc.push_back(describeVar(m_out.var(i)));
}

void Statement::describeInput()
{
    ISC_STATUS_ARRAY st;
    isc_dsql_describe_bind(st, &m_handle, 1, m_in.get());
    m_conn->check(st, "describe parameters");
    if (m_in.get()->sqld > m_in.get()->sqln) {
        m_in.resize(m_in.get()->sqld);
        isc_dsql_describe_bind(st, &m_handle, 1, m_in.get());
        m_conn->check(st, "describe parameters");
    }
    m_paramDesc.clear();
    m_paramTypes.clear();
    m_paramLengths.clear();
    for (int i = 0; i < m_in.count(); ++i) {
        XSQLVAR& v = m_in.var(i);
        m_paramDesc.push_back(describeVar(v));
        m_paramTypes.push_back(v.sqltype);
        m_paramLengths.push_back(v.sqllen);
    }
    m_in.allocateBuffers();
}

void Statement::prepare(const std::string& sql)
{
    m_conn->requireUsable();
    closeCursor(false);
    allocateHandle();
    m_prepared = false;
    m_columnDesc.clear();
    m_paramDesc.clear();
    m_rowCount = -1;
    m_rowCountPending = false;
    if (sql.find('\0') != std::string::npos)
        throw OdbcError("42000", "Statement text contains a zero byte");
    ISC_STATUS_ARRAY st;
    m_out.get()->sqld = 0;
    try {
        isc_dsql_prepare(st, m_conn->transaction(), &m_handle, 0, sql.c_str(), SQL_DIALECT_V6, m_out.get());
        m_conn->check(st);
        describeOutput();
        m_type = queryStatementType();
        describeInput();
    } catch (...) {
        m_conn->autoRollbackPoint();
        throw;
    }
    m_prepared = true;
}

SQLLEN Statement::rowCount()
{
    if (m_rowCountPending) {
        m_conn->requireUsable();
        m_rowCountPending = false;
        m_rowCount = queryRowCount();
    }
    return m_rowCount;
}

SQLSMALLINT Statement::numParams() const
{
    if (!m_prepared)
        throw OdbcError("HY010", "Function sequence error: no prepared statement");
    return static_cast<SQLSMALLINT>(m_paramDesc.size());
}

const ColumnDesc& Statement::column(SQLUSMALLINT number) const
{
    if (number < 1 || number > m_columnDesc.size())
        throw OdbcError("07009", "Invalid descriptor index");
    return m_columnDesc[number - 1u];
}

const ColumnDesc& Statement::parameter(SQLUSMALLINT number) const
{
    if (number < 1 || number > m_paramDesc.size())
        throw OdbcError("07009", "Invalid descriptor index");
    return m_paramDesc[number - 1u];
}

void Statement::bindParameter(SQLUSMALLINT number, const ParamBinding& b)
{
    if (number < 1)
        throw OdbcError("07009", "Invalid descriptor index");
    if (b.ioType != SQL_PARAM_INPUT)
        throw OdbcError("HYC00", "Only input parameters are supported");
    if (m_params.size() < number)
        m_params.resize(number);
    m_params[number - 1u] = b;
    m_params[number - 1u].bound = true;
}

void Statement::bindColumn(SQLUSMALLINT number, SQLSMALLINT cType, SQLPOINTER data, SQLLEN bufferLength,
                           SQLLEN* lengthOrInd)
{
    if (number < 1)
        throw OdbcError("07009", "Invalid descriptor index");
    if (bufferLength < 0)
        throw OdbcError("HY090", "Invalid string or buffer length");
    if (m_columns.size() < number)
        m_columns.resize(number);
    if (!data && !lengthOrInd) {
        m_columns[number - 1u] = {}; // unbinds the column
        return;
    }
    if (cType != SQL_C_DEFAULT && !isVariableCType(cType) && fixedCTypeSize(cType) == 0)
        throw OdbcError("HY003", "Program type out of range");
    m_columns[number - 1u] = {cType, data, bufferLength, lengthOrInd};
}

ISC_QUAD Statement::writeBlob(const char* data, size_t size)
{
    ISC_STATUS_ARRAY st;
    isc_blob_handle bh = 0;
    ISC_QUAD id{};
    isc_create_blob2(st, m_conn->db(), m_conn->transaction(), &bh, &id, 0, nullptr);
    m_conn->check(st, "create blob");
    for (size_t off = 0; off < size; off += kBlobSegment) {
        const auto n = static_cast<unsigned short>(std::min(kBlobSegment, size - off));
        isc_put_segment(st, &bh, n, data + off);
        if (failed(st)) {
            ISC_STATUS_ARRAY st2;
            isc_cancel_blob(st2, &bh);
            m_conn->check(st, "write blob");
        }
    }
    isc_close_blob(st, &bh);
    m_conn->check(st, "close blob");
    return id;
}

void Statement::buildInput(std::vector<std::string>& scratch, std::vector<ISC_QUAD>& blobs)
{
    const int n = m_in.count();
    // Kept between executions so that a loop of executes reuses the buffers.
    scratch.resize(static_cast<size_t>(n));
    blobs.assign(static_cast<size_t>(n), ISC_QUAD{});
    for (int i = 0; i < n; ++i) {
        const auto ui = static_cast<size_t>(i);
        XSQLVAR& v = m_in.var(i);
        const short described = static_cast<short>(m_paramTypes[ui] & ~1);
        if (ui >= m_params.size() || !m_params[ui].bound)
            throw OdbcError("07002", "COUNT field incorrect: parameter " + std::to_string(i + 1) + " is not bound");
        const ParamBinding& b = m_params[ui];
        std::string& buf = scratch[ui];
        SQLSMALLINT cType = b.cType == SQL_C_DEFAULT ? defaultCType(b.sqlType) : b.cType;
        SQLLEN len;
        if (b.lengthOrInd)
            len = *b.lengthOrInd;
        else
            len = cType == SQL_C_BINARY ? b.bufferLength : SQL_NTS;
        // Start from the described type; only the value's form changes below.
        v.sqltype = static_cast<short>(described | 1);
        v.sqllen = m_paramLengths[ui];
        v.sqlscale = m_paramDesc[ui].fbScale;
        v.sqlsubtype = m_paramDesc[ui].fbSubType;
        if (len == SQL_NULL_DATA || !b.data) {
            if (len != SQL_NULL_DATA)
                throw OdbcError("HY009", "Invalid use of null pointer: parameter " + std::to_string(i + 1));
            buf.assign(SqlDa::storageSize(v) + 8, '\0');
            v.sqldata = buf.data();
            *v.sqlind = -1;
            continue;
        }
        if (len == SQL_DATA_AT_EXEC || len <= SQL_LEN_DATA_AT_EXEC_OFFSET)
            throw OdbcError("HYC00", "Parameters sent at execution time are not supported");
        *v.sqlind = 0;
        const char* bytes = nullptr;
        size_t size = 0;
        switch (cType) {
        case SQL_C_CHAR:
            bytes = static_cast<const char*>(b.data);
            size = len == SQL_NTS ? std::strlen(bytes) : static_cast<size_t>(len);
            break;
        case SQL_C_BINARY:
            if (len < 0)
                throw OdbcError("HY090", "Invalid string or buffer length");
            bytes = static_cast<const char*>(b.data);
            size = static_cast<size_t>(len);
            break;
        case SQL_C_WCHAR: {
            // Each UTF-16 unit becomes one byte; units above 255 cannot pass a
            // byte-oriented connection and become '?'.
            const auto* w = static_cast<const SQLWCHAR*>(b.data);
            size_t units = 0;
            if (len == SQL_NTS)
                while (w[units])
                    ++units;
            else
                units = static_cast<size_t>(len) / sizeof(SQLWCHAR);
            buf.resize(units);
            for (size_t k = 0; k < units; ++k)
                buf[k] = w[k] > 255 ? '?' : static_cast<char>(w[k]);
            bytes = buf.data();
            size = units;
            break;
        }
        default:
            break;
        }
        if (bytes) {
            if (described == SQL_BLOB) {
                blobs[ui] = writeBlob(bytes, size);
                v.sqldata = reinterpret_cast<char*>(&blobs[ui]);
                continue;
            }
            if (size > kMaxInlineText)
                throw OdbcError("22001", "String data, right truncated: parameter " + std::to_string(i + 1) + " has "
                                             + std::to_string(size) + " bytes");
            v.sqltype = SQL_TEXT | 1;
            v.sqllen = static_cast<short>(size);
            v.sqlscale = 0;
            if (described != SQL_TEXT && described != SQL_VARYING)
                v.sqlsubtype = 0;
            v.sqldata = const_cast<char*>(bytes);
            continue;
        }
        // Fixed-size C types travel as the nearest Firebird type; the server
        // converts them to the parameter's type.
        buf.assign(16, '\0');
        v.sqldata = buf.data();
        v.sqlscale = 0;
        v.sqlsubtype = 0;
        auto putInt64 = [&](int64_t x) {
            if (described == SQL_BOOLEAN) {
                v.sqltype = SQL_BOOLEAN | 1;
                v.sqllen = 1;
                buf[0] = x != 0;
                return;
            }
            v.sqltype = SQL_INT64 | 1;
            v.sqllen = 8;
            std::memcpy(buf.data(), &x, 8);
        };
        auto putDouble = [&](double d) {
            v.sqltype = fbtype::kDouble | 1;
            v.sqllen = 8;
            std::memcpy(buf.data(), &d, 8);
        };
        const void* p = b.data;
        switch (cType) {
        case SQL_C_SHORT:
        case SQL_C_SSHORT:
            putInt64(*static_cast<const int16_t*>(p));
            break;
        case SQL_C_USHORT:
            putInt64(*static_cast<const uint16_t*>(p));
            break;
        case SQL_C_LONG:
        case SQL_C_SLONG:
            putInt64(*static_cast<const int32_t*>(p));
            break;
        case SQL_C_ULONG:
            putInt64(*static_cast<const uint32_t*>(p));
            break;
        case SQL_C_SBIGINT:
            putInt64(*static_cast<const int64_t*>(p));
            break;
        case SQL_C_UBIGINT: {
            const uint64_t u = *static_cast<const uint64_t*>(p);
            if (u > static_cast<uint64_t>(INT64_MAX))
                throw OdbcError("22003", "Numeric value out of range");
            putInt64(static_cast<int64_t>(u));
            break;
        }
        case SQL_C_TINYINT:
        case SQL_C_STINYINT:
            putInt64(*static_cast<const int8_t*>(p));
            break;
        case SQL_C_UTINYINT:
        case SQL_C_BIT:
            putInt64(*static_cast<const uint8_t*>(p));
            break;
        case SQL_C_FLOAT:
            putDouble(*static_cast<const float*>(p));
            break;
        case SQL_C_DOUBLE:
            putDouble(*static_cast<const double*>(p));
            break;
        case SQL_C_TIMESTAMP:
        case SQL_C_TYPE_TIMESTAMP: {
            SQL_TIMESTAMP_STRUCT ts;
            std::memcpy(&ts, p, sizeof ts);
            ISC_TIMESTAMP t;
            t.timestamp_date = encodeDate(ts.year, ts.month, ts.day);
            t.timestamp_time = encodeTime(ts.hour, ts.minute, ts.second, ts.fraction / 100000u);
            v.sqltype = fbtype::kTimestamp | 1;
            v.sqllen = 8;
            std::memcpy(buf.data(), &t, sizeof t);
            break;
        }
        case SQL_C_DATE:
        case SQL_C_TYPE_DATE: {
            SQL_DATE_STRUCT d;
            std::memcpy(&d, p, sizeof d);
            const ISC_DATE x = encodeDate(d.year, d.month, d.day);
            v.sqltype = fbtype::kTypeDate | 1;
            v.sqllen = 4;
            std::memcpy(buf.data(), &x, 4);
            break;
        }
        case SQL_C_TIME:
        case SQL_C_TYPE_TIME: {
            SQL_TIME_STRUCT t;
            std::memcpy(&t, p, sizeof t);
            const ISC_TIME x = encodeTime(t.hour, t.minute, t.second, 0);
            v.sqltype = fbtype::kTypeTime | 1;
            v.sqllen = 4;
            std::memcpy(buf.data(), &x, 4);
            break;
        }
        case SQL_C_NUMERIC: {
            SQL_NUMERIC_STRUCT num;
            std::memcpy(&num, p, sizeof num);
            uint64_t mag = 0;
            for (int k = 7; k >= 0; --k)
                mag = (mag << 8) | num.val[k];
            for (int k = 8; k < SQL_MAX_NUMERIC_LEN; ++k)
                if (num.val[k])
                    throw OdbcError("22003", "Numeric value out of range");
            if (mag > static_cast<uint64_t>(INT64_MAX))
                throw OdbcError("22003", "Numeric value out of range");
            const int64_t x = num.sign ? static_cast<int64_t>(mag) : -static_cast<int64_t>(mag);
            v.sqltype = SQL_INT64 | 1;
            v.sqllen = 8;
            v.sqlscale = static_cast<short>(-num.scale);
            std::memcpy(buf.data(), &x, 8);
            break;
        }
        default:
            throw OdbcError("HY003", "Program type out of range: parameter " + std::to_string(i + 1));
        }
    }
}

SQLRETURN Statement::execute()
{
    m_conn->requireUsable();
    if (!m_prepared)
        throw OdbcError("HY010", "Function sequence error: no prepared statement");
    closeCursor(false);
    m_rowCount = -1;
    m_rowCountPending = false;
    m_rowsRead = 0;
    m_eof = false;
    m_haveRow = false;
    ISC_STATUS_ARRAY st;
    try {
        isc_tr_handle* tr = m_conn->transaction();
        buildInput(m_paramScratch, m_paramBlobs);
        XSQLDA* in = m_in.count() > 0 ? m_in.get() : nullptr;
        Running running(*this);
        if (isQuery(m_type)) {
            if (m_cursorNameSet) {
                isc_dsql_set_cursor_name(st, &m_handle, m_cursorName.c_str(), 0);
                m_conn->check(st, "cursor name");
            }
            isc_dsql_execute(st, tr, &m_handle, SQLDA_VERSION1, in);
            m_conn->check(st);
            m_cursorOpen = m_serverCursorOpen = true;
            m_conn->cursorOpened();
        } else if (m_type == isc_info_sql_stmt_exec_procedure && m_out.count() > 0) {
            isc_dsql_execute2(st, tr, &m_handle, SQLDA_VERSION1, in, m_out.get());
            m_conn->check(st);
            m_cursorOpen = true;
            m_singletonRow = true;
        } else {
            isc_dsql_execute(st, tr, &m_handle, SQLDA_VERSION1, in);
            m_conn->check(st);
            // Searched updates and deletes need their count now (SQL_NO_DATA).
            if (m_type == isc_info_sql_stmt_update || m_type == isc_info_sql_stmt_delete)
                m_rowCount = queryRowCount();
            else
                m_rowCountPending = true;
        }
    } catch (...) {
        m_conn->autoRollbackPoint();
        throw;
    }
    if (!m_serverCursorOpen)
        m_conn->autoCommitPoint();
    if ((m_type == isc_info_sql_stmt_update || m_type == isc_info_sql_stmt_delete) && m_rowCount == 0
        && m_conn->odbc3())
        return SQL_NO_DATA;
    return SQL_SUCCESS;
}

void Statement::closeServerCursor()
{
    if (!m_serverCursorOpen)
        return;
    m_serverCursorOpen = false;
    if (m_conn->connected() && !m_conn->lost()) {
        ISC_STATUS_ARRAY st;
        isc_dsql_free_statement(st, &m_handle, DSQL_close);
    }
    m_conn->cursorClosed();
}

void Statement::closeCursor(bool mustBeOpen)
{
    if (!m_cursorOpen) {
        if (mustBeOpen)
            throw OdbcError("24000", "Invalid cursor state: no cursor is open");
        return;
    }
    m_cursorOpen = false;
    m_singletonRow = false;
    m_haveRow = false;
    m_gdColumn = -1;
    closeServerCursor();
}

SQLRETURN Statement::moreResults()
{
    closeCursor(false);
    return SQL_NO_DATA;
}

void Statement::setCursorName(const std::string& name)
{
    if (m_cursorOpen)
        throw OdbcError("24000", "Invalid cursor state: the cursor is open");
    if (name.empty() || name.size() > 31)
        throw OdbcError("34000", "Invalid cursor name");
    if (name.rfind("SQL_CUR", 0) == 0 || name.rfind("SQLCUR", 0) == 0)
        throw OdbcError("34000", "Invalid cursor name: the prefix is reserved");
    m_cursorName = name;
    m_cursorNameSet = true;
}

std::string Statement::cursorName()
{
    if (m_cursorName.empty()) {
        static std::atomic<unsigned> counter{0};
        m_cursorName = "SQL_CUR" + std::to_string(++counter);
        m_cursorNameSet = true;
        // Asked for while the cursor is open: name it now, so that
        // "WHERE CURRENT OF" on the name reaches this cursor.
        if (m_serverCursorOpen) {
            ISC_STATUS_ARRAY st;
            isc_dsql_set_cursor_name(st, &m_handle, m_cursorName.c_str(), 0);
            m_conn->check(st, "cursor name");
        }
    }
    return m_cursorName;
}

SQLRETURN Statement::setAttr(SQLINTEGER attr, SQLPOINTER value, SQLINTEGER)
{
    const auto v = static_cast<SQLULEN>(reinterpret_cast<uintptr_t>(value));
    switch (attr) {
    case SQL_ATTR_ROW_ARRAY_SIZE:
        if (v == 0)
            throw OdbcError("HY024", "Invalid attribute value");
        m_rowArraySize = v;
        return SQL_SUCCESS;
    case SQL_ROWSET_SIZE:
        if (v == 0)
            throw OdbcError("HY024", "Invalid attribute value");
        m_rowsetSize = v;
        return SQL_SUCCESS;
    case SQL_ATTR_ROW_BIND_TYPE:
        m_rowBindType = v;
        return SQL_SUCCESS;
    case SQL_ATTR_ROWS_FETCHED_PTR:
        m_rowsFetchedPtr = static_cast<SQLULEN*>(value);
        return SQL_SUCCESS;
    case SQL_ATTR_ROW_STATUS_PTR:
        m_rowStatusPtr = static_cast<SQLUSMALLINT*>(value);
        return SQL_SUCCESS;
    case SQL_ATTR_ROW_BIND_OFFSET_PTR:
        m_bindOffsetPtr = static_cast<SQLULEN*>(value);
        return SQL_SUCCESS;
    case SQL_ATTR_MAX_ROWS:
        m_maxRows = v;
        return SQL_SUCCESS;
    case SQL_ATTR_QUERY_TIMEOUT:
        m_queryTimeout = v;
        return SQL_SUCCESS;
    case SQL_ATTR_MAX_LENGTH:
        m_maxLength = v;
        return SQL_SUCCESS;
    case SQL_ATTR_CURSOR_TYPE:
        if (v != SQL_CURSOR_FORWARD_ONLY) {
            diag.add("01S02", "Option value changed: the cursor is forward-only");
            return SQL_SUCCESS_WITH_INFO;
        }
        return SQL_SUCCESS;
    case SQL_ATTR_CONCURRENCY:
        if (v != SQL_CONCUR_READ_ONLY && v != SQL_CONCUR_LOCK) {
            m_concurrency = SQL_CONCUR_LOCK;
            diag.add("01S02", "Option value changed: concurrency is read-only or lock");
            return SQL_SUCCESS_WITH_INFO;
        }
        m_concurrency = v;
        return SQL_SUCCESS;
    case SQL_ATTR_CURSOR_SCROLLABLE:
        if (v != SQL_NONSCROLLABLE)
            throw OdbcError("HYC00", "Scrollable cursors are not supported");
        return SQL_SUCCESS;
    case SQL_ATTR_CURSOR_SENSITIVITY:
        if (v != SQL_UNSPECIFIED && v != SQL_INSENSITIVE)
            throw OdbcError("HYC00", "Sensitive cursors are not supported");
        return SQL_SUCCESS;
    case SQL_ATTR_USE_BOOKMARKS:
        if (v != SQL_UB_OFF)
            throw OdbcError("HYC00", "Bookmarks are not supported");
        return SQL_SUCCESS;
    case SQL_ATTR_ASYNC_ENABLE:
        if (v != SQL_ASYNC_ENABLE_OFF)
            throw OdbcError("HYC00", "Asynchronous execution is not supported");
        return SQL_SUCCESS;
    case SQL_ATTR_PARAMSET_SIZE:
        if (v != 1)
            throw OdbcError("HYC00", "Parameter arrays are not supported");
        return SQL_SUCCESS;
    case SQL_ATTR_PARAMS_PROCESSED_PTR:
        m_paramsProcessedPtr = static_cast<SQLULEN*>(value);
        return SQL_SUCCESS;
    case SQL_ATTR_PARAM_STATUS_PTR:
        m_paramStatusPtr = static_cast<SQLUSMALLINT*>(value);
        return SQL_SUCCESS;
    case SQL_ATTR_PARAM_BIND_TYPE:
    case SQL_ATTR_NOSCAN:
    case SQL_ATTR_RETRIEVE_DATA:
    case SQL_ATTR_ENABLE_AUTO_IPD:
    case SQL_ATTR_KEYSET_SIZE:
    case SQL_ATTR_SIMULATE_CURSOR:
    case SQL_ATTR_METADATA_ID:
        return SQL_SUCCESS;
    default:
        throw OdbcError("HY092", "Invalid attribute/option identifier");
    }
}

SQLRETURN Statement::getAttr(SQLINTEGER attr, SQLPOINTER value, SQLINTEGER, SQLINTEGER* length)
{
    auto putULen = [&](SQLULEN v) {
        if (value)
            *static_cast<SQLULEN*>(value) = v;
        if (length)
            *length = sizeof(SQLULEN);
        return SQL_SUCCESS;
    };
    auto putPtr = [&](const void* p) {
        if (value)
            *static_cast<const void**>(value) = p;
        if (length)
            *length = sizeof(void*);
        return SQL_SUCCESS;
    };
    switch (attr) {
    case SQL_ATTR_ROW_ARRAY_SIZE:
        return putULen(m_rowArraySize);
    case SQL_ROWSET_SIZE:
        return putULen(m_rowsetSize);
    case SQL_ATTR_ROW_BIND_TYPE:
        return putULen(m_rowBindType);
    case SQL_ATTR_ROWS_FETCHED_PTR:
        return putPtr(m_rowsFetchedPtr);
    case SQL_ATTR_ROW_STATUS_PTR:
        return putPtr(m_rowStatusPtr);
    case SQL_ATTR_ROW_BIND_OFFSET_PTR:
        return putPtr(m_bindOffsetPtr);
    case SQL_ATTR_MAX_ROWS:
        return putULen(m_maxRows);
    case SQL_ATTR_QUERY_TIMEOUT:
        return putULen(m_queryTimeout);
    case SQL_ATTR_MAX_LENGTH:
        return putULen(m_maxLength);
    case SQL_ATTR_CURSOR_TYPE:
        return putULen(SQL_CURSOR_FORWARD_ONLY);
    case SQL_ATTR_CONCURRENCY:
        return putULen(m_concurrency);
    case SQL_ATTR_CURSOR_SCROLLABLE:
        return putULen(SQL_NONSCROLLABLE);
    case SQL_ATTR_CURSOR_SENSITIVITY:
        return putULen(SQL_INSENSITIVE);
    case SQL_ATTR_USE_BOOKMARKS:
        return putULen(SQL_UB_OFF);
    case SQL_ATTR_ASYNC_ENABLE:
        return putULen(SQL_ASYNC_ENABLE_OFF);
    case SQL_ATTR_PARAMSET_SIZE:
        return putULen(1);
    case SQL_ATTR_PARAM_BIND_TYPE:
        return putULen(SQL_PARAM_BIND_BY_COLUMN);
    case SQL_ATTR_PARAMS_PROCESSED_PTR:
        return putPtr(m_paramsProcessedPtr);
    case SQL_ATTR_PARAM_STATUS_PTR:
        return putPtr(m_paramStatusPtr);
    case SQL_ATTR_NOSCAN:
        return putULen(SQL_NOSCAN_OFF);
    case SQL_ATTR_RETRIEVE_DATA:
        return putULen(SQL_RD_ON);
    case SQL_ATTR_ENABLE_AUTO_IPD:
        return putULen(SQL_FALSE);
    case SQL_ATTR_KEYSET_SIZE:
    case SQL_ATTR_SIMULATE_CURSOR:
    case SQL_ATTR_METADATA_ID:
        return putULen(0);
    case SQL_ATTR_ROW_NUMBER:
        return putULen(m_haveRow ? m_rowsRead : 0);
    case SQL_ATTR_APP_ROW_DESC:
        return putPtr(&m_descriptors[0]);
    case SQL_ATTR_APP_PARAM_DESC:
        return putPtr(&m_descriptors[1]);
    case SQL_ATTR_IMP_ROW_DESC:
        return putPtr(&m_descriptors[2]);
    case SQL_ATTR_IMP_PARAM_DESC:
        return putPtr(&m_descriptors[3]);
    default:
        throw OdbcError("HY092", "Invalid attribute/option identifier");
    }
}

} // namespace zq::odbc
