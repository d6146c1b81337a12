// The ODBC entry points that the driver manager calls: handle checks, one
// lock per connection, and every failure turned into a diagnostic record.
#include "platform/odbc/Catalog.h"
#include "platform/odbc/CatalogTypes.h"
#include "platform/odbc/Connection.h"
#include "platform/odbc/DriverInfo.h"
#include "platform/odbc/Environment.h"
#include "platform/odbc/Statement.h"

#include <cstring>
#include <new>
#include <optional>

using namespace zq::odbc;

namespace {

// Casts the raw handle and checks its tag; a null handle or one of another kind gives null, which
// callers answer with SQL_INVALID_HANDLE. The tag is read through the target type before the kind
// is known, so it has to sit at the same offset in Environment, Connection and Statement.
template <class H>
H* handleOf(SQLHANDLE h, HandleTag tag)
{
    auto* p = static_cast<H*>(h);
    return p && p->tag == tag ? p : nullptr;
}

// Runs the body of an entry point and turns an exception it throws into SQL_ERROR plus one record,
// because the C callers of these functions cannot receive C++ exceptions. A code the body returns,
// such as SQL_NO_DATA, goes out unchanged.
template <class F>
SQLRETURN run(Diagnostics& diag, F&& f)
{
    // ODBC diagnostics describe the latest call only, so the old records go before the body can
    // add its own.
    diag.clear();
    SQLRETURN rc;
    try {
        rc = f();
    } catch (const OdbcError& e) {
        // OdbcError comes first so that its own SQLSTATE is kept; the handlers below can only give
        // a general one. bad_alloc must stay ahead of std::exception, its base, or HY001 would
        // never be reported.
        diag.add(e.record());
        rc = SQL_ERROR;
    } catch (const std::bad_alloc&) {
        diag.add("HY001", "Memory allocation error");
        rc = SQL_ERROR;
    } catch (const std::exception& e) {
        diag.add("HY000", e.what());
        rc = SQL_ERROR;
    } catch (...) {
        diag.add("HY000", "Unexpected driver failure");
        rc = SQL_ERROR;
    }
    // The code is stored with the records on success as well as on failure, so the diagnostics
    // always match what the caller was told.
    diag.setReturnCode(rc);
    return rc;
}

// Entry path for a statement call: check the handle, lock the owning connection, then run the body
// against the statement's diagnostics. Statements of one connection share that mutex, so their
// calls never overlap. The handle check has to come first, since the mutex is reached through the
// statement.
template <class F>
SQLRETURN onStmt(SQLHSTMT h, F&& f)
{
    Statement* s = handleOf<Statement>(h, HandleTag::Stmt);
    if (!s)
        return SQL_INVALID_HANDLE;
    std::lock_guard lock(s->connection()->mutex);
    return run(s->diag, [&] { return f(*s); });
}

// The connection counterpart of onStmt. It locks the same mutex, so a call on the connection also
// excludes calls on its statements.
template <class F>
SQLRETURN onConn(SQLHDBC h, F&& f)
{
    Connection* c = handleOf<Connection>(h, HandleTag::Dbc);
    if (!c)
        return SQL_INVALID_HANDLE;
    std::lock_guard lock(c->mutex);
    return run(c->diag, [&] { return f(*c); });
}

// Copies an ODBC string argument. Null gives an empty string, SQL_NTS reads up to the terminator,
// and otherwise exactly length bytes are taken: "abc" with length 2 gives "ab". Other negative
// lengths throw HY090, so it has to be called inside the body given to run.
std::string textArg(const SQLCHAR* text, SQLINTEGER length)
{
    if (!text)
        return {};
    if (length == SQL_NTS)
        return reinterpret_cast<const char*>(text);
    if (length < 0)
        throw OdbcError("HY090", "Invalid string or buffer length");
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
}

// A name argument of a catalogue function: a null pointer is "absent".
NameArg nameArg(const SQLCHAR* text, SQLSMALLINT length)
{
    if (!text)
        return std::nullopt;
    // A non-null pointer with length 0 yields a present but empty name, which differs from the
    // absent one above; the catalogue functions receive that difference.
    return textArg(text, length);
}

// Runs a catalogue function: its result becomes the statement's cursor.
template <class F>
SQLRETURN catalogue(SQLHSTMT h, F&& build)
{
    return onStmt(h, [&](Statement& s) {
        Connection& c = *s.connection();
        // Both checks come before build, so an unusable connection or a statement still waiting
        // for parameter data is refused before any catalogue work starts.
        c.requireUsable();
        s.requireNoPendingData();
        // Read afresh on each call, so a changed metadata-id setting applies from the next
        // catalogue function on.
        const CatalogOptions o{c.odbc3(), s.metadataId()};
        // If build throws, openResult is not reached and the failure ends up in the statement's
        // records.
        s.openResult(build(c, o));
        return SQL_SUCCESS;
    });
}

// Finds the records of a handle of any supported kind. Null means a null handle, a tag that does
// not fit the type, or a type with no diagnostics here, such as a descriptor. The pointer leads
// into the handle object and is valid only as long as that object lives.
Diagnostics* diagnosticsOf(SQLSMALLINT type, SQLHANDLE h)
{
    switch (type) {
    case SQL_HANDLE_ENV:
        if (auto* e = handleOf<Environment>(h, HandleTag::Env))
            return &e->diag;
        break;
    case SQL_HANDLE_DBC:
        if (auto* c = handleOf<Connection>(h, HandleTag::Dbc))
            return &c->diag;
        break;
    case SQL_HANDLE_STMT:
        if (auto* s = handleOf<Statement>(h, HandleTag::Stmt))
            return &s->diag;
        break;
    default:
        break;
    }
    return nullptr;
}

// Turns the result of copyOut into a return code. It adds a record, so it must be called inside
// the body given to run; called earlier, its warning would be wiped by the clear at the start.
SQLRETURN truncatedIfNeeded(bool complete, Diagnostics& diag)
{
    if (complete)
        return SQL_SUCCESS;
    diag.add("01004", "String data, right truncated");
    return SQL_SUCCESS_WITH_INFO;
}

} // namespace

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output)
{
    if (!output)
        return SQL_ERROR;
    *output = SQL_NULL_HANDLE;
    // Environments and connections are created outside run, as no object of their own exists yet
    // to hold a record. Running out of memory there is reported by SQL_ERROR alone.
    try {
        switch (type) {
        case SQL_HANDLE_ENV:
            *output = new Environment;
            return SQL_SUCCESS;
        case SQL_HANDLE_DBC: {
            auto* env = handleOf<Environment>(input, HandleTag::Env);
            if (!env)
                return SQL_INVALID_HANDLE;
            *output = new Connection(env);
            return SQL_SUCCESS;
        }
        case SQL_HANDLE_STMT: {
            auto* conn = handleOf<Connection>(input, HandleTag::Dbc);
            if (!conn)
                return SQL_INVALID_HANDLE;
            std::lock_guard lock(conn->mutex);
            // Failures are recorded on the connection, because the statement does not exist yet.
            // The output handle is then still null from the assignment at the top.
            return run(conn->diag, [&] {
                conn->requireUsable();
                *output = new Statement(conn);
                return SQL_SUCCESS;
            });
        }
        default:
            // A descriptor would be allocated from a connection handle, so the record is put on
            // that connection. Any other type reaching this branch finds no diagnostics and just
            // fails.
            if (Diagnostics* d = diagnosticsOf(type == SQL_HANDLE_DESC ? SQL_HANDLE_DBC : type, input))
                d->add("HYC00", "Descriptor handles are not supported");
            return SQL_ERROR;
        }
    } catch (const std::bad_alloc&) {
        return SQL_ERROR;
    }
}

} // extern "C"

