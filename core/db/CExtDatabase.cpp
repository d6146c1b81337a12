// The system's connection (see CExtDatabase.h).
#include "core/db/CExtDatabase.h"

#include "core/db/CRecordsetU.h"
#include "core/db/CoreBridge.h"
#include "core/db/NativeErrorMap.h"
#include "core/db/TransactionScope.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"

#include <QRegularExpression>

#include <cstring>
#include <optional>
#include <utility>

using zq::db::Succeeded;
using zq::db::VariantToInt64;

namespace {

// Runs SQL over one ODBC connection, picks the statement text by dbType and turns results into
// plain values. The free functions at the end build the texts; SQL2String and the SQL overloads
// read through ReadRows and send database errors to ScalarFailed, while ExecuteSQL and
// ExecutePrepared run statements that return no rows. Work queued by AfterTransaction waits until
// CommitTrans succeeds or Rollback has ended the transaction. Prepared handles are kept until
// Close, which rolls back, closes recordsets, frees those handles and disconnects, in that order.
// The quiet error numbers decide whether a failure is logged or just thrown.
const QString kTodo = QStringLiteral("TODO");

// A server property: the first column of the first row through a plain
// recordset (no statement log, which itself asks for a property); a failure
// is logged under `source` and thrown on.
QString ReadProperty(CDatabase* db, const QString& sql, const QString& source)
{
    try {
        CRecordset rs(db);
        rs.Open(CRecordset::useDefaultType, sql, CRecordset::none);
        // Stays a null string when the query yields no row.
        QString value;
        if (!rs.IsEOF())
            rs.GetFieldValue(0, value);
        return value;
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(source, LogLevel::Error, u"%s", e.m_strError);
        throw;
    }
}

} // namespace

// ---- parameters ------------------------------------------------------------

s_DBParam::s_DBParam(s_DBParam&& other) noexcept
    : buffer(other.buffer), indicator(other.indicator), locked(std::exchange(other.locked, false)), kind(other.kind),
      binary(other.binary), text(std::move(other.text))
{
}

s_DBParam& s_DBParam::operator=(s_DBParam&& other) noexcept
{
    // Without this test a self-assignment would unlock the block and still end with locked true,
    // so the destructor would unlock it a second time.
    if (this != &other) {
        // The block held so far is released before binary is overwritten; afterwards nothing here
        // would know which block to unlock.
        if (locked && binary)
            zq::GlobalUnlock(binary->m_hData);
        buffer = other.buffer;
        indicator = other.indicator;
        // Taking the flag and clearing it in the source leaves one holder of the lock, so the
        // block is unlocked once.
        locked = std::exchange(other.locked, false);
        kind = other.kind;
        binary = other.binary;
        text = std::move(other.text);
    }
    return *this;
}

s_DBParam::~s_DBParam()
{
    if (locked && binary)
        zq::GlobalUnlock(binary->m_hData);
}

void CExtDatabase::AddParameter(const s_DBParam& param)
{
    // The position in the list is the parameter number: the first one added fills the first "?"
    // marker, the second the next.
    params.push_back(param);
}

void CExtDatabase::ClearParameters()
{
    // Destroying the entries unlocks the long binaries locked by BindParameters, so this must run
    // while the caller's CLongBinary objects still exist and after the statement has finished with
    // their data.
    params.clear();
    params.shrink_to_fit();
}

