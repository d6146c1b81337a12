// The ODBC connection (see CDatabase.h).
#include "core/db/CDatabase.h"

#include "core/db/CRecordset.h"
#include "core/db/CoreBridge.h"

#include <algorithm>
#include <utility>

using zq::db::Succeeded;

// Opens an ODBC connection, runs statements on it and ends its transactions, throwing an exception
// built from the handles' diagnostics when the driver refuses a connect, commit or statement.
// OpenEx drops an earlier connection, then allocates the environment and the connection handle;
// Close releases them in reverse order. BeginTrans switches auto-commit off, and CommitTrans or
// Rollback switches it on again. One mutex guards the recordset list and the list of executing
// statements, through which another thread can cancel work while the owner waits in the driver.
CDatabase::CDatabase() = default;

CDatabase::~CDatabase()
{
    try {
        // Derived parts are already gone here, so an override of Close cannot run; a derived class
        // has to do its own closing earlier.
        CDatabase::Close();
    } catch (...) {
        // Closing in a destructor must not throw; the handles are freed anyway.
    }
}

bool CDatabase::OpenEx(const QString& connect, unsigned options)
{
    Close();
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_henv);
    if (!Succeeded(rc))
        ThrowDBException(rc);
    // The ODBC version must be set before a connection handle is allocated, or the driver manager
    // answers with a function sequence error.
    SQLSetEnvAttr(m_henv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    rc = SQLAllocHandle(SQL_HANDLE_DBC, m_henv, &m_hdbc);
    if (!Succeeded(rc))
        ThrowDBException(rc);
    if (options & openReadOnly)
        SQLSetConnectAttr(m_hdbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);

    QByteArray bytes = connect.toUtf8();
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    rc = SQLDriverConnect(m_hdbc, nullptr, reinterpret_cast<SQLCHAR*>(bytes.data()), SQLSMALLINT(bytes.size()), out,
                          sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
    // The connection string holds the password: wipe our copies at once.
    bytes.fill('\0');
    std::fill(std::begin(out), std::end(out), SQLCHAR(0));
    if (!Succeeded(rc)) {
        // The diagnostics live in the handles, so the exception is built before they are freed.
        // Resetting both members keeps a later Close from freeing them twice.
        CDBException e(rc);
        e.BuildErrorString(m_henv, m_hdbc, SQL_NULL_HSTMT);
        SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_henv);
        m_hdbc = SQL_NULL_HDBC;
        m_henv = SQL_NULL_HENV;
        throw e;
    }
    m_connected = true;
    m_inTransaction = false;

    SQLCHAR quote[8] = {};
    SQLSMALLINT quoteLen = 0;
    // A driver without quoted identifiers reports a blank; m_quote then keeps the value it had.
    if (Succeeded(SQLGetInfo(m_hdbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &quoteLen)) && quoteLen == 1 &&
        quote[0] != ' ')
        m_quote = QChar(quote[0]);
    return true;
}

void CDatabase::Close()
{
    // Recordsets still open would keep statement handles of a freed
    // connection: close them first.
    for (CRecordset* rs : OpenRecordsets())
        rs->Close();
    if (m_hdbc != SQL_NULL_HDBC) {
        if (m_connected) {
            // SQLDisconnect refuses while a transaction is open, so unfinished work is rolled back
            // first.
            if (m_inTransaction)
                SQLEndTran(SQL_HANDLE_DBC, m_hdbc, SQL_ROLLBACK);
            // Runs without the mutex, so AbortLink can still get in and end a disconnect that
            // waits on a silent server.
            SQLDisconnect(m_hdbc);
        }
        // AbortLink() of another thread uses the handle until it is gone.
        SQLHDBC freed = SQL_NULL_HDBC;
        {
            std::lock_guard lock(m_listMutex);
            // Once swapped, AbortLink finds null and leaves the handle alone, so the freeing
            // itself needs no lock.
            std::swap(freed, m_hdbc);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, freed);
    }
    if (m_henv != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, m_henv);
        m_henv = SQL_NULL_HENV;
    }
    m_connected = false;
    m_inTransaction = false;
}

void CDatabase::SetAutoCommit(bool on)
{
    const SQLRETURN rc = SQLSetConnectAttr(
        m_hdbc, SQL_ATTR_AUTOCOMMIT,
        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), 0);
    if (!Succeeded(rc))
        ThrowDBException(rc);
}

bool CDatabase::SetIsolation(Isolation isolation)
{
    const SQLULEN level = isolation == Isolation::Snapshot         ? SQL_TXN_REPEATABLE_READ
                          : isolation == Isolation::TableStability ? SQL_TXN_SERIALIZABLE
                                                                   : SQL_TXN_READ_COMMITTED;
    return Succeeded(SQLSetConnectAttr(m_hdbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(level), 0));
}

void CDatabase::SetReadOnly(bool on)
{
    const SQLRETURN rc = SQLSetConnectAttr(
        m_hdbc, SQL_ATTR_ACCESS_MODE,
        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(on ? SQL_MODE_READ_ONLY : SQL_MODE_READ_WRITE)), 0);
    if (!Succeeded(rc))
        ThrowDBException(rc);
}

bool CDatabase::BeginTrans()
{
    if (!IsOpen())
        return false;
    SetAutoCommit(false);
    // Set only after the switch succeeded: when the driver refuses, the exception leaves the flag
    // false and Close attempts no rollback.
    m_inTransaction = true;
    return true;
}

