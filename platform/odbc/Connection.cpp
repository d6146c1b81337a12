// Attachment, transactions and connection attributes.
#include "platform/odbc/Connection.h"

#include "platform/odbc/FbStatus.h"
#include "platform/odbc/Statement.h"

#include "platform/fbcreate/FbParamBlock.h"

#include <odbcinst.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zq::odbc {
namespace {

// Keys of a DSN in odbc.ini that the connection string did not give.
void mergeDsn(ConnectionString& cs)
{
    // Works on the copy made by connect(), so the caller's connection string is not changed.
    // Without a DSN there is nothing to look up.
    const std::string dsn = cs.value("DSN");
    if (dsn.empty())
        return;
    for (const char* key : {"DBNAME", "UID", "PWD", "ROLE", "CHARSET", "LOCKTIMEOUT"}) {
        char buf[1024] = {0};
        // The empty default leaves buf[0] at zero for a key that odbc.ini does not have, and such
        // a key is not put into cs.
        SQLGetPrivateProfileString(dsn.c_str(), key, "", buf, sizeof buf, "odbc.ini");
        if (buf[0])
            cs.set(key, buf);
    }
}

} // namespace

Connection::Connection(Environment* env) : m_env(env) {}

Connection::~Connection()
{
    try {
        disconnect();
    } catch (...) {
        // A handle that goes away cannot report anything.
    }
    tag = HandleTag::Freed;
}

// The two states differ: without m_db there is no attachment at all, while a lost one keeps its
// handle until disconnect() and is reported as a link failure. The handle is tested first.
void Connection::requireUsable() const
{
    if (!m_db)
        throw OdbcError("08003", "Connection not open");
    if (m_lost)
        throw OdbcError("08S01", m_endedByServer ? "Communication link failure: connection shutdown: the server ended "
                                                   "this connection"
                                                 : "Communication link failure: the connection to the database was lost");
}

// Turns a failed status into an exception, so code after a call to check() runs only on success.
// On the way it records a lost connection, which makes requireUsable() refuse later work until
// disconnect() or a new connect() clears the flag.
void Connection::check(const ISC_STATUS* status, const char* context)
{
    if (!failed(status))
        return;
    if (isConnectionLost(status)) {
        // The first reason stays: later calls fail without the server and say it.
        if (!m_lost && isEndedByServer(status))
            m_endedByServer = true;
        m_lost = true;
    }
    throw statusError(status, context);
}

// Settings are merged and validated first, then the parameter block is built, and the members
// describing the connection are filled in after the attach has succeeded. The lock timeout is the
// exception: it is stored as soon as it is parsed.
void Connection::connect(const ConnectionString& given)
{
    if (m_db)
        throw OdbcError("08002", "Connection name in use");
    ConnectionString cs = given;
    mergeDsn(cs);
    const std::string dbName = cs.value("DBNAME");
    if (dbName.empty())
        throw OdbcError("08001", "No database given: the connection string needs DBNAME=<path or host:path>");
    std::string user = cs.value("UID");
    if (user.empty())
        user = cs.value("USER");
    // A PWD that is present counts even when empty and hides PASSWORD, whereas an empty UID falls
    // back to USER.
    const std::string password = cs.has("PWD") ? cs.value("PWD") : cs.value("PASSWORD");
    std::string charset = cs.value("CHARSET");
    if (charset.empty())
        charset = "NONE";
    if (cs.has("LOCKTIMEOUT")) {
        char* end = nullptr;
        const std::string v = cs.value("LOCKTIMEOUT");
        const long t = std::strtol(v.c_str(), &end, 10);
        // A non-zero *end means text was left over, so 5s is refused. The value -1 is the lowest
        // accepted because transaction() reads it as waiting without limit.
        if (!end || *end || t < -1 || t > 32767)
            throw OdbcError("HY024", "LOCKTIMEOUT must be a number of seconds (0 = no wait, -1 = wait forever)");
        m_lockTimeout = static_cast<int>(t);
    }

    // The version byte has to come first in the block; the parameters are appended behind it.
    std::vector<char> dpb{static_cast<char>(isc_dpb_version1)};
    zq::fb::addParam(dpb, isc_dpb_user_name, user.empty() ? std::string("SYSDBA") : user);
    // An empty password is left out of the block altogether instead of being sent as an empty
    // parameter.
    if (!password.empty())
        zq::fb::addParam(dpb, isc_dpb_password, password);
    zq::fb::addParam(dpb, isc_dpb_lc_ctype, charset);
    if (cs.has("ROLE"))
        zq::fb::addParam(dpb, isc_dpb_sql_role_name, cs.value("ROLE"));
    // A login timeout of 0 adds no parameter, leaving the client library's own setting in force.
    if (m_loginTimeout > 0)
        zq::fb::addParam(dpb, isc_dpb_connect_timeout, static_cast<int>(m_loginTimeout));

    ISC_STATUS_ARRAY st;
    // The attach fills a local handle, which is copied to m_db under the mutex below, because
    // abortLink() may read m_db from another thread. A failed attach leaves m_db at 0.
    isc_db_handle db = 0;
    isc_attach_database(st, 0, dbName.c_str(), &db, static_cast<short>(dpb.size()), dpb.data());
    if (failed(st)) {
        OdbcError e = statusError(st, "connect");
        DiagRecord r = e.record();
        // Every failed attach is a connection failure, except a refused login.
        if (r.state != "28000")
            r.state = "08001";
        throw OdbcError(r.state, r.text, r.native);
    }
    {
        std::lock_guard lock(m_cancelMutex);
        m_db = db;
    }
    m_lost = false;
    m_endedByServer = false;
    m_dbName = dbName;
    m_user = user.empty() ? "SYSDBA" : user;
    m_dsn = cs.value("DSN");
    // Uses the same charset name that was sent as isc_dpb_lc_ctype, so text is converted in the
    // encoding the server was told to expect.
    m_codec = codecForCharset(charset);
    readServerVersion();
}