void CExtDatabase::BindParameters(SQLHSTMT hstmt)
{
    activeStatement = hstmt;
    SQLSMALLINT count = 0;
    SQLNumParams(hstmt, &count);
    SQLUSMALLINT number = 0;
    for (s_DBParam& p : params) {
        // Counted for entries that end up unbound as well, so later ones keep their marker: kinds
        // 2, 0, 3 bind markers 1 and 3 and leave 2 alone.
        ++number;
        switch (p.kind) {
        case 1: {
            if (!p.binary)
                break;
            p.indicator = SQLLEN(p.binary->m_dwDataLength);
            // ODBC reads bound data when the statement executes, not here, so the block stays
            // locked past this method. The parameter's destructor, or a move assignment over it,
            // unlocks it.
            void* data = zq::GlobalLock(p.binary->m_hData);
            p.locked = data != nullptr;
            // The indicator is passed by address and also read at execution; it and the data must
            // stay where they are until the statement has run.
            SQLBindParameter(hstmt, number, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_BINARY, SQLULEN(p.indicator), 0, data,
                             p.indicator, &p.indicator);
            break;
        }
        case 2:
        case 3:
            if (p.kind == 3) {
                // The code page would turn such a character into '?'.
                const qsizetype bad = zq::db::bridge::FirstNonAnsi(p.text);
                if (bad >= 0) {
                    // The message shows the whole character: one outside the basic plane takes two
                    // QChars, so a high surrogate is shown together with its partner. Parameters
                    // after this one are not bound.
                    CDBException e(SQL_ERROR);
                    e.m_strError = QStringLiteral("Parameter %1 holds '%2', a character the column cannot store")
                                       .arg(number)
                                       .arg(p.text.mid(bad, p.text[bad].isHighSurrogate() ? 2 : 1));
                    throw e;
                }
            }
            if (p.kind == 2)
                p.buffer.EncodeText(p.text);
            else
                p.buffer.FromWide(p.text);
            // Makes room for the terminating zero, and does so before the bind below takes the
            // buffer's address.
            p.buffer.Reserve(p.buffer.length + 1);
            // The bytes stay zero-terminated: bound without a length pointer.
            SQLBindParameter(hstmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, SQLULEN(p.buffer.length), 0,
                             p.buffer.data, 0, nullptr);
            break;
        default:
            break;
        }
    }
}

// ---- life ------------------------------------------------------------------

CExtDatabase::CExtDatabase(int type) : dbType(type)
{
    Reset();
    NewSession();
}

CExtDatabase::~CExtDatabase()
{
    // An exception leaving a destructor would end the program. If Close throws part way, its
    // remaining steps are skipped, but the parameters are still cleared.
    try {
        CExtDatabase::Close();
    } catch (...) {
        // A failing rollback at destruction has nobody to tell.
    }
    ClearParameters();
}

void CExtDatabase::Reset()
{
    // A failed rollback is logged and not passed on, so that Close can go on to release the
    // recordsets, the statements and the connection.
    if (!NoTransPending()) {
        try {
            Rollback();
        } catch (const CDBException& e) {
            zq::RootLog().LogSource(QStringLiteral("CExtDatabase::Reset"), LogLevel::Error, u"%s", e.m_strError);
        }
    }
    activeStatement = SQL_NULL_HSTMT;
    // Quiet numbers do not outlive a Reset, and therefore not a Close either; whoever relies on
    // one has to push it again.
    quietErrors.clear();
    quietErrors.shrink_to_fit();
}

void CExtDatabase::Close()
{
    Reset();
    // A recordset still open over a kept statement gives it back first.
    for (CRecordset* rs : OpenRecordsets())
        rs->Close();
    // Statement handles belong to the connection handle, so they go before the base class
    // disconnects.
    FreePreparedStatements();
    CDatabase::Close();
    // Anything stored under the old SessionId stops matching once the connection is closed, even
    // if this same object is opened again.
    NewSession();
}

void CExtDatabase::NewSession()
{
    // One counter for all connection objects, atomic because they may be created on different
    // threads. The first number given out is 1, so the initial 0 of m_session belongs to no
    // session.
    static std::atomic<std::uint64_t> sessions {0};
    m_session = ++sessions;
}

bool CExtDatabase::NoTransPending() const
{
    // An open transaction belongs to a caller: an inner writer joins it
    // instead of committing the caller's work half-way.
    return !InTransaction();
}

bool CExtDatabase::BeginTrans()
{
    const bool ok = CDatabase::BeginTrans();
    transactionMark = true;
    return ok;
}

bool CExtDatabase::CommitTrans()
{
    // A failed commit leaves the transaction open (and its work kept) for
    // the caller's rollback.
    const bool ok = CDatabase::CommitTrans();
    transactionMark = true;
    // The true tells the work that its transaction was committed; Rollback passes false.
    if (ok)
        m_afterTransaction.Run(*this, true);
    return ok;
}

bool CExtDatabase::Rollback()
{
    transactionMark = false;
    // The transaction is over even when the rollback reports an error (a
    // lost connection): its work runs either way.
    struct RunAfter {
        CExtDatabase& db;
        ~RunAfter()
        {
            // If the transaction is somehow still open, the work stays queued for its real end.
            // This runs in a destructor, so an exception leaving Run would end the program.
            if (!db.InTransaction())
                db.m_afterTransaction.Run(db, false);
        }
    } runAfter {*this};
    // The base rollback finishes or throws before runAfter is destroyed, so the check there sees
    // the state it left behind, and the work also runs while an exception passes through.
    return CDatabase::Rollback();
}

