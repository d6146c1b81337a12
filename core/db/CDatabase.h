// The ODBC connection: driver connect, manual-commit transactions, direct
// execution of statements, and the list of open recordsets.
#pragma once

#include "core/db/CDBException.h"

#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <mutex>
#include <vector>

class CRecordset;

class CDatabase {
public:
    // Open options.
    static constexpr unsigned openReadOnly = 0x0004;
    static constexpr unsigned noOdbcDialog = 0x0008;

    CDatabase();
    virtual ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // Connects with a full connection string, never prompting. Throws
    // CDBException when the driver refuses; the text never holds the string.
    virtual bool OpenEx(const QString& connect, unsigned options = 0);
    virtual void Close();
    bool IsOpen() const { return m_hdbc != SQL_NULL_HDBC && m_connected; }

    // Manual commit until CommitTrans or Rollback, which return to
    // auto-commit.
    virtual bool BeginTrans();
    virtual bool CommitTrans();
    virtual bool Rollback();
    bool InTransaction() const { return m_inTransaction; }
    // How the connection's transactions see the others, from its next
    // transaction on: what they commit meanwhile (the default) or a snapshot
    // of the database as it was when the transaction began, or that
    // snapshot with the tables it reads or writes reserved for it until it
    // ends (table stability, what the driver gives SQL_TXN_SERIALIZABLE).
    // False when the driver refuses.
    enum class Isolation { ReadCommitted, Snapshot, TableStability };
    bool SetIsolation(Isolation isolation);
    // Whether the connection's next transactions only read (the server
    // holds nothing back for a read-only read-committed one). Throws when
    // the driver refuses.
    void SetReadOnly(bool on);

    // Allocates a statement, calls OnSetOptions and BindParameters, executes
    // the text directly, drains every result and frees the statement.
    void ExecuteSQL(const QString& sql);

    virtual void BindParameters(SQLHSTMT hstmt);
    virtual void OnSetOptions(SQLHSTMT hstmt);
    [[noreturn]] virtual void ThrowDBException(SQLRETURN rc, SQLHSTMT hstmt = SQL_NULL_HSTMT);

    // The identifier quote character the driver reports ('"' by default).
    QChar IdentifierQuote() const { return m_quote; }

    // Statements currently executing or fetching on this connection, so that
    // another thread can cancel them safely (the handle is only freed after
    // it has left the list).
    void BeginExecuting(SQLHSTMT hstmt);
    void EndExecuting(SQLHSTMT hstmt);
    // Cancels every statement executing on this connection; any thread.
    int CancelExecuting();
    // Any thread: ends the connection's link to the server, so that a call
    // waiting on a server that no longer answers (even a Close) returns.
    // The connection is lost afterwards and can only be closed.
    void AbortLink();

    // The statement of `sql` prepared once on this connection and kept
    // (CRecordset::keepPrepared); null where the connection keeps none.
    // Throws when the driver refuses to prepare it.
    virtual SQLHSTMT KeptStatement(const QString& sql);

    // Open recordsets, oldest first.
    void RegisterRecordset(CRecordset* rs);
    void UnregisterRecordset(CRecordset* rs);
    std::vector<CRecordset*> OpenRecordsets() const;

    SQLHENV m_henv = SQL_NULL_HENV;
    SQLHDBC m_hdbc = SQL_NULL_HDBC;

protected:
    void SetAutoCommit(bool on);

private:
    bool m_connected = false;
    bool m_inTransaction = false;
    QChar m_quote = u'"';
    mutable std::mutex m_listMutex;
    std::vector<CRecordset*> m_recordsets;
    std::vector<SQLHSTMT> m_executing;
};

namespace zq::db {

// Frees a statement handle at scope end, after leaving the executing list.
class StatementHandle {
public:
    explicit StatementHandle(CDatabase& db);
    ~StatementHandle();
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    SQLHSTMT get() const { return m_hstmt; }

private:
    CDatabase& m_db;
    SQLHSTMT m_hstmt = SQL_NULL_HSTMT;
};

// Marks a statement as executing for the life of the scope.
class ExecutingScope {
public:
    ExecutingScope(CDatabase& db, SQLHSTMT hstmt) : m_db(db), m_hstmt(hstmt) { m_db.BeginExecuting(hstmt); }
    ~ExecutingScope() { m_db.EndExecuting(m_hstmt); }
    ExecutingScope(const ExecutingScope&) = delete;
    ExecutingScope& operator=(const ExecutingScope&) = delete;

private:
    CDatabase& m_db;
    SQLHSTMT m_hstmt;
};

// Wide text to the bytes the driver receives for statements: each character
// below 256 as one byte (statements are built by the program, their literals
// already in the stored form), others through the ANSI code page.
QByteArray StatementBytes(const QString& sql);

} // namespace zq::db
