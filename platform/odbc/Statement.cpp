// Statement preparation, parameters, execution, cursor state and attributes.
#include "platform/odbc/Statement.h"

#include "platform/odbc/FbStatus.h"

#include <algorithm>
#include <cstring>

namespace zq::odbc {
namespace {

// Drives a DSQL statement from SQL text to an open cursor or a row count. prepare allocates the
// server handle, describes columns and parameters and records the statement type; execute checks
// the bindings and either calls run or first waits for values sent at execution; run picks the
// server call by statement type. openResult puts a driver-built table in the cursor's place, using
// the same output area, m_out. The state flags tie these together: m_prepared allows execute,
// m_needData blocks prepare, execute and openResult, and m_cursorOpen covers every kind of result
// while m_serverCursorOpen covers only a Firebird cursor.
long vax(const char* p, short len) { return isc_vax_integer(p, len); }

bool isQuery(int type) { return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd; }


} // namespace


// SQL_ATTR_METADATA_ID starts with the connection's value; setAttr later changes it for this
// statement alone.
Statement::Statement(Connection* conn) : m_conn(conn), m_metadataId(conn->metadataId())
{
    m_conn->registerStatement(this);
}

Statement::~Statement()
{
    // An exception leaving a destructor would end the program, so failures to release are
    // swallowed and unregistering still takes place.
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
    m_putValues.clear(); // unfinished BLOBs are cancelled
    m_needData = false;
    if (m_cursorOpen) {
        // A failure to close must not keep the handle from being dropped, so the flags are cleared
        // by hand and the release goes on.
        try {
            closeCursor(false);
        } catch (...) {
            m_cursorOpen = m_serverCursorOpen = false;
        }
    }
    if (m_handle) {
        ISC_STATUS_ARRAY st;
        // Without a live connection there is no server side to tell, and the handle is just
        // forgotten. Setting it to 0 makes the next prepare allocate a new one.
        if (m_conn->connected() && !m_conn->lost())
            isc_dsql_free_statement(st, &m_handle, DSQL_drop);
        m_handle = 0;
    }
    m_prepared = false;
}

void Statement::cancel()
{
    // Running takes the same mutex to set and clear m_running, so the call seen as running here
    // cannot be marked finished, nor another one started on this statement, before cancelRunning
    // returns.
    std::lock_guard lock(m_conn->cancelMutex());
    if (m_running)
        m_conn->cancelRunning();
}

void Statement::allocateHandle()
{
    // One server handle serves successive prepares; it is allocated again only after
    // releaseServerStatement has zeroed it.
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
    // The reply is an item byte, a 2-byte little-endian length and the value. With 04 00 after the
    // item, len is 4, and the value bytes 01 00 00 00 read as 1, a SELECT.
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
    // -1 stands for an unknown count, the same value m_rowCount has before anything is executed.
    if (buf[0] != isc_info_sql_records)
        return -1;
    long ins = 0, upd = 0, del = 0;
    // Skips the outer item byte and its 2-byte length. What follows is a run of counters, each
    // again item, length and value, so one with a 4-byte value takes 7 bytes; kinds that are not
    // needed are stepped over by their length.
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
    // The statement's own kind selects the counter. Types without a case of their own get the sum:
    // 2 inserts, 1 update and no deletes give 3.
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
    // When the area is too small, the server reports only how many columns there are. With room
    // for 1 and a query of 5, sqld is 5 and sqln is 1, so the area grows to 5. resize wipes it,
    // hence the second describe.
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
        // Type and length are copied out of m_in, so the server's description stays available even
        // if the variable itself is later given another type.
        m_paramTypes.push_back(v.sqltype);
        m_paramLengths.push_back(v.sqllen);
    }
    m_in.allocateBuffers();
}

void Statement::requireNoPendingData() const
{
    if (m_needData)
        throw OdbcError("HY010", "Function sequence error: parameter values are awaited (SQLParamData/SQLPutData)");
}