bool CExtDatabase::AfterTransaction(std::weak_ptr<const void> owner, std::int64_t key, zq::db::TransactionWork::Work work)
{
    // Queued now, the work would wait for the end of some later, unrelated transaction. The false
    // tells the caller to do it directly.
    if (!InTransaction())
        return false;
    m_afterTransaction.Add(owner, key, std::move(work));
    return true;
}

void CExtDatabase::AddTempRowsReader(const void* owner, std::function<void()> finish)
{
    // An owner has one entry at most: registering again replaces the earlier function and moves
    // the owner to the end of the list.
    RemoveTempRowsReader(owner);
    m_tempRowsReaders.emplace_back(owner, std::move(finish));
}

void CExtDatabase::RemoveTempRowsReader(const void* owner)
{
    std::erase_if(m_tempRowsReaders, [owner](const auto& reader) { return reader.first == owner; });
}

void CExtDatabase::FinishTempRowsReaders()
{
    // A reader leaves the list once it has read everything.
    while (!m_tempRowsReaders.empty()) {
        // Copied, not referenced: finish may call RemoveTempRowsReader itself, which would destroy
        // the function while it runs. The removal after it makes the loop advance even when finish
        // did not do so; if finish throws, the entry stays.
        const auto [owner, finish] = m_tempRowsReaders.front();
        finish();
        RemoveTempRowsReader(owner);
    }
}

void CExtDatabase::ThrowDBException(SQLRETURN rc, SQLHSTMT hstmt)
{
    CDatabase::ThrowDBException(rc, hstmt);
}

// ---- errors ----------------------------------------------------------------

void CExtDatabase::PushQuietError(int native)
{
    quietErrors.AddUnique(native);
}

void CExtDatabase::PopQuietError(int native)
{
    quietErrors.Remove(native);
}

// Callers here pass the result of GetNativeError, so a Firebird error has to be pushed under the
// system's number for it, not Firebird's own.
bool CExtDatabase::IsQuietError(int native) const
{
    return quietErrors.Find(native) >= 0;
}

int CExtDatabase::GetNativeError(const CDBException* e) const
{
    const int native = zq::db::ParseNativeNumber(e->m_strStateNativeOrigin);
    // ParseNativeNumber answers -1 both for a missing number and for a real "Native:-1". Looking
    // for the marker tells them apart, and a real -1 still goes through the mapping.
    if (native == -1 && !e->m_strStateNativeOrigin.contains(QLatin1String("Native:")))
        return -1;
    return zq::db::MapNativeError(dbType, native, e->m_strError);
}

void CExtDatabase::GetCustomError(CDBException* e)
{
    // Only SQL Anywhere keeps the server's message in @@cerror; when it
    // cannot be read, the driver's text stays.
    if (dbType != SqlAnywhere || m_readingCustomError || GetNativeError(e) != -297)
        return;
    // The query below must not come back here when it fails the same way.
    m_readingCustomError = true;
    // Clears the flag on every way out, including an exception the handler below does not catch; a
    // flag left set would switch off this method for the rest of the object's life.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset {m_readingCustomError};
    try {
        CRecordsetU rs(this);
        rs.Open(CRecordset::useDefaultType, QStringLiteral("SELECT @@cerror"), CRecordset::none);
        if (!rs.IsEOF()) {
            QString text;
            rs.GetFieldValue(0, text);
            e->m_strError = text;
        }
    } catch (const CException& inner) {
        zq::RootLog().LogSource(QStringLiteral("CExtDatabase::GetCustomError"), LogLevel::Error, u"%s", inner.GetMessage());
    }
}

// ---- statements ------------------------------------------------------------

void CExtDatabase::LogStatement(const QString& sql, bool sensitive)
{
    if (!logStatements)
        return;
    // For SQL Anywhere each logged statement costs one more query. It goes through ReadProperty,
    // which does not log statements; logging it would call this method again without end. An error
    // in it is thrown, so the statement about to be logged does not run.
    const QString number = dbType == SqlAnywhere ? GetConnProperty(QStringLiteral("Number")) : QString();
    zq::RootLog().Log(LogLevel::Info, u"%s", zq::db::StatementLogLine(dbType, number, sql, sensitive));
}