namespace {

// Shared by SQLFreeHandle and by SQLFreeStmt with SQL_DROP. It does not go through run, which
// would write the return code into the diagnostics of an object that has just been deleted.
SQLRETURN freeHandle(SQLSMALLINT type, SQLHANDLE h)
{
    switch (type) {
    case SQL_HANDLE_ENV: {
        auto* env = handleOf<Environment>(h, HandleTag::Env);
        if (!env)
            return SQL_INVALID_HANDLE;
        delete env;
        return SQL_SUCCESS;
    }
    case SQL_HANDLE_DBC: {
        auto* conn = handleOf<Connection>(h, HandleTag::Dbc);
        if (!conn)
            return SQL_INVALID_HANDLE;
        // No lock is held here: the mutex belongs to the connection, and a guard would unlock it
        // after it had been destroyed.
        delete conn;
        return SQL_SUCCESS;
    }
    case SQL_HANDLE_STMT: {
        auto* s = handleOf<Statement>(h, HandleTag::Stmt);
        if (!s)
            return SQL_INVALID_HANDLE;
        // This mutex belongs to the connection, not to the statement, so it still exists when the
        // guard releases it after the delete.
        std::lock_guard lock(s->connection()->mutex);
        delete s;
        return SQL_SUCCESS;
    }
    default:
        return SQL_ERROR;
    }
}

} // namespace

extern "C" {

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE h) { return freeHandle(type, h); }

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER)
{
    auto* env = handleOf<Environment>(h, HandleTag::Env);
    if (!env)
        return SQL_INVALID_HANDLE;
    return run(env->diag, [&] {
        // Integer attributes travel in the pointer argument itself and are not pointed to: a
        // pointer value of 3 means version 3, and dereferencing it would crash.
        const auto v = static_cast<SQLINTEGER>(reinterpret_cast<intptr_t>(value));
        switch (attr) {
        case SQL_ATTR_ODBC_VERSION:
            env->odbcVersion = v;
            return SQL_SUCCESS;
        // Accepted but not stored. SQLGetEnvAttr answers with fixed values for these three,
        // whatever was passed here.
        case SQL_ATTR_OUTPUT_NTS:
        case SQL_ATTR_CONNECTION_POOLING:
        case SQL_ATTR_CP_MATCH:
            return SQL_SUCCESS;
        default:
            throw OdbcError("HY092", "Invalid attribute/option identifier");
        }
    });
}

SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER, SQLINTEGER* length)
{
    auto* env = handleOf<Environment>(h, HandleTag::Env);
    if (!env)
        return SQL_INVALID_HANDLE;
    return run(env->diag, [&] {
        SQLINTEGER v = 0;
        switch (attr) {
        case SQL_ATTR_ODBC_VERSION:
            v = env->odbcVersion;
            break;
        case SQL_ATTR_OUTPUT_NTS:
            v = SQL_TRUE;
            break;
        // v stays 0, which is SQL_CP_OFF for pooling and SQL_CP_STRICT_MATCH for the matching
        // rule.
        case SQL_ATTR_CONNECTION_POOLING:
        case SQL_ATTR_CP_MATCH:
            break;
        default:
            throw OdbcError("HY092", "Invalid attribute/option identifier");
        }
        // Value and length are independent and both optional; the length is always that of one
        // SQLINTEGER, so 4.
        if (value)
            *static_cast<SQLINTEGER*>(value) = v;
        if (length)
            *length = sizeof v;
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLConnect(SQLHDBC h, SQLCHAR* dsn, SQLSMALLINT dsnLength, SQLCHAR* user, SQLSMALLINT userLength,
                             SQLCHAR* password, SQLSMALLINT passwordLength)
{
    // Builds the same kind of ConnectionString that SQLDriverConnect parses, so both ways of
    // connecting end in the same Connection::connect.
    return onConn(h, [&](Connection& c) {
        ConnectionString cs;
        cs.set("DSN", textArg(dsn, dsnLength));
        // UID is set only for a non-empty name, so an empty user leaves the key out instead of
        // setting it to nothing. With SQL_NTS the first character decides, otherwise the length:
        // "" with SQL_NTS and "bob" with length 0 both count as no user. The password below
        // follows the same rule.
        if (user && (userLength == SQL_NTS ? user[0] != 0 : userLength > 0))
            cs.set("UID", textArg(user, userLength));
        if (password && (passwordLength == SQL_NTS ? password[0] != 0 : passwordLength > 0))
            cs.set("PWD", textArg(password, passwordLength));
        c.connect(cs);
        return SQL_SUCCESS;
    });
}

// The window handle and the completion mode are ignored, so the driver never prompts: the input
// string has to carry all that is needed to connect.
SQLRETURN SQL_API SQLDriverConnect(SQLHDBC h, SQLHWND, SQLCHAR* in, SQLSMALLINT inLength, SQLCHAR* out,
                                   SQLSMALLINT outMax, SQLSMALLINT* outLength, SQLUSMALLINT)
{
    return onConn(h, [&](Connection& c) {
        const ConnectionString cs(textArg(in, inLength));
        // Connecting comes before the copy, so an output buffer that is too small only gives a
        // 01004 warning and the connection stays open.
        c.connect(cs);
        // The completed string leaves the password out: it is never echoed.
        return truncatedIfNeeded(copyOut(cs.withoutSecrets(), out, outMax, outLength), c.diag);
    });
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC h)
{
    return onConn(h, [&](Connection& c) {
        c.disconnect();
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLGetInfo(SQLHDBC h, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT bufferLength,
                             SQLSMALLINT* length)
{
    return onConn(h, [&](Connection& c) { return getInfo(c, type, value, bufferLength, length); });
}

SQLRETURN SQL_API SQLGetFunctions(SQLHDBC h, SQLUSMALLINT function, SQLUSMALLINT* supported)
{
    // The connection serves only for the handle check, the lock and the records; getFunctions does
    // not see it, so the answer is the same for every connection.
    return onConn(h, [&](Connection&) { return getFunctions(function, supported); });
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length)
{
    // The value stays a raw pointer, because the attribute decides whether it is an integer or an
    // address.
    return onConn(h, [&](Connection& c) { return c.setAttr(attr, value, length); });
}

SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER bufferLength,
                                    SQLINTEGER* length)
{
    return onConn(h, [&](Connection& c) { return c.getAttr(attr, value, bufferLength, length); });
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT completion)
{
    if (type == SQL_HANDLE_ENV)
        return handleOf<Environment>(h, HandleTag::Env) ? SQL_SUCCESS : SQL_INVALID_HANDLE;
    if (type != SQL_HANDLE_DBC)
        return SQL_ERROR;
    return onConn(h, [&](Connection& c) {
        // Must come before the call below, where every code other than SQL_COMMIT would count as a
        // rollback.
        if (completion != SQL_COMMIT && completion != SQL_ROLLBACK)
            throw OdbcError("HY012", "Invalid transaction operation code");
        c.endTransaction(completion == SQL_COMMIT);
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLNativeSql(SQLHDBC h, SQLCHAR* in, SQLINTEGER inLength, SQLCHAR* out, SQLINTEGER outMax,
                               SQLINTEGER* outLength)
{
    return onConn(h, [&](Connection& c) {
        // The statement text is handed back exactly as it came in, without any rewriting; the only
        // possible warning is truncation.
        return truncatedIfNeeded(copyOut(textArg(in, inLength), out, outMax, outLength), c.diag);
    });
}

SQLRETURN SQL_API SQLPrepare(SQLHSTMT h, SQLCHAR* text, SQLINTEGER length)
{
    return onStmt(h, [&](Statement& s) {
        s.prepare(textArg(text, length));
        // Nothing runs before SQLExecute: a statement only described holds
        // no transaction open meanwhile.
        s.connection()->autoCommitIdle();
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT h)
{
    // The code from execute goes out as it is, since ODBC has answers besides success and failure
    // here, such as SQL_NEED_DATA for parameters supplied during execution.
    return onStmt(h, [&](Statement& s) { return s.execute(); });
}

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT h, SQLCHAR* text, SQLINTEGER length)
{
    return onStmt(h, [&](Statement& s) {
        // Preparing and executing happen under one hold of the lock, so no other call on this
        // connection can come between them. Unlike SQLPrepare there is no autoCommitIdle in the
        // middle, as execution follows at once.
        s.prepare(textArg(text, length));
        return s.execute();
    });
}

SQLRETURN SQL_API SQLNumParams(SQLHSTMT h, SQLSMALLINT* count)
{
    return onStmt(h, [&](Statement& s) {
        // Asked for before the null check, so a failure in numParams is reported even when the
        // caller passed no output pointer.
        const SQLSMALLINT n = s.numParams();
        if (count)
            *count = n;
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLBindParameter(SQLHSTMT h, SQLUSMALLINT number, SQLSMALLINT ioType, SQLSMALLINT cType,
                                   SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT digits, SQLPOINTER data,
                                   SQLLEN bufferLength, SQLLEN* lengthOrInd)
{
    return onStmt(h, [&](Statement& s) {
        // Only the addresses of the data and length go into the binding; nothing is read from them
        // here. ODBC obliges the application to keep both buffers valid until the statement is
        // executed.
        ParamBinding b;
        b.ioType = ioType;
        b.cType = cType;
        // Only the SQL type is normalised. The C type can stay as given, because convertParameter
        // accepts both the older SQL_C_DATE family and the SQL_C_TYPE_DATE family.
        b.sqlType = normaliseDateType(sqlType);
        b.columnSize = columnSize;
        b.digits = digits;
        b.data = data;
        b.bufferLength = bufferLength;
        b.lengthOrInd = lengthOrInd;
        s.bindParameter(number, b);
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT h, SQLUSMALLINT number, SQLSMALLINT* type, SQLULEN* size,
                                   SQLSMALLINT* digits, SQLSMALLINT* nullable)
{
    return onStmt(h, [&](Statement& s) {
        const ColumnDesc& d = s.parameter(number);
        // The version matters because ODBC 2 and 3 number the date and time types differently: a
        // date is 9 in the former and 91 in the latter.
        if (type)
            *type = d.sqlType(s.connection()->odbc3());
        if (size)
            *size = d.columnSize();
        if (digits)
            *digits = d.decimalDigits();
        // Every parameter is reported as nullable, without consulting its description.
        if (nullable)
            *nullable = SQL_NULLABLE;
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT h, SQLSMALLINT* count)
{
    return onStmt(h, [&](Statement& s) {
        if (count)
            *count = s.numResultCols();
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT h, SQLUSMALLINT number, SQLCHAR* name, SQLSMALLINT bufferLength,
                                 SQLSMALLINT* nameLength, SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* digits,
                                 SQLSMALLINT* nullable)
{
    return onStmt(h, [&](Statement& s) {
        const ColumnDesc& d = s.column(number);
        if (type)
            *type = d.sqlType(s.connection()->odbc3());
        if (size)
            *size = d.columnSize();
        if (digits)
            *digits = d.decimalDigits();
        if (nullable)
            *nullable = d.nullable ? SQL_NULLABLE : SQL_NO_NULLS;
        // The name is copied last, so the other outputs are already filled in when a short buffer
        // turns the result into a warning.
        return truncatedIfNeeded(copyOut(d.name, name, bufferLength, nameLength), s.diag);
    });
}

// Answers one property of a column through one of two outputs: num writes numbers to numeric, str
// writes text to the buffer. The output that does not fit the field is left untouched.
SQLRETURN SQL_API SQLColAttribute(SQLHSTMT h, SQLUSMALLINT number, SQLUSMALLINT field, SQLPOINTER text,
                                  SQLSMALLINT bufferLength, SQLSMALLINT* textLength, SQLLEN* numeric)
{
    return onStmt(h, [&](Statement& s) -> SQLRETURN {
        auto num = [&](SQLLEN v) -> SQLRETURN {
            if (numeric)
                *numeric = v;
            return SQL_SUCCESS;
        };
        auto str = [&](const std::string& v) -> SQLRETURN {
            return truncatedIfNeeded(copyOut(v, static_cast<SQLCHAR*>(text), bufferLength, textLength), s.diag);
        };
        // The column count belongs to the whole result, so it is answered before the column lookup
        // and the number argument plays no part. The two codes are the ODBC 3 and ODBC 2
        // identifiers.
        if (field == SQL_DESC_COUNT || field == SQL_COLUMN_COUNT)
            return num(s.numResultCols());
        const ColumnDesc& d = s.column(number);
        const bool odbc3 = s.connection()->odbc3();
        // ODBC 2 identifiers are listed only where their number differs from the ODBC 3 one.
        // SQL_COLUMN_TYPE, for example, equals SQL_DESC_CONCISE_TYPE, and naming both would be a
        // duplicate case.
        switch (field) {
        case SQL_DESC_NAME:
        case SQL_DESC_LABEL:
        case SQL_COLUMN_NAME:
            return str(d.name);
        case SQL_DESC_BASE_COLUMN_NAME:
            return str(d.baseName);
        case SQL_DESC_TABLE_NAME:
        case SQL_DESC_BASE_TABLE_NAME:
            return str(d.table);
        // Schemas and catalogues are always reported as empty names, not as an error.
        case SQL_DESC_SCHEMA_NAME:
        case SQL_DESC_CATALOG_NAME:
            return str("");
        case SQL_DESC_TYPE_NAME:
        case SQL_DESC_LOCAL_TYPE_NAME:
            return str(d.typeName());
        case SQL_DESC_LITERAL_PREFIX:
        case SQL_DESC_LITERAL_SUFFIX:
            return str(d.isCharacter() ? "'" : "");
        case SQL_DESC_CONCISE_TYPE:
            return num(d.sqlType(odbc3));
        // ODBC 3 separates the verbose type from the concise one: a date is 9 (SQL_DATETIME) here
        // and 91 under SQL_DESC_CONCISE_TYPE. ODBC 2 has no such split, so it gets the concise
        // type.
        case SQL_DESC_TYPE:
            return num(odbc3 ? d.verboseType() : d.sqlType(false));
        case SQL_DESC_DATETIME_INTERVAL_CODE:
            return num(d.datetimeSubcode());
        // The two codes ask for different things: the ODBC 2 length is in bytes, the ODBC 3 length
        // is the column size.
        case SQL_DESC_LENGTH:
        case SQL_COLUMN_LENGTH:
            return num(field == SQL_COLUMN_LENGTH ? d.octetLength() : static_cast<SQLLEN>(d.columnSize()));
        case SQL_DESC_OCTET_LENGTH:
            return num(d.octetLength());
        case SQL_DESC_PRECISION:
        case SQL_COLUMN_PRECISION:
            return num(static_cast<SQLLEN>(d.columnSize()));
        case SQL_DESC_SCALE:
        case SQL_COLUMN_SCALE:
            return num(d.decimalDigits());
        case SQL_DESC_DISPLAY_SIZE:
            return num(d.displaySize());
        case SQL_DESC_NULLABLE:
        case SQL_COLUMN_NULLABLE:
            return num(d.nullable ? SQL_NULLABLE : SQL_NO_NULLS);
        case SQL_DESC_UNSIGNED:
            return num(d.isCharacter() || d.isBlob() ? SQL_TRUE : SQL_FALSE);
        case SQL_DESC_FIXED_PREC_SCALE:
            return num(SQL_FALSE);
        case SQL_DESC_AUTO_UNIQUE_VALUE:
            return num(SQL_FALSE);
        case SQL_DESC_CASE_SENSITIVE:
            return num(d.isCharacter() ? SQL_TRUE : SQL_FALSE);
        // Blobs cannot be used in a search condition, character columns allow every predicate
        // including LIKE, and the rest allow all but LIKE.
        case SQL_DESC_SEARCHABLE:
            return num(d.isBlob() ? SQL_PRED_NONE : d.isCharacter() ? SQL_PRED_SEARCHABLE : SQL_PRED_BASIC);
        case SQL_DESC_UPDATABLE:
            return num(SQL_ATTR_READWRITE_UNKNOWN);
        case SQL_DESC_UNNAMED:
            return num(d.name.empty() ? SQL_UNNAMED : SQL_NAMED);
        case SQL_DESC_NUM_PREC_RADIX: {
            // The version is left out because only numeric codes are compared, and these are the
            // same in ODBC 2 and 3. The radix is 2 for REAL and DOUBLE, 10 for the exact types
            // listed and 0 for everything else.
            const SQLSMALLINT t = d.sqlType();
            return num(t == SQL_REAL || t == SQL_DOUBLE                             ? 2
                       : (t == SQL_NUMERIC || t == SQL_DECIMAL || t == SQL_SMALLINT || t == SQL_INTEGER
                          || t == SQL_BIGINT)
                           ? 10
                           : 0);
        }
        default:
            throw OdbcError("HY091", "Invalid descriptor field identifier");
        }
    });
}

SQLRETURN SQL_API SQLBindCol(SQLHSTMT h, SQLUSMALLINT number, SQLSMALLINT cType, SQLPOINTER data,
                             SQLLEN bufferLength, SQLLEN* lengthOrInd)
{
    return onStmt(h, [&](Statement& s) {
        // A null data pointer is passed on and not refused, since in ODBC that is how an
        // application removes a column binding.
        s.bindColumn(number, cType, data, bufferLength, lengthOrInd);
        return SQL_SUCCESS;
    });
}

} // extern "C"

namespace {

// Shared by SQLFetch and SQLFetchScroll: inside the driver a call of the name
// SQLFetch could reach the driver manager's function instead.
SQLRETURN fetchRowset(SQLHSTMT h)
{
    return onStmt(h, [&](Statement& s) {
        // The initial values describe a plain single-row fetch with no row count or status array
        // wanted. The statement attributes then replace them; two of these are themselves
        // pointers, hence the address of a pointer in the calls.
        SQLULEN size = 1;
        SQLULEN* fetched = nullptr;
        SQLUSMALLINT* status = nullptr;
        s.getAttr(SQL_ATTR_ROW_ARRAY_SIZE, &size, 0, nullptr);
        s.getAttr(SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0, nullptr);
        s.getAttr(SQL_ATTR_ROW_STATUS_PTR, &status, 0, nullptr);
        return s.fetch(size, fetched, status);
    });
}

} // namespace

extern "C" {

SQLRETURN SQL_API SQLFetch(SQLHSTMT h) { return fetchRowset(h); }

SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT h, SQLSMALLINT orientation, SQLLEN)
{
    // The refusal goes through onStmt so that the handle is still checked and the record is
    // stored. The lambda needs its explicit return type: it only throws, so the type would
    // otherwise be deduced as void and run could not assign the result.
    if (orientation != SQL_FETCH_NEXT)
        return onStmt(h, [](Statement&) -> SQLRETURN {
            throw OdbcError("HY106", "Fetch type out of range: the cursor is forward-only");
        });
    return fetchRowset(h);
}

SQLRETURN SQL_API SQLExtendedFetch(SQLHSTMT h, SQLUSMALLINT orientation, SQLLEN, SQLULEN* rowCount,
                                   SQLUSMALLINT* rowStatus)
{
    return onStmt(h, [&](Statement& s) {
        if (orientation != SQL_FETCH_NEXT)
            throw OdbcError("HY106", "Fetch type out of range: the cursor is forward-only");
        // Unlike SQLFetch, the row count and status array come from the arguments, and the size
        // comes from rowsetSize instead of SQL_ATTR_ROW_ARRAY_SIZE.
        return s.fetch(s.rowsetSize(), rowCount, rowStatus);
    });
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT h, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER data,
                             SQLLEN bufferLength, SQLLEN* lengthOrInd)
{
    // The return code is passed on untouched, because ODBC uses it to tell a partly delivered long
    // value (SQL_SUCCESS_WITH_INFO) from one already read to its end (SQL_NO_DATA).
    return onStmt(h, [&](Statement& s) { return s.getData(column, cType, data, bufferLength, lengthOrInd); });
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT h, SQLLEN* count)
{
    return onStmt(h, [&](Statement& s) {
        if (count)
            *count = s.rowCount();
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT h)
{
    return onStmt(h, [&](Statement& s) { return s.moreResults(); });
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT h, SQLUSMALLINT option)
{
    // Dropping has to be handled before onStmt, which would go on using the statement's
    // diagnostics after the body had deleted it.
    if (option == SQL_DROP)
        return freeHandle(SQL_HANDLE_STMT, h);
    return onStmt(h, [&](Statement& s) {
        switch (option) {
        case SQL_CLOSE:
            // SQLCloseCursor passes true here instead. In ODBC, closing when no cursor is open is
            // an error for that function but not for SQL_CLOSE.
            s.closeCursor(false);
            return SQL_SUCCESS;
        case SQL_UNBIND:
            s.unbindColumns();
            return SQL_SUCCESS;
        case SQL_RESET_PARAMS:
            s.resetParameters();
            return SQL_SUCCESS;
        default:
            throw OdbcError("HY092", "Invalid attribute/option identifier");
        }
    });
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT h)
{
    return onStmt(h, [&](Statement& s) {
        s.closeCursor(true);
        return SQL_SUCCESS;
    });
}

// Called from another thread while the statement runs: takes no connection
// lock, only the statement's cancel marker. A statement waiting for
// parameter values (same thread) abandons them instead.
SQLRETURN SQL_API SQLCancel(SQLHSTMT h)
{
    Statement* s = handleOf<Statement>(h, HandleTag::Stmt);
    if (!s)
        return SQL_INVALID_HANDLE;
    if (s->needsData())
        return onStmt(h, [](Statement& st) {
            st.cancelDataAtExec();
            return SQL_SUCCESS;
        });
    // Waiting for the lock would delay the cancel until the running call had finished. Going
    // through run is out too, as it would clear the records which that call may be filling.
    s->cancel();
    return SQL_SUCCESS;
}

// On a connection: ends its link to the server at once (any thread), for a
// caller that must get free of a server that no longer answers.
SQLRETURN SQL_API SQLCancelHandle(SQLSMALLINT type, SQLHANDLE h)
{
    if (type == SQL_HANDLE_STMT)
        return SQLCancel(h);
    if (type != SQL_HANDLE_DBC)
        return SQL_INVALID_HANDLE;
    Connection* c = handleOf<Connection>(h, HandleTag::Dbc);
    if (!c)
        return SQL_INVALID_HANDLE;
    // No lock here either: the call stuck on the server is holding the connection's mutex, so
    // waiting for it would defeat the purpose.
    c->abortLink();
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLParamData(SQLHSTMT h, SQLPOINTER* token)
{
    // The lock is released between the SQLParamData and SQLPutData calls of one execution, so all
    // progress through the parameters has to be kept in the statement.
    return onStmt(h, [&](Statement& s) { return s.paramData(token); });
}

SQLRETURN SQL_API SQLPutData(SQLHSTMT h, SQLPOINTER data, SQLLEN length)
{
    return onStmt(h, [&](Statement& s) {
        s.putData(data, length);
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT h, SQLSMALLINT dataType)
{
    // The table is built without the connection, yet catalogue still demands a usable one before
    // it gets this far.
    return catalogue(h, [&](Connection&, const CatalogOptions& o) { return typeInfoTable(dataType, o.odbc3); });
}

SQLRETURN SQL_API SQLTables(SQLHSTMT h, SQLCHAR* catalog, SQLSMALLINT catalogLength, SQLCHAR* schema,
                            SQLSMALLINT schemaLength, SQLCHAR* table, SQLSMALLINT tableLength, SQLCHAR* types,
                            SQLSMALLINT typesLength)
{
    // The names are converted inside the lambda, so a bad length thrown by textArg becomes an
    // HY090 record on the statement. The other catalogue functions rely on the same arrangement.
    return catalogue(h, [&](Connection& c, const CatalogOptions& o) {
        return catalogTables(c, o, nameArg(catalog, catalogLength), nameArg(schema, schemaLength),
                             nameArg(table, tableLength), nameArg(types, typesLength));
    });
}

SQLRETURN SQL_API SQLColumns(SQLHSTMT h, SQLCHAR* catalog, SQLSMALLINT catalogLength, SQLCHAR* schema,
                             SQLSMALLINT schemaLength, SQLCHAR* table, SQLSMALLINT tableLength, SQLCHAR* column,
                             SQLSMALLINT columnLength)
{
    return catalogue(h, [&](Connection& c, const CatalogOptions& o) {
        return catalogColumns(c, o, nameArg(catalog, catalogLength), nameArg(schema, schemaLength),
                              nameArg(table, tableLength), nameArg(column, columnLength));
    });
}

SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT h, SQLCHAR* catalog, SQLSMALLINT catalogLength, SQLCHAR* schema,
                                 SQLSMALLINT schemaLength, SQLCHAR* table, SQLSMALLINT tableLength)
{
    return catalogue(h, [&](Connection& c, const CatalogOptions& o) {
        return catalogPrimaryKeys(c, o, nameArg(catalog, catalogLength), nameArg(schema, schemaLength),
                                  nameArg(table, tableLength));
    });
}

SQLRETURN SQL_API SQLForeignKeys(SQLHSTMT h, SQLCHAR* pkCatalog, SQLSMALLINT pkCatalogLength, SQLCHAR* pkSchema,
                                 SQLSMALLINT pkSchemaLength, SQLCHAR* pkTable, SQLSMALLINT pkTableLength,
                                 SQLCHAR* fkCatalog, SQLSMALLINT fkCatalogLength, SQLCHAR* fkSchema,
                                 SQLSMALLINT fkSchemaLength, SQLCHAR* fkTable, SQLSMALLINT fkTableLength)
{
    // Either table may be absent: ODBC lets the caller name the primary key side, the foreign key
    // side or both. The absent side must therefore arrive as absent and not as an empty name.
    return catalogue(h, [&](Connection& c, const CatalogOptions& o) {
        return catalogForeignKeys(c, o, nameArg(pkCatalog, pkCatalogLength), nameArg(pkSchema, pkSchemaLength),
                                  nameArg(pkTable, pkTableLength), nameArg(fkCatalog, fkCatalogLength),
                                  nameArg(fkSchema, fkSchemaLength), nameArg(fkTable, fkTableLength));
    });
}

// The unnamed last argument, ODBC's choice between quick and exact statistics, has no effect.
SQLRETURN SQL_API SQLStatistics(SQLHSTMT h, SQLCHAR* catalog, SQLSMALLINT catalogLength, SQLCHAR* schema,
                                SQLSMALLINT schemaLength, SQLCHAR* table, SQLSMALLINT tableLength,
                                SQLUSMALLINT unique, SQLUSMALLINT)
{
    return catalogue(h, [&](Connection& c, const CatalogOptions& o) {
        return catalogStatistics(c, o, nameArg(catalog, catalogLength), nameArg(schema, schemaLength),
                                 nameArg(table, tableLength), unique);
    });
}

SQLRETURN SQL_API SQLSpecialColumns(SQLHSTMT h, SQLUSMALLINT identifierType, SQLCHAR* catalog,
                                    SQLSMALLINT catalogLength, SQLCHAR* schema, SQLSMALLINT schemaLength,
                                    SQLCHAR* table, SQLSMALLINT tableLength, SQLUSMALLINT scope,
                                    SQLUSMALLINT nullable)
{
    // The identifier type, scope and nullable codes are handed over as given; they are not
    // examined here.
    return catalogue(h, [&](Connection& c, const CatalogOptions& o) {
        return catalogSpecialColumns(c, o, identifierType, nameArg(catalog, catalogLength),
                                     nameArg(schema, schemaLength), nameArg(table, tableLength), scope, nullable);
    });
}

SQLRETURN SQL_API SQLProcedures(SQLHSTMT h, SQLCHAR* catalog, SQLSMALLINT catalogLength, SQLCHAR* schema,
                                SQLSMALLINT schemaLength, SQLCHAR* procedure, SQLSMALLINT procedureLength)
{
    return catalogue(h, [&](Connection& c, const CatalogOptions& o) {
        return catalogProcedures(c, o, nameArg(catalog, catalogLength), nameArg(schema, schemaLength),
                                 nameArg(procedure, procedureLength));
    });
}

SQLRETURN SQL_API SQLProcedureColumns(SQLHSTMT h, SQLCHAR* catalog, SQLSMALLINT catalogLength, SQLCHAR* schema,
                                      SQLSMALLINT schemaLength, SQLCHAR* procedure, SQLSMALLINT procedureLength,
                                      SQLCHAR* column, SQLSMALLINT columnLength)
{
    return catalogue(h, [&](Connection& c, const CatalogOptions& o) {
        return catalogProcedureColumns(c, o, nameArg(catalog, catalogLength), nameArg(schema, schemaLength),
                                       nameArg(procedure, procedureLength), nameArg(column, columnLength));
    });
}

SQLRETURN SQL_API SQLSetCursorName(SQLHSTMT h, SQLCHAR* name, SQLSMALLINT length)
{
    return onStmt(h, [&](Statement& s) {
        // Unlike the catalogue names, a null pointer here becomes an empty name.
        s.setCursorName(textArg(name, length));
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLGetCursorName(SQLHSTMT h, SQLCHAR* name, SQLSMALLINT bufferLength, SQLSMALLINT* length)
{
    return onStmt(h, [&](Statement& s) {
        return truncatedIfNeeded(copyOut(s.cursorName(), name, bufferLength, length), s.diag);
    });
}

SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length)
{
    return onStmt(h, [&](Statement& s) { return s.setAttr(attr, value, length); });
}

SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER bufferLength,
                                 SQLINTEGER* length)
{
    // fetchRowset reads its rowset settings through this same getAttr, so what an application sees
    // here is what the next fetch will use.
    return onStmt(h, [&](Statement& s) { return s.getAttr(attr, value, bufferLength, length); });
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT record, SQLCHAR* state,
                                SQLINTEGER* native, SQLCHAR* text, SQLSMALLINT bufferLength, SQLSMALLINT* textLength)
{
    // Reads the records without run, which would clear them before they could be returned and
    // overwrite the return code of the call being asked about.
    const Diagnostics* d = diagnosticsOf(type, h);
    if (!d)
        return SQL_INVALID_HANDLE;
    return d->getRec(record, state, native, text, bufferLength, textLength);
}

SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT record, SQLSMALLINT field,
                                  SQLPOINTER info, SQLSMALLINT bufferLength, SQLSMALLINT* length)
{
    // Bypasses run for the same reason as SQLGetDiagRec: asking for diagnostics must not change
    // them.
    const Diagnostics* d = diagnosticsOf(type, h);
    if (!d)
        return SQL_INVALID_HANDLE;
    return d->getField(record, field, info, bufferLength, length);
}

} // extern "C"
