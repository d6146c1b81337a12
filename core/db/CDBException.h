// The database error raised by the connection and recordset layer: the ODBC
// return code, the driver's error text and the "State:..,Native:..,Origin:.."
// text with one part per diagnostic record.
#pragma once

#include "core/CException.h"

#include <QString>

#include <sql.h>
#include <sqlext.h>


class CDBException : public CException {
public:
    // A code the layer raises itself: a column number outside the result.
    static constexpr SQLRETURN FieldNotFound = 1026;
    // Edit, Update or Delete without a current row or edit mode.
    static constexpr SQLRETURN NoCurrentRecord = 1027;
    // A write that changed no row (the row vanished or the cursor moved).
    static constexpr SQLRETURN NoRowsAffected = 1028;

    CDBException() = default;
    explicit CDBException(SQLRETURN retCode) : m_nRetCode(retCode) {}

    // Fills the texts from the diagnostic records of the handles (statement
    // first, then connection, then environment); own codes get own texts.
    void BuildErrorString(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt);

    QString GetMessage() const override { return m_strError; }
    // Shown as any error, but the database's refusal of a write because the
    // record was changed is held back while a caller asks about the change
    // itself (RecordChangeAsked).
    int ReportError(unsigned style = 0, unsigned messageId = 0) const override;

    SQLRETURN m_nRetCode = SQL_ERROR;
    QString m_strError;
    QString m_strStateNativeOrigin;
    // The SQL state and native number of the first diagnostic record.
    QString m_strSqlState;
    long m_nNative = 0;
    bool m_bHasNative = false;
    // The database refused a new record's number or RID text as one an
    // earlier record had (the writer takes the next number then).
    bool m_bRecordKeyTaken = false;
    // The database refused the write because another user changed the
    // record since the version the save named (ZQ_RECORD_CHANGED).
    bool m_bRecordChanged = false;
};

namespace zq::db {

// Removes every trailing carriage return and line feed.
void StripTrailingLineEnds(QString& text);

// Throws a CDBException built from the handles' diagnostics.
[[noreturn]] void ThrowFromHandles(SQLRETURN rc, SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt);

// True for the return codes that mean success.
inline bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

} // namespace zq::db