SQLHSTMT CExtDatabase::PreparedStatement(const QString& sql)
{
    // Held across lookup, prepare and insert, so two threads asking for the same new text cannot
    // both prepare it. It guards the map, not the use of the returned handle.
    std::lock_guard lock(m_preparedMutex);
    // The key is the exact text: two statements differing by one blank get two handles, both kept
    // until Close. Changing values therefore belong in "?" markers, not in the text.
    if (const auto it = m_prepared.find(sql); it != m_prepared.end())
        return it->second;
    SQLHSTMT h = SQL_NULL_HSTMT;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, m_hdbc, &h);
    if (!Succeeded(rc))
        ThrowDBException(rc);
    QByteArray bytes = zq::db::StatementBytes(sql);
    rc = SQLPrepare(h, reinterpret_cast<SQLCHAR*>(bytes.data()), SQLINTEGER(bytes.size()));
    if (!Succeeded(rc)) {
        // ODBC keeps the error details on the statement handle, so they are read into the
        // exception before the handle is freed. Nothing was stored in the map, and the next call
        // prepares the text anew.
        try {
            ThrowDBException(rc, h);
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_STMT, h);
            throw;
        }
    }
    m_prepared.emplace(sql, h);
    return h;
}

void CExtDatabase::FreePreparedStatements()
{
    std::lock_guard lock(m_preparedMutex);
    for (const auto& [sql, h] : m_prepared)
        SQLFreeHandle(SQL_HANDLE_STMT, h);
    // The entries must go with their handles; otherwise a lookup after reopening would return a
    // freed one.
    m_prepared.clear();
}

SQLLEN CExtDatabase::ExecutePrepared(const QString& sql, zq::db::PreparedValues& values)
{
    LogStatement(sql);
    const SQLHSTMT h = PreparedStatement(sql);
    // The caller's buffers are bound for this run only.
    struct Unbind {
        SQLHSTMT h;
        ~Unbind()
        {
            // On an error this runs while the exception unwinds, after ThrowDBException has read
            // the details from h. Further ODBC calls on the handle would discard them. Closing the
            // cursor keeps the statement prepared.
            SQLFreeStmt(h, SQL_CLOSE);
            // The kept handle would otherwise still point into the caller's values, which may be
            // gone by the next run.
            SQLFreeStmt(h, SQL_RESET_PARAMS);
        }
    } unbind {h};
    values.Bind(h, *this);
    SQLRETURN rc;
    {
        zq::db::ExecutingScope executing(*this, h);
        rc = SQLExecute(h);
    }
    // ODBC gives this answer when an UPDATE or DELETE matched no row, which is a valid result and
    // not an error.
    if (rc == SQL_NO_DATA)
        return 0;
    if (!Succeeded(rc))
        ThrowDBException(rc, h);
    // ODBC also uses -1 for a count the driver cannot tell, so a caller may see it after a
    // successful run.
    SQLLEN rows = -1;
    if (const SQLRETURN crc = SQLRowCount(h, &rows); !Succeeded(crc))
        ThrowDBException(crc, h);
    return rows;
}

bool CExtDatabase::ExecuteSQL(const QString& sql, bool inTransaction, bool sensitive)
{
    LogStatement(sql, sensitive);
    // Inside a caller's transaction the statement joins it: the caller
    // decides about commit and rollback, so errors go back to it.
    const bool owns = inTransaction && NoTransPending();
    // Kept past the handlers: the error's own text is read before the rollback.
    std::optional<zq::db::TransactionScope> transaction;
    try {
        // With inTransaction set inside a caller's transaction, owns is false: no scope is opened
        // here, and a failure is thrown instead of being answered with false.
        if (owns)
            transaction.emplace(*this);
        CDatabase::ExecuteSQL(sql);
        if (transaction)
            transaction->Commit();
        activeStatement = SQL_NULL_HSTMT;
        return true;
    } catch (CDBException& e) {
        activeStatement = SQL_NULL_HSTMT;
        GetCustomError(&e);
        zq::db::StripTrailingLineEnds(e.m_strError);
        const bool quiet = IsQuietError(GetNativeError(&e));
        // Never leave our own transaction open behind an error.
        if (transaction)
            transaction->Rollback();
        // A quiet error is thrown without a log entry or message box, even when this call owned
        // the transaction, so code that pushes a quiet number must be ready to catch.
        if (quiet)
            throw;
        zq::RootLog().LogSource(QStringLiteral("CExtDatabase::ExecuteSQL"), LogLevel::Error, u"%s\r\n%s", e.m_strError,
                          zq::db::RedactStatement(sql, sensitive));
        if (!owns)
            throw;
        // Reached when this call owned the transaction. The rollback comes first, so no
        // transaction waits open while the user reads the message.
        AppMessageBox(e.m_strError, MB_OK);
        return false;
    } catch (...) {
        activeStatement = SQL_NULL_HSTMT;
        throw;
    }
}

