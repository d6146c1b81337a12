// Long values in pieces (see LongData.h).
#include "core/db/LongData.h"

#include "core/db/CExtDatabase.h"
#include "core/db/CoreBridge.h"

#include <algorithm>
#include <vector>

using zq::db::Succeeded;

namespace zq::db {

namespace {

long long ChangedRows(SQLHSTMT h)
{
    // Stays -1 when the driver cannot give a count.
    SQLLEN rows = -1;
    return Succeeded(SQLRowCount(h, &rows)) ? static_cast<long long>(rows) : -1;
}

} // namespace

long long ExecuteWithLongData(CExtDatabase& db, const QString& sql, const LongDataWriter& writer)
{
    db.LogStatement(sql);
    StatementHandle stmt(db);
    const SQLHSTMT h = stmt.get();
    QByteArray bytes = StatementBytes(sql);
    SQLRETURN rc = SQLPrepare(h, reinterpret_cast<SQLCHAR*>(bytes.data()), SQLINTEGER(bytes.size()));
    if (!Succeeded(rc))
        db.ThrowDBException(rc, h);
    // The token SQLParamData hands back; there is only one parameter.
    static char token = 0;
    // Marks the value as sent at execution. The driver keeps the address and reads it in
    // SQLExecute, so this variable must live until then.
    SQLLEN atExec = SQL_LEN_DATA_AT_EXEC(0);
    rc = SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, 0, 0, &token, 0, &atExec);
    if (!Succeeded(rc))
        db.ThrowDBException(rc, h);
    ExecutingScope executing(db, h);
    rc = SQLExecute(h);
    // With a data-at-execution parameter the normal answer is SQL_NEED_DATA. Anything else is
    // either an error or a statement that has already finished; SQL_NO_DATA means that it changed
    // no row.
    if (rc != SQL_NEED_DATA) {
        if (!Succeeded(rc) && rc != SQL_NO_DATA)
            db.ThrowDBException(rc, h);
        return ChangedRows(h);
    }
    SQLPOINTER asked = nullptr;
    // This first call opens the parameter for SQLPutData. The token it returns needs no check, as
    // only one parameter is bound.
    rc = SQLParamData(h, &asked);
    if (rc != SQL_NEED_DATA)
        db.ThrowDBException(rc, h);
    bool anyPiece = false;
    const LongDataPut put = [&](const char* data, std::size_t size) {
        // An empty piece is not sent and does not count, so a writer that hands over nothing but
        // empty pieces still reaches the empty-value step below.
        anyPiece = anyPiece || size > 0;
        while (size > 0) {
            // A value of 150000 bytes given in one call goes out as 65536, 65536 and 18928 bytes.
            const std::size_t n = std::min(size, LongDataPiece);
            const SQLRETURN prc = SQLPutData(h, const_cast<char*>(data), SQLLEN(n));
            // The exception leaves through the writer to the catch below, which cancels the
            // statement; the error is read from the handle before that.
            if (!Succeeded(prc))
                db.ThrowDBException(prc, h);
            data += n;
            size -= n;
        }
    };
    try {
        writer(put);
    } catch (...) {
        // Abandons the values sent so far: the statement never runs.
        SQLCancel(h);
        throw;
    }
    if (!anyPiece) {
        // An empty value is one empty piece: the driver manager wants a
        // piece before the next SQLParamData.
        rc = SQLPutData(h, &token, 0);
        if (!Succeeded(rc))
            db.ThrowDBException(rc, h);
    }
    // This second call says that the value is complete, and only now does the statement run. Its
    // errors, such as a broken constraint, therefore appear here and not at SQLExecute.
    rc = SQLParamData(h, &asked);
    if (!Succeeded(rc) && rc != SQL_NO_DATA)
        db.ThrowDBException(rc, h);
    return ChangedRows(h);
}

bool ReadLongData(CExtDatabase& db, const QString& sql, const LongDataSink& sink, bool& isNull)
{
    isNull = false;
    db.LogStatement(sql);
    StatementHandle stmt(db);
    const SQLHSTMT h = stmt.get();
    QByteArray bytes = StatementBytes(sql);
    ExecutingScope executing(db, h);
    SQLRETURN rc = SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(bytes.data()), SQLINTEGER(bytes.size()));
    if (!Succeeded(rc))
        db.ThrowDBException(rc, h);
    rc = SQLFetch(h);
    // isNull is still false here, so a caller must look at the returned value first to tell a
    // missing row from an empty value.
    if (rc == SQL_NO_DATA)
        return false;
    if (!Succeeded(rc))
        db.ThrowDBException(rc, h);
    std::vector<char> piece(LongDataPiece);
    // Each SQLGetData call continues where the last one stopped. For 100000 bytes the first call
    // reports 100000 and fills the 65536-byte buffer, with SQL_SUCCESS_WITH_INFO; the second
    // reports the remaining 34464 with SQL_SUCCESS, which ends the loop.
    for (;;) {
        SQLLEN ind = 0;
        rc = SQLGetData(h, 1, SQL_C_BINARY, piece.data(), SQLLEN(piece.size()), &ind);
        if (rc == SQL_NO_DATA)
            break;
        if (!Succeeded(rc))
            db.ThrowDBException(rc, h);
        if (ind == SQL_NULL_DATA) {
            isNull = true;
            break;
        }
        // The indicator is what was left before this call (or unknown).
        const std::size_t got = ind == SQL_NO_TOTAL ? piece.size() : std::min(piece.size(), std::size_t(ind));
        // An empty value that is not NULL reaches the sink as one piece of size 0.
        sink(piece.data(), got);
        if (rc == SQL_SUCCESS)
            break;
    }
    SQLCloseCursor(h);
    return true;
}

} // namespace zq::db