// Finding out the version never fails the connection: the default is set first and replaced only
// when the reply can be read.
void Connection::readServerVersion()
{
    ISC_STATUS_ARRAY st;
    const char items[] = {isc_info_firebird_version, isc_info_end};
    char buf[256] = {0};
    isc_database_info(st, &m_db, sizeof items, items, sizeof buf, buf);
    m_serverVersion = "03.00.0000";
    if (failed(st) || static_cast<unsigned char>(buf[0]) != isc_info_firebird_version)
        return;
    // item, length (2), count, length of the first text, text "LI-V3.0.11.33637 ..."
    const std::string text(buf + 5, static_cast<size_t>(static_cast<unsigned char>(buf[4])));
    const auto v = text.find('V');
    int major = 0, minor = 0, release = 0;
    // Two numbers are enough and a missing third stays 0. From LI-V3.0.11.33637 the scan after the
    // V reads 3, 0 and 11, giving 03.00.0011, the padded form ODBC uses for versions.
    if (v != std::string::npos && std::sscanf(text.c_str() + v + 1, "%d.%d.%d", &major, &minor, &release) >= 2) {
        char out[32];
        std::snprintf(out, sizeof out, "%02d.%02d.%04d", major, minor, release);
        m_serverVersion = out;
    }
}

// The order matters: statements go first, while the attachment they belong to still exists, then
// the transaction, then the attachment itself. Calling it without a connection does nothing, so
// the destructor can call it after an explicit disconnect.
void Connection::disconnect()
{
    if (!m_db)
        return;
    // Disconnecting frees the connection's statements (the driver manager
    // forgets its own statement handles here and never frees ours).
    const std::set<Statement*> statements = m_statements;
    // The loop runs over a copy, so it stays valid if m_statements changes while the statements
    // are being deleted.
    for (Statement* s : statements)
        delete s;
    ISC_STATUS_ARRAY st;
    if (m_lost) {
        // A lost attachment has nothing more to say: the server ends its
        // work itself, and a server that no longer answers must not keep
        // the detach waiting.
        std::lock_guard lock(m_cancelMutex);
        fb_cancel_operation(st, &m_db, fb_cancel_abort);
    } else if (m_tr) {
        // Work not committed by the application is rolled back.
        isc_rollback_transaction(st, &m_tr);
    }
    // After a loss no rollback was sent, so the handle is simply dropped here.
    m_tr = 0;
    // Detached through a copy: abortLink() may read m_db meanwhile.
    isc_db_handle detached = m_db;
    isc_detach_database(st, &detached);
    std::lock_guard lock(m_cancelMutex);
    m_db = 0;
    m_openCursors = 0;
    // With the handle and this flag cleared, requireUsable() reports a connection that is not
    // open, no longer a broken link.
    m_lost = false;
}