// The bare throw passes on the exception being handled, so this may be called from inside a catch
// block and nowhere else; without a current exception it would end the program. The quiet test
// comes first to keep such errors out of the log.
void CExtDatabase::ScalarFailed(CDBException& e, const char* operation, const QString& sql, bool throwOnError)
{
    if (IsQuietError(GetNativeError(&e)))
        throw;
    zq::RootLog().LogSource(QString::fromLatin1(operation), LogLevel::Error, u"%s\r\n%s", e.m_strError,
                            zq::db::RedactStatement(sql, false));
    if (throwOnError)
        throw;
    AppMessageBox(e.m_strError, MB_OK);
}

template <typename ReadRow>
bool CExtDatabase::ReadRows(const char* operation, const QString& sql, bool throwOnError,
                            const zq::db::QueryParams& params, SQLULEN rowsetSize, ReadRow&& readRow)
{
    try {
        // Declared inside the try, the recordset is already destroyed when ScalarFailed puts up
        // its message box.
        CRecordsetU rs(this);
        // Must precede Open, which runs the query and needs the marker values by then.
        rs.SetQueryParams(params);
        if (rowsetSize > 1)
            rs.SetRowsetSize(rowsetSize);
        rs.Open(CRecordset::useDefaultType, sql, rowsetSize > 1 ? CRecordset::useMultiRowFetch : CRecordset::none);
        // readRow answers false when it needs no further row.
        while (!rs.IsEOF() && readRow(rs))
            rs.MoveNext();
        // Also the answer for a query without rows; false means a failure that was logged and
        // shown.
        return true;
    } catch (CDBException& e) {
        ScalarFailed(e, operation, sql, throwOnError);
        return false;
    }
}

QString CExtDatabase::SQL2String(const QString& sql, bool throwOnError, const zq::db::QueryParams& params)
{
    QString text;
    ReadRows("SQL2String::SQL", sql, throwOnError, params, 1, [&](CRecordsetU& rs) {
        rs.GetFieldValue(0, text);
        return false;
    });
    // Empty for no row, for an empty value and for a failure that was shown, so a caller who must
    // tell these apart needs throwOnError.
    return text;
}

std::int64_t CExtDatabase::SQL(const QString& sql, bool throwOnError, const zq::db::QueryParams& params)
{
    std::int64_t value = 0;
    ReadRows("CExtDatabase::SQL", sql, throwOnError, params, 1, [&](CRecordsetU& rs) {
        CDBVariant v;
        rs.GetFieldValue(0, v);
        value = VariantToInt64(v);
        return false;
    });
    // A failure that was shown also gives 0, the same as a query without rows.
    return value;
}

bool CExtDatabase::SQL(CExtIDArray& out, const QString& sql, bool throwOnError, const zq::db::QueryParams& params)
{
    CDBVariant v;
    // Fetched in rowsets of 200, as ID lists can be long: 450 rows come as 200, 200 and 50. The
    // callback still sees one row at a time.
    return ReadRows("CExtDatabase::SQL", sql, throwOnError, params, 200, [&](CRecordsetU& rs) {
        rs.GetFieldValue(0, v);
        // Appended to what the array already holds. After a failure half-way, the rows read so far
        // stay in it.
        out.push_back(VariantToInt64(v));
        return true;
    });
}

bool CExtDatabase::SQL(CExtStringArray& out, const QString& sql, bool throwOnError, const zq::db::QueryParams& params)
{
    return ReadRows("CExtDatabase::SQL", sql, throwOnError, params, 1, [&](CRecordsetU& rs) {
        QString text;
        rs.GetFieldValue(0, text);
        out.push_back(text);
        return true;
    });
}

bool CExtDatabase::SQL(CIDPairArray& out, const QString& sql, bool throwOnError, const zq::db::QueryParams& params)
{
    // Declared outside the callback so that the two variants are reused from row to row. The query
    // must return at least two columns.
    CDBVariant first, second;
    return ReadRows("CExtDatabase::SQL", sql, throwOnError, params, 1, [&](CRecordsetU& rs) {
        rs.GetFieldValue(0, first);
        rs.GetFieldValue(1, second);
        out.push_back(s_IDPair {VariantToInt64(first), VariantToInt64(second)});
        return true;
    });
}