void Statement::prepare(const std::string& sql)
{
    m_conn->requireUsable();
    // Tested before any state changes, so a call made in the middle of SQLParamData/SQLPutData
    // leaves that sequence intact.
    requireNoPendingData();
    closeCursor(false);
    allocateHandle();
    // Stays false until every step below has succeeded; after a failure execute and numParams
    // throw HY010 instead of working from half-filled descriptions.
    m_prepared = false;
    m_columnDesc.clear();
    m_paramDesc.clear();
    m_rowCount = -1;
    m_rowCountPending = false;
    // The text is passed zero-terminated (length 0), so an embedded zero byte would make the
    // server see only the part before it.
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
        // Cleared before the query: if that throws, the count stays -1 and is not asked for again.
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
    // Parameters may be bound in any order and before prepare. Binding number 3 first grows the
    // list to three entries, with 1 and 2 left unbound.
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
    // A null data pointer alone does not unbind: with a length/indicator pointer the column stays
    // bound. Unbinding comes before the type check, so any C type is accepted for it.
    if (!data && !lengthOrInd) {
        m_columns[number - 1u] = {}; // unbinds the column
        return;
    }
    if (cType != SQL_C_DEFAULT && !isVariableCType(cType) && fixedCTypeSize(cType) == 0)
        throw OdbcError("HY003", "Program type out of range");
    m_columns[number - 1u] = {cType, data, bufferLength, lengthOrInd};
}

SQLRETURN Statement::execute()
{
    m_conn->requireUsable();
    requireNoPendingData();
    if (!m_prepared)
        throw OdbcError("HY010", "Function sequence error: no prepared statement");
    // The previous cursor has to be closed before the same handle is executed again.
    closeCursor(false);
    checkParameters();
    if (!m_dataAtExec.empty()) {
        m_putValues.clear();
        // One slot per described parameter, not only for those awaited, so parameter indexes can
        // be used directly. m_currentPut = -1 means that no parameter has been handed out yet; run
        // is put off until the values are in.
        m_putValues.resize(m_paramDesc.size());
        m_dataAtExecNext = 0;
        m_currentPut = -1;
        m_needData = true;
        return SQL_NEED_DATA;
    }
    return run();
}