bool CDatabase::CommitTrans()
{
    if (!IsOpen())
        return false;
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_hdbc, SQL_COMMIT);
    if (!Succeeded(rc)) {
        // The transaction stays open: the caller rolls it back.
        ThrowDBException(rc);
    }
    m_inTransaction = false;
    SetAutoCommit(true);
    return true;
}

bool CDatabase::Rollback()
{
    if (!IsOpen())
        return false;
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_hdbc, SQL_ROLLBACK);
    // Cleared before rc is examined, unlike in CommitTrans: a failed rollback is thrown, but the
    // object no longer counts as being in a transaction.
    m_inTransaction = false;
    SetAutoCommit(true);
    if (!Succeeded(rc))
        ThrowDBException(rc);
    return true;
}

void CDatabase::ExecuteSQL(const QString& sql)
{
    zq::db::StatementHandle stmt(*this);
    const SQLHSTMT h = stmt.get();
    OnSetOptions(h);
    BindParameters(h);
    QByteArray bytes = zq::db::StatementBytes(sql);
    SQLRETURN rc;
    {
        // Declared after stmt and so destroyed before it, even on a throw: the handle leaves the
        // executing list before it is freed.
        zq::db::ExecutingScope executing(*this, h);
        rc = SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(bytes.data()), SQLINTEGER(bytes.size()));
        // SQL_NO_DATA is no failure here: an UPDATE or DELETE that matched no row answers with it.
        if (rc != SQL_NO_DATA && !Succeeded(rc))
            ThrowDBException(rc, h);
        // Drain every result the statement produced.
        for (;;) {
            // A result without columns, such as an UPDATE's, skips the fetching. For a SELECT of 3
            // rows, three fetches succeed and the fourth gives SQL_NO_DATA, the one accepted end;
            // another code is thrown.
            SQLSMALLINT cols = 0;
            if (const SQLRETURN crc = SQLNumResultCols(h, &cols); !Succeeded(crc))
                ThrowDBException(crc, h);
            if (cols > 0) {
                while (Succeeded(rc = SQLFetch(h))) {
                }
                if (rc != SQL_NO_DATA)
                    ThrowDBException(rc, h);
            }
            rc = SQLMoreResults(h);
            if (rc == SQL_NO_DATA)
                break;
            if (!Succeeded(rc)) {
                // A driver without further results answers an error here.
                break;
            }
        }
    }
}

void CDatabase::BindParameters(SQLHSTMT) {}

void CDatabase::OnSetOptions(SQLHSTMT) {}

SQLHSTMT CDatabase::KeptStatement(const QString&)
{
    return SQL_NULL_HSTMT;
}

void CDatabase::ThrowDBException(SQLRETURN rc, SQLHSTMT hstmt)
{
    zq::db::ThrowFromHandles(rc, m_henv, m_hdbc, hstmt);
}

void CDatabase::BeginExecuting(SQLHSTMT hstmt)
{
    std::lock_guard lock(m_listMutex);
    m_executing.push_back(hstmt);
}

void CDatabase::EndExecuting(SQLHSTMT hstmt)
{
    std::lock_guard lock(m_listMutex);
    auto it = std::find(m_executing.begin(), m_executing.end(), hstmt);
    // An absent handle is ignored, because StatementHandle's destructor asks again after
    // ExecutingScope has already removed it.
    if (it != m_executing.end())
        m_executing.erase(it);
}

int CDatabase::CancelExecuting()
{
    std::lock_guard lock(m_listMutex);
    // Holding the mutex makes EndExecuting wait, so a listed handle cannot be freed while it is
    // being cancelled. The count returned is of statements asked to stop, whatever SQLCancel
    // answered.
    for (SQLHSTMT h : m_executing)
        SQLCancel(h);
    return int(m_executing.size());
}

void CDatabase::AbortLink()
{
    std::lock_guard lock(m_listMutex);
    if (m_hdbc != SQL_NULL_HDBC)
        SQLCancelHandle(SQL_HANDLE_DBC, m_hdbc);
}

void CDatabase::RegisterRecordset(CRecordset* rs)
{
    std::lock_guard lock(m_listMutex);
    m_recordsets.push_back(rs);
}

void CDatabase::UnregisterRecordset(CRecordset* rs)
{
    std::lock_guard lock(m_listMutex);
    std::erase(m_recordsets, rs);
}

std::vector<CRecordset*> CDatabase::OpenRecordsets() const
{
    std::lock_guard lock(m_listMutex);
    // Returns a copy, so Close can walk it without holding the mutex, which UnregisterRecordset
    // also takes and which is not recursive.
    return m_recordsets;
}

namespace zq::db {

StatementHandle::StatementHandle(CDatabase& db) : m_db(db)
{
    const SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, db.m_hdbc, &m_hstmt);
    if (!Succeeded(rc)) {
        // A throwing constructor gets no destructor call, and since the allocation failed there is
        // no handle left to free.
        m_hstmt = SQL_NULL_HSTMT;
        db.ThrowDBException(rc);
    }
}

StatementHandle::~StatementHandle()
{
    if (m_hstmt != SQL_NULL_HSTMT) {
        m_db.EndExecuting(m_hstmt);
        SQLFreeHandle(SQL_HANDLE_STMT, m_hstmt);
    }
}

QByteArray StatementBytes(const QString& sql)
{
    return bridge::ToAnsi(sql);
}

} // namespace zq::db