// Starts a transaction on first use and returns the same one until it is ended. The pointer refers
// to the member m_tr, which becomes 0 at a full commit or rollback, so ask again before each new
// piece of work.
isc_tr_handle* Connection::transaction()
{
    requireUsable();
    if (m_tr)
        return &m_tr;
    std::vector<char> tpb{static_cast<char>(isc_tpb_version3),
                          static_cast<char>(m_readOnly ? isc_tpb_read : isc_tpb_write)};
    // SQL_TXN_READ_UNCOMMITTED has no case and runs as read committed, as Firebird offers no dirty
    // reads.
    switch (m_isolation) {
    case SQL_TXN_SERIALIZABLE:
        tpb.push_back(isc_tpb_consistency);
        break;
    case SQL_TXN_REPEATABLE_READ:
        tpb.push_back(isc_tpb_concurrency);
        break;
    default:
        tpb.push_back(isc_tpb_read_committed);
        tpb.push_back(isc_tpb_rec_version);
        break;
    }
    // Three cases: 0 fails at once on a lock conflict, -1 waits with no limit, and a positive
    // value such as 5 waits up to 5 seconds.
    if (m_lockTimeout == 0) {
        tpb.push_back(isc_tpb_nowait);
    } else {
        tpb.push_back(isc_tpb_wait);
        if (m_lockTimeout > 0)
            zq::fb::addParam(tpb, isc_tpb_lock_timeout, m_lockTimeout);
    }
    ISC_STATUS_ARRAY st;
    isc_start_transaction(st, &m_tr, 1, &m_db, static_cast<unsigned short>(tpb.size()), tpb.data());
    check(st, "start transaction");
    return &m_tr;
}

// Leaves out the requireUsable() test that endTransaction() makes; the autocommit paths call it
// directly. No active transaction counts as success.
void Connection::endTransactionInternal(bool commit)
{
    if (!m_tr)
        return;
    ISC_STATUS_ARRAY st;
    // The retaining calls keep the transaction context and its handle, which open cursors depend
    // on. With no cursor open, the plain calls end the transaction and the next transaction()
    // starts a new one.
    if (m_openCursors > 0) {
        if (commit)
            isc_commit_retaining(st, &m_tr);
        else
            isc_rollback_retaining(st, &m_tr);
    } else {
        if (commit)
            isc_commit_transaction(st, &m_tr);
        else
            isc_rollback_transaction(st, &m_tr);
    }
    // Has to come before check(), which throws. On a live connection a failed commit keeps m_tr,
    // so the application can still roll back; on a lost one there is nothing left to end.
    if (failed(st) && isConnectionLost(st))
        m_tr = 0;
    check(st, commit ? "commit" : "rollback");
}

void Connection::endTransaction(bool commit)
{
    requireUsable();
    endTransactionInternal(commit);
}

// Skipped on a lost connection, where a commit could only fail again.
void Connection::autoCommitPoint()
{
    if (m_autocommit && !m_lost)
        endTransactionInternal(true);
}

void Connection::autoRollbackPoint()
{
    // The failed statement undid its own work; a transaction with no open
    // cursor has nothing left worth keeping.
    if (m_autocommit && !m_lost && m_openCursors == 0 && m_tr) {
        ISC_STATUS_ARRAY st;
        // The status does not go through check(): an exception here would take the place of the
        // statement's own error. Dropping the handle on failure lets the next statement start
        // afresh.
        isc_rollback_transaction(st, &m_tr);
        if (failed(st))
            m_tr = 0;
    }
}

// While a cursor is open the commit is put off, and cursorClosed() makes up for it when the last
// one closes.
void Connection::autoCommitIdle()
{
    if (m_openCursors == 0)
        autoCommitPoint();
}

// With two cursors open, the first close takes the count from 2 to 1 and commits nothing; the
// second reaches 0 and commits in autocommit mode. The guard keeps the count from going below
// zero.
void Connection::cursorClosed()
{
    if (m_openCursors > 0)
        --m_openCursors;
    if (m_openCursors == 0)
        autoCommitPoint();
}

// Cancels only the operation in progress and keeps the attachment, unlike abortLink(), which gives
// up the connection.
void Connection::cancelRunning()
{
    if (!m_db)
        return;
    ISC_STATUS_ARRAY st;
    fb_cancel_operation(st, &m_db, fb_cancel_raise);
}

void Connection::abortLink()
{
    // Holding the mutex keeps disconnect() from clearing m_db during the call below.
    std::lock_guard lock(m_cancelMutex);
    if (!m_db)
        return;
    // Set before the abort, so that when the interrupted call fails, check() finds the loss
    // already recorded and does not put it down to the server.
    m_lost = true;
    ISC_STATUS_ARRAY st;
    fb_cancel_operation(st, &m_db, fb_cancel_abort);
}