SQLRETURN Statement::run()
{
    m_rowCount = -1;
    m_rowCountPending = false;
    m_rowsRead = 0;
    m_eof = false;
    m_haveRow = false;
    ISC_STATUS_ARRAY st;
    try {
        isc_tr_handle* tr = m_conn->transaction();
        buildInput();
        XSQLDA* in = m_in.count() > 0 ? m_in.get() : nullptr;
        // Created after buildInput, so m_running covers only the server calls of this block. It is
        // destroyed when the try block is left, before the catch handler or the commit point runs.
        Running running(*this);
        if (isQuery(m_type)) {
            // The name is sent on each execution of a query, whether the application chose it or
            // cursorName generated it.
            if (m_cursorNameSet) {
                isc_dsql_set_cursor_name(st, &m_handle, m_cursorName.c_str(), 0);
                m_conn->check(st, "cursor name");
            }
            isc_dsql_execute(st, tr, &m_handle, SQLDA_VERSION1, in);
            m_conn->check(st);
            m_cursorOpen = m_serverCursorOpen = true;
            m_conn->cursorOpened();
        } else if (m_type == isc_info_sql_stmt_exec_procedure && m_out.count() > 0) {
            // The procedure's single row goes straight into the m_out buffers. The ODBC cursor is
            // open but no Firebird cursor is, so the commit point below is reached at once and
            // closing needs no server call.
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
    // With a server cursor open the commit point is skipped; the connection hears of the cursor's
    // end through cursorClosed in closeServerCursor.
    if (!m_serverCursorOpen)
        m_conn->autoCommitPoint();
    // Comes after the commit point, so a statement that touched no row is completed like any
    // other. Applications using ODBC 2 behaviour get SQL_SUCCESS here.
    if ((m_type == isc_info_sql_stmt_update || m_type == isc_info_sql_stmt_delete) && m_rowCount == 0
        && m_conn->odbc3())
        return SQL_NO_DATA;
    return SQL_SUCCESS;
}

void Statement::closeServerCursor()
{
    if (!m_serverCursorOpen)
        return;
    // Cleared first, so a repeated call does nothing. DSQL_close ends only the cursor and keeps
    // the prepared statement, which can be executed again.
    m_serverCursorOpen = false;
    if (m_conn->connected() && !m_conn->lost()) {
        ISC_STATUS_ARRAY st;
        isc_dsql_free_statement(st, &m_handle, DSQL_close);
    }
    // Called even when the connection is lost, to match the cursorOpened call made in run.
    m_conn->cursorClosed();
}

void Statement::closeCursor(bool mustBeOpen)
{
    // Closing without a cursor is an error only for SQLCloseCursor; the internal callers pass
    // false and may call at any time.
    if (!m_cursorOpen) {
        if (mustBeOpen)
            throw OdbcError("24000", "Invalid cursor state: no cursor is open");
        return;
    }
    m_cursorOpen = false;
    m_singletonRow = false;
    m_haveRow = false;
    m_table.reset();
    resetGetData();
    closeServerCursor();
}

void Statement::openResult(ResultTable table)
{
    requireNoPendingData();
    closeCursor(false);
    // describe below overwrites m_out, so an earlier prepared statement no longer has its output
    // description and must be prepared again before execute.
    m_prepared = false;
    m_table.emplace(std::move(table));
    m_tableRow = 0;
    m_table->describe(m_out);
    m_columnDesc.clear();
    for (int i = 0; i < m_out.count(); ++i)
        m_columnDesc.push_back(describeVar(m_out.var(i)));
    m_paramDesc.clear();
    m_rowCount = -1;
    m_rowCountPending = false;
    m_rowsRead = 0;
    m_eof = false;
    m_haveRow = false;
    // Set last, so an exception in the steps above does not leave a cursor marked open.
    m_cursorOpen = true;
}

SQLRETURN Statement::moreResults()
{
    // A statement has a single result, so asking for the next one just ends the current one.
    closeCursor(false);
    return SQL_NO_DATA;
}

void Statement::setCursorName(const std::string& name)
{
    if (m_cursorOpen)
        throw OdbcError("24000", "Invalid cursor state: the cursor is open");
    if (name.empty() || name.size() > 31)
        throw OdbcError("34000", "Invalid cursor name");
    // rfind with position 0 tests for a prefix. cursorName generates names starting with SQL_CUR,
    // so refusing them here prevents a clash; SQL_CURSOR1 is refused too.
    if (name.rfind("SQL_CUR", 0) == 0 || name.rfind("SQLCUR", 0) == 0)
        throw OdbcError("34000", "Invalid cursor name: the prefix is reserved");
    m_cursorName = name;
    m_cursorNameSet = true;
}

std::string Statement::cursorName()
{
    if (m_cursorName.empty()) {
        // The counter is shared by all statements of the process and atomic, so generated names
        // differ between threads: SQL_CUR1, SQL_CUR2 and so on.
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
    // ODBC passes integers and addresses through the same pointer argument; integer attributes use
    // v, pointer attributes use value itself.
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
        // Other cursor types are not refused but answered with a warning. Nothing is stored, and
        // getAttr goes on reporting forward-only.
        if (v != SQL_CURSOR_FORWARD_ONLY) {
            diag.add("01S02", "Option value changed: the cursor is forward-only");
            return SQL_SUCCESS_WITH_INFO;
        }
        return SQL_SUCCESS;
    case SQL_ATTR_CONCURRENCY:
        // An unsupported mode is replaced by the lock mode, with a warning, so getAttr then
        // returns SQL_CONCUR_LOCK rather than the value asked for.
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
    case SQL_ATTR_METADATA_ID:
        m_metadataId = v == SQL_TRUE;
        return SQL_SUCCESS;
    // Accepted without effect, so applications that set them keep working; getAttr answers with
    // fixed values for those it knows.
    case SQL_ATTR_PARAM_BIND_TYPE:
    case SQL_ATTR_NOSCAN:
    case SQL_ATTR_RETRIEVE_DATA:
    case SQL_ATTR_ENABLE_AUTO_IPD:
    case SQL_ATTR_KEYSET_SIZE:
    case SQL_ATTR_SIMULATE_CURSOR:
        return SQL_SUCCESS;
    default:
        throw OdbcError("HY092", "Invalid attribute/option identifier");
    }
}

SQLRETURN Statement::getAttr(SQLINTEGER attr, SQLPOINTER value, SQLINTEGER, SQLINTEGER* length)
{
    // Both helpers accept a null value or length pointer and fill in whichever one is given.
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
        return putULen(0);
    case SQL_ATTR_METADATA_ID:
        return putULen(m_metadataId ? SQL_TRUE : SQL_FALSE);
    case SQL_ATTR_ROW_NUMBER:
        // Outside a row the number is 0, even if rows have been read before.
        return putULen(m_haveRow ? m_rowsRead : 0);
    case SQL_ATTR_APP_ROW_DESC:
        // These addresses point into the statement object, so they are valid only as long as it
        // exists.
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
