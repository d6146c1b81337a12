// Reading a record the server names by its number over a connection.
#include "core/db/NamedRecordNow.h"

#include <sqlext.h>

#include <algorithm>

namespace zq::db {

namespace {

// Column `column` of the fetched row as text (empty for NULL).
QString Column(SQLHSTMT stmt, SQLUSMALLINT column)
{
    char value[64] = {};
    SQLLEN length = 0;
    if (SQL_SUCCEEDED(SQLGetData(stmt, column, SQL_C_CHAR, value, sizeof value, &length)) && length > 0)
        return QString::fromLatin1(value).trimmed();
    return {};
}

} // namespace

NamedRecord NamedRecordNow(SQLHDBC dbc, const QString& number)
{
    if (!dbc || number.isEmpty() || number.size() > 18
        || !std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); }))
        return {};
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)))
        return {};
    // There as this transaction sees it (its own deletion included) and as
    // committed now: read committed sees both at once; a snapshot looks at
    // what is committed in a transaction of its own (which holds nothing);
    // table stability keeps its own view rather than wait for the table.
    QByteArray sql = QStringLiteral(
        "EXECUTE BLOCK RETURNS (RID_TEXT VARCHAR(40), THERE SMALLINT) AS BEGIN THERE = 0; "
        "SELECT TRIM(REG_ID), IIF(BIN_AND(COALESCE(\"TYPE\", 0), 3) = 0, 1, 0) FROM REGISTRATION WHERE ID = %1 "
        "INTO :RID_TEXT, :THERE; "
        "IF (THERE = 1 AND RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL') = 'SNAPSHOT') THEN BEGIN THERE = 0; "
        "IN AUTONOMOUS TRANSACTION DO "
        "SELECT 1 FROM REGISTRATION WHERE ID = %1 AND BIN_AND(COALESCE(\"TYPE\", 0), 3) = 0 INTO :THERE; END "
        "SUSPEND; END").arg(number).toLatin1();
    NamedRecord record;
    if (SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQLINTEGER(sql.size())))
        && SQL_SUCCEEDED(SQLFetch(stmt))) {
        record.text = Column(stmt, 1);
        record.there = Column(stmt, 2) == QLatin1String("1");
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return record;
}

} // namespace zq::db
