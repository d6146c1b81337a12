// The comments the database keeps for tables and columns. The names are
// bound, never written into the statement.
#include "core/db/CExtDatabase.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/db/CDBException.h"
#include "core/db/QueryParam.h"

namespace {

// Picks the catalogue query that suits the connection's database type and runs it through one
// shared reader, which trims the answer. A query left empty means that no branch matched the type:
// the reader then shows a message box and returns an empty text. A database error is logged under
// the calling method's name and still reaches the caller.
QString ReadComment(CExtDatabase& db, const char16_t* source, const QString& sql, const zq::db::QueryParams& params)
{
    if (sql.isEmpty()) {
        AppMessageBox(QStringLiteral("TODO"), MB_OK);
        return {};
    }
    try {
        return db.SQL2String(sql, true, params).trimmed();
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(QString::fromUtf16(source), LogLevel::Error, u"%s", e.m_strError);
        throw;
    }
}

} // namespace

// SQL Anywhere compares the table name as given, while the Firebird query puts both sides in upper
// case, so there the caller's spelling of the case does not matter.
QString CExtDatabase::GetTableComment(const QString& table)
{
    using zq::db::QueryParam;
    QString sql;
    if (dbType == SqlAnywhere)
        sql = QStringLiteral("SELECT st.REMARKS FROM sys.SYSTABLE st WHERE st.TABLE_NAME = ?");
    else if (dbType == Firebird)
        sql = QStringLiteral("SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE UPPER(RDB$RELATION_NAME) = UPPER(?)");
    return ReadComment(*this, u"CExtDatabase::GetTableComment", sql, {QueryParam::Text(table)});
}

QString CExtDatabase::GetTableColumnComment(const QString& table, const QString& column)
{
    using zq::db::QueryParam;
    // The markers here are column first, then table, the reverse of the Firebird query below, so
    // each query needs its own parameter list.
    if (dbType == SqlAnywhere)
        return ReadComment(*this, u"CExtDatabase::GetTableColumnComment",
                           QStringLiteral("SELECT sc.REMARKS FROM SYSCOLUMN sc, sys.SYSTABLE st WHERE sc.COLUMN_NAME = ? "
                                          "AND st.TABLE_NAME = ? AND st.TABLE_ID = sc.TABLE_ID"),
                           {QueryParam::Text(column), QueryParam::Text(table)});
    QString sql;
    if (dbType == Firebird)
        sql = QStringLiteral("SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS WHERE UPPER(RDB$RELATION_NAME) = UPPER(?) "
                             "AND UPPER(RDB$FIELD_NAME) = UPPER(?)");
    return ReadComment(*this, u"CExtDatabase::GetTableColumnComment", sql,
                       {QueryParam::Text(table), QueryParam::Text(column)});
}