SQLRETURN Connection::setAttr(SQLINTEGER attr, SQLPOINTER value, SQLINTEGER)
{
    // Integer attributes arrive in the pointer argument itself, so it is converted, not
    // dereferenced.
    const auto v = static_cast<SQLULEN>(reinterpret_cast<uintptr_t>(value));
    switch (attr) {
    case SQL_ATTR_AUTOCOMMIT: {
        const bool on = v == SQL_AUTOCOMMIT_ON;
        // The commit comes before the mode changes: if it throws, autocommit stays off and the
        // application can deal with the open transaction.
        if (on && !m_autocommit && m_tr && !m_lost)
            endTransactionInternal(true); // switching on commits the open work
        m_autocommit = on;
        return SQL_SUCCESS;
    }
    case SQL_ATTR_TXN_ISOLATION:
        if (v != SQL_TXN_READ_UNCOMMITTED && v != SQL_TXN_READ_COMMITTED && v != SQL_TXN_REPEATABLE_READ
            && v != SQL_TXN_SERIALIZABLE)
            throw OdbcError("HY024", "Invalid attribute value");
        // Stored as given, so getAttr() returns SQL_TXN_READ_UNCOMMITTED even though transaction()
        // treats it as read committed.
        m_isolation = static_cast<SQLUINTEGER>(v); // from the next transaction on
        return SQL_SUCCESS;
    case SQL_ATTR_ACCESS_MODE:
        // Read when the next transaction is started; one already running keeps its mode.
        m_readOnly = v == SQL_MODE_READ_ONLY;
        return SQL_SUCCESS;
    case SQL_ATTR_LOGIN_TIMEOUT:
        m_loginTimeout = static_cast<SQLUINTEGER>(v);
        return SQL_SUCCESS;
    // These are accepted without effect, so applications that set them routinely do not fail.
    case SQL_ATTR_CONNECTION_TIMEOUT:
    case SQL_ATTR_QUIET_MODE:
    case SQL_ATTR_PACKET_SIZE:
    case SQL_ATTR_TRACE:
    case SQL_ATTR_TRACEFILE:
    case SQL_ATTR_ODBC_CURSORS:
        return SQL_SUCCESS;
    case SQL_ATTR_METADATA_ID:
        m_metadataId = v == SQL_TRUE;
        return SQL_SUCCESS;
    case SQL_ATTR_CURRENT_CATALOG:
        throw OdbcError("HYC00", "Firebird has no catalogs");
    default:
        throw OdbcError("HY092", "Invalid attribute/option identifier");
    }
}

SQLRETURN Connection::getAttr(SQLINTEGER attr, SQLPOINTER value, SQLINTEGER bufferLength, SQLINTEGER* length)
{
    auto putUInt = [&](SQLUINTEGER v) {
        // Either pointer may be null, and the other is still filled in.
        if (value)
            *static_cast<SQLUINTEGER*>(value) = v;
        if (length)
            *length = sizeof(SQLUINTEGER);
        return SQL_SUCCESS;
    };
    switch (attr) {
    case SQL_ATTR_AUTOCOMMIT:
        return putUInt(m_autocommit ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF);
    case SQL_ATTR_TXN_ISOLATION:
        return putUInt(m_isolation);
    case SQL_ATTR_ACCESS_MODE:
        return putUInt(m_readOnly ? SQL_MODE_READ_ONLY : SQL_MODE_READ_WRITE);
    case SQL_ATTR_LOGIN_TIMEOUT:
        return putUInt(m_loginTimeout);
    case SQL_ATTR_CONNECTION_TIMEOUT:
        return putUInt(0);
    case SQL_ATTR_CONNECTION_DEAD:
        // Answered from the recorded state without asking the server, so a link that broke while
        // idle shows as alive until a call fails.
        return putUInt(m_lost || !m_db ? SQL_CD_TRUE : SQL_CD_FALSE);
    case SQL_ATTR_CURRENT_CATALOG:
        // Returns the database name given at connect as the catalog, although setting this
        // attribute is refused.
        return copyOut(m_dbName, static_cast<SQLCHAR*>(value), bufferLength, length) ? SQL_SUCCESS
                                                                                   : SQL_SUCCESS_WITH_INFO;
    default:
        throw OdbcError("HY092", "Invalid attribute/option identifier");
    }
}

} // namespace zq::odbc
