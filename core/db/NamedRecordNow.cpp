// Reading a record the server names by a number over a connection.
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

// There as this transaction sees it (its own deletion included) and as
// committed now: read committed sees both at once; a snapshot looks at what
// is committed in a transaction of its own (which holds nothing); table
// stability keeps its own view rather than wait for the table.
QString RecordSql(const QString& number)
{
    return QStringLiteral(
        "EXECUTE BLOCK RETURNS (RID_TEXT VARCHAR(40), THERE SMALLINT) AS BEGIN THERE = 0; "
        "SELECT TRIM(REG_ID), IIF(BIN_AND(COALESCE(\"TYPE\", 0), 3) = 0, 1, 0) FROM REGISTRATION WHERE ID = %1 "
        "INTO :RID_TEXT, :THERE; "
        "IF (THERE = 1 AND RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL') = 'SNAPSHOT') THEN BEGIN THERE = 0; "
        "IN AUTONOMOUS TRANSACTION DO "
        "SELECT 1 FROM REGISTRATION WHERE ID = %1 AND BIN_AND(COALESCE(\"TYPE\", 0), 3) = 0 INTO :THERE; END "
        "SUSPEND; END").arg(number);
}

// The same of the task whose row of TASK is `row`. A transaction that
// deleted the row itself (the deletion a colleague's tie met) reads its
// task as committed now, as a snapshot reads whether it is there.
QString TaskRowSql(const QString& row)
{
    const QString task = QStringLiteral(
        "SELECT TRIM(r.REG_ID), IIF(BIN_AND(COALESCE(r.\"TYPE\", 0), 3) = 0, 1, 0) FROM TASK t "
        "JOIN REGISTRATION r ON r.ID = t.REG_ID WHERE t.ID = %1").arg(row);
    return QStringLiteral(
        "EXECUTE BLOCK RETURNS (RID_TEXT VARCHAR(40), THERE SMALLINT) AS "
        "DECLARE VARIABLE ISOLATION VARCHAR(30); DECLARE VARIABLE NOW_TEXT VARCHAR(40); "
        "DECLARE VARIABLE NOW_THERE SMALLINT = 0; BEGIN THERE = 0; "
        "ISOLATION = RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL'); "
        "%1 INTO :RID_TEXT, :THERE; "
        "IF (ISOLATION = 'SNAPSHOT' OR (ISOLATION = 'READ COMMITTED' AND RID_TEXT IS NULL)) THEN BEGIN "
        "IN AUTONOMOUS TRANSACTION DO %1 INTO :NOW_TEXT, :NOW_THERE; "
        "RID_TEXT = COALESCE(RID_TEXT, NOW_TEXT); THERE = NOW_THERE; END "
        "SUSPEND; END").arg(task);
}

} // namespace

NamedRecord NamedRecordNow(SQLHDBC dbc, const QString& number, NumberOf of)
{
    if (!dbc || number.isEmpty() || number.size() > 18
        || !std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); }))
        return {};
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)))
        return {};
    QByteArray sql = (of == NumberOf::TaskRow ? TaskRowSql(number) : RecordSql(number)).toLatin1();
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