bool CExtDatabase::SQL(const QString& sql, std::int64_t* first, std::int64_t* second, bool throwOnError,
                       const zq::db::QueryParams& params)
{
    CDBVariant a, b;
    return ReadRows("CExtDatabase::SQL", sql, throwOnError, params, 1, [&](CRecordsetU& rs) {
        // Both columns are read before either target is written, so an error on the second leaves
        // the caller's two values as they were. Neither pointer may be null when a row comes back.
        rs.GetFieldValue(0, a);
        rs.GetFieldValue(1, b);
        *first = VariantToInt64(a);
        *second = VariantToInt64(b);
        return false;
    });
}

// ---- dialect operations ----------------------------------------------------

QString CExtDatabase::GetConnProperty(const QString& name, const QString& connection)
{
    if (dbType != SqlAnywhere) {
        AppMessageBox(kTodo, MB_OK);
        return QString();
    }
    return ReadProperty(this, zq::db::ConnPropertyStatement(name, connection),
                        QStringLiteral("CExtDatabase::GetConnProperty"));
}

QString CExtDatabase::GetDBProperty(const QString& name)
{
    // Other database types get an empty string without the message box that GetConnProperty shows.
    if (dbType != SqlAnywhere)
        return QString();
    return ReadProperty(this, zq::db::DBPropertyStatement(name), QStringLiteral("CExtDatabase::GetDBProperty"));
}

CTimestamp CExtDatabase::Now()
{
    const QString sql = zq::db::NowStatement(dbType);
    if (sql.isEmpty())
        AppMessageBox(kTodo, MB_OK);
    try {
        CRecordsetU rs(this);
        rs.Open(CRecordset::useDefaultType, sql, CRecordset::readOnly);
        if (rs.IsEOF())
            return CTimestamp();
        CDBVariant v;
        rs.GetFieldValue(0, v);
        // A value that is not a date gives a default timestamp, just as a missing row does.
        if (v.m_kind != CDBVariant::Kind::Date)
            return CTimestamp();
        CTimestamp t;
        // The bytes are copied as they are, so both types need the same layout. The assertion
        // catches a difference in size, but not fields in another order.
        static_assert(sizeof t == sizeof v.m_date);
        std::memcpy(static_cast<void*>(&t), &v.m_date, sizeof t);
        return t;
    } catch (CDBException& e) {
        if (!IsQuietError(GetNativeError(&e)))
            zq::RootLog().LogSource(QStringLiteral("CExtDatabase::Now"), LogLevel::Error, u"%s", e.m_strError);
        throw;
    }
}

std::int64_t CExtDatabase::GenerateID(const QString& table)
{
    QString sql = zq::db::GenerateIDStatement(dbType, table);
    if (sql.isEmpty()) {
        AppMessageBox(kTodo, MB_OK);
        sql = table;
    }
    try {
        CRecordsetU rs(this);
        rs.Open(CRecordset::useDefaultType, sql, CRecordset::none);
        // A query without a row gives 0 instead of an exception, so 0 must not be taken for a new
        // ID.
        if (rs.IsEOF())
            return 0;
        CDBVariant v;
        rs.GetFieldValue(0, v);
        return VariantToInt64(v);
    } catch (CDBException& e) {
        if (!IsQuietError(GetNativeError(&e)))
            zq::RootLog().LogSource(QStringLiteral("CExtDatabase::GenerateID"), LogLevel::Error, u"%s", e.m_strError);
        throw;
    }
}

QString CExtDatabase::GetUser()
{
    const QString sql = zq::db::UserStatement(dbType);
    if (sql.isEmpty()) {
        AppMessageBox(kTodo, MB_OK);
        return QString();
    }
    // With throwOnError false a failure is shown and the name comes back empty; a quiet error is
    // still thrown.
    return SQL2String(sql, false);
}

int CExtDatabase::GetRowCount(const QString& table)
{
    // A failure that was shown gives 0, the same as an empty table. The 64-bit count is narrowed
    // to int, which holds up to 2147483647.
    return int(SQL(zq::db::RowCountStatement(table), false));
}

