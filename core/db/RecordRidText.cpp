// Reading a record's RID text by its number over a connection.
#include "core/db/RecordRidText.h"

#include <sqlext.h>

#include <algorithm>

namespace zq::db {

// Looks up one registration's RID text with a statement handle of its own on the caller's
// connection, and turns every failure into an empty text.
QString RecordRidText(SQLHDBC dbc, const QString& number)
{
    // The digits go into the SQL text itself and are not bound, so other characters or more than
    // 18 of them stop here.
    if (!dbc || number.isEmpty() || number.size() > 18
        || !std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); }))
        return {};
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)))
        return {};
    QString text;
    QByteArray sql = QStringLiteral("SELECT TRIM(REG_ID) FROM REGISTRATION WHERE ID = %1").arg(number).toLatin1();
    if (SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQLINTEGER(sql.size())))
        && SQL_SUCCEEDED(SQLFetch(stmt))) {
        char value[64] = {};
        SQLLEN length = 0;
        // A NULL column reports the length -1 (SQL_NULL_DATA), so NULL and blank values both leave
        // the text empty.
        if (SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_CHAR, value, sizeof value, &length)) && length > 0)
            text = QString::fromLatin1(value).trimmed();
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return text;
}

} // namespace zq::db
