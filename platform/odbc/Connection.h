// One ODBC connection: a Firebird attachment (embedded for a local path,
// through the server for host:path), its transaction, auto-commit and the
// cancel of a running statement from another thread.
//
// Transactions: the connection runs one read-write READ COMMITTED
// transaction at a time, started on first use, waiting at most
// `lockTimeout` seconds for a locked row. It ends hard when no cursor of the
// connection is open and "retaining" (cursors stay usable) otherwise; in
// auto-commit mode a statement ends it after its work, a query when its
// cursor is closed or read to the end.
#pragma once

#include "platform/odbc/ConnectionString.h"
#include "platform/odbc/Diagnostics.h"
#include "platform/odbc/Environment.h"
#include "platform/odbc/TextCodec.h"

#include "platform/odbc/FbApi.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>

namespace zq::odbc {

class Statement;

class Connection {
public:
    explicit Connection(Environment* env);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    HandleTag tag = HandleTag::Dbc;
    Diagnostics diag;
    // Serialises every call on the connection and on its statements; the
    // cancel path never takes it.
    std::recursive_mutex mutex;

    Environment* environment() const { return m_env; }
    bool odbc3() const { return m_env->odbc3(); }

    // Attaches; the keys are DBNAME, UID, PWD and the extras of the README.
    void connect(const ConnectionString& cs);
    void disconnect();
    bool connected() const { return m_db != 0; }
    bool lost() const { return m_lost; }
    // Throws 08003 or 08S01 when the connection cannot be used.
    void requireUsable() const;

    // Throws the diagnostic for a failed call; marks the connection lost
    // when the status says so.
    void check(const ISC_STATUS* status, const char* context = nullptr);

    isc_db_handle* db() { return &m_db; }
    // The current transaction, started when there is none.
    isc_tr_handle* transaction();
    bool inTransaction() const { return m_tr != 0; }
    void endTransaction(bool commit);
    // After a statement's work in auto-commit mode.
    void autoCommitPoint();
    // After a failed statement in auto-commit mode.
    void autoRollbackPoint();
    // After a prepare in auto-commit mode: the transaction it read the
    // metadata in ends unless an open cursor still reads in it.
    void autoCommitIdle();

    void cursorOpened() { ++m_openCursors; }
    void cursorClosed();

    void registerStatement(Statement* s) { m_statements.insert(s); }
    void unregisterStatement(Statement* s) { m_statements.erase(s); }

    // Cancel: the running call is marked by the statement that makes it.
    std::mutex& cancelMutex() { return m_cancelMutex; }
    void cancelRunning(); // called with cancelMutex held
    // Any thread: closes the link of the attachment at once, so that a call
    // waiting on a server that no longer answers returns with an error and
    // the connection is lost. Takes cancelMutex.
    void abortLink();

    SQLRETURN setAttr(SQLINTEGER attr, SQLPOINTER value, SQLINTEGER length);
    SQLRETURN getAttr(SQLINTEGER attr, SQLPOINTER value, SQLINTEGER bufferLength, SQLINTEGER* length);

    const std::string& databaseName() const { return m_dbName; }
    const std::string& userName() const { return m_user; }
    const std::string& serverVersion() const { return m_serverVersion; }
    const std::string& dsn() const { return m_dsn; }
    bool autocommit() const { return m_autocommit; }
    int lockTimeout() const { return m_lockTimeout; }
    // How wide text travels on this connection (its CHARSET).
    TextCodec codec() const { return m_codec; }
    // SQL_ATTR_METADATA_ID, the default of the connection's new statements.
    bool metadataId() const { return m_metadataId; }

private:
    void endTransactionInternal(bool commit);
    void readServerVersion();

    Environment* m_env;
    isc_db_handle m_db = 0;
    isc_tr_handle m_tr = 0;
    std::atomic<bool> m_lost = false;
    std::atomic<bool> m_endedByServer = false;  // the server ended the attachment (m_lost)
    bool m_autocommit = true;
    bool m_readOnly = false;
    SQLUINTEGER m_isolation = SQL_TXN_READ_COMMITTED;
    int m_lockTimeout = 10; // seconds; 0 = no wait, -1 = wait forever
    SQLUINTEGER m_loginTimeout = 0;
    TextCodec m_codec = TextCodec::SingleByte;
    bool m_metadataId = false;
    int m_openCursors = 0;
    std::set<Statement*> m_statements;
    std::mutex m_cancelMutex;
    std::string m_dbName, m_user, m_serverVersion, m_dsn;
};

} // namespace zq::odbc