QString CExtDatabase::Text2DB(const QString& text)
{
    // The text is turned into its stored bytes, and those bytes are then read as ANSI characters.
    // The result carries the stored form and can differ from the input in length and look.
    const QByteArray bytes = zq::db::bridge::EncodeStored(text);
    return zq::db::bridge::FromAnsi(bytes.constData(), bytes.size());
}

// ---- SQL texts -------------------------------------------------------------

namespace zq::db {

QString NowStatement(int dbType)
{
    switch (dbType) {
    case CExtDatabase::SqlAnywhere: return QStringLiteral("SELECT NOW(*)");
    // Firebird's SELECT needs a FROM, and RDB$DATABASE is its system table with exactly one row.
    case CExtDatabase::Firebird: return QStringLiteral("SELECT CAST('NOW' AS TIMESTAMP) FROM RDB$DATABASE;");
    default: return QString();
    }
}

QString GenerateIDStatement(int dbType, const QString&)
{
    // Every ID of every table comes from the one sequence GLOBAL.
    switch (dbType) {
    // Reading the value also advances the sequence, so two calls do not get the same number.
    case CExtDatabase::SqlAnywhere: return QStringLiteral("SELECT NEXTVAL('GLOBAL')");
    // In Firebird this form selects from a stored procedure, so the database must define NEXTVAL
    // with an output column AVAL.
    case CExtDatabase::Firebird: return QStringLiteral("SELECT AVAL FROM NEXTVAL('GLOBAL')");
    default: return QString();
    }
}

QString UserStatement(int dbType)
{
    switch (dbType) {
    case CExtDatabase::SqlAnywhere: return QStringLiteral("SELECT USER;");
    case CExtDatabase::Firebird: return QStringLiteral("SELECT USER FROM RDB$DATABASE;");
    default: return QString();
    }
}

QString ConnPropertyStatement(const QString& name, const QString& connection)
{
    // Null, the default argument, asks about the current connection. An empty but non-null string
    // takes the second form and gives "('Number', )", which is not valid SQL; the connection "7"
    // gives "('Number', 7)".
    if (connection.isNull())
        return QStringLiteral("select connection_property ('%1')").arg(name);
    return QStringLiteral("select connection_property ('%1', %2)").arg(name, connection);
}

QString DBPropertyStatement(const QString& name)
{
    return QStringLiteral("select db_property ('%1')").arg(name);
}

QString RowCountStatement(const QString& table)
{
    // The quotes let a reserved word such as ORDER serve as a table name.
    return QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table);
}

QString RedactStatement(const QString& sql, bool sensitive)
{
    // Compiled once, on first use. The word boundaries ask for whole words in any case: "pwd"
    // counts, "PWD_OLD" does not, because the underscore is a word character.
    static const QRegularExpression secretWords(QStringLiteral("\\b(PASSWORD|IDENTIFIED\\s+BY|PWD)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    // One such word makes every literal of the statement go, as the pattern cannot tell which of
    // them is the password.
    if (!sensitive && !sql.contains(secretWords))
        return sql;
    // Every literal goes: '...' with doubled quotes inside.
    static const QRegularExpression literal(QStringLiteral("'(?:[^']|'')*'"));
    QString out = sql;
    // For example, IDENTIFIED BY 'a''b' becomes IDENTIFIED BY '***': the doubled quote stays
    // inside the match, so no tail of the literal is left over. An empty literal becomes '***' as
    // well.
    out.replace(literal, QStringLiteral("'***'"));
    return out;
}

QString StatementLogLine(int dbType, const QString& connectionNumber, const QString& sql, bool sensitive)
{
    const QString text = RedactStatement(sql, sensitive);
    // Both values go into one arg call, which fills the places in a single pass. With two chained
    // calls, a "%2" inside the first value would be filled as well.
    if (dbType == CExtDatabase::SqlAnywhere)
        return QStringLiteral("SQL (%1): %2").arg(connectionNumber, text);
    return QStringLiteral("SQL: ") + text;
}

int ParseNativeNumber(const QString& text)
{
    // For "State:S0002,Native:-141,Origin:[x]" the marker is at 12, reading starts 7 characters on
    // at 19, and the result is -141.
    const qsizetype at = text.indexOf(QLatin1String("Native:"));
    if (at < 0)
        return -1;
    // The whole number: reading a fixed number of characters would turn
    // -2101 into -210 (a quiet number).
    return int(TextToInt64(QStringView(text).mid(at + 7)));
}

} // namespace zq::db
