// Telling and wording the errors of a connection the server has ended.
#include "core/db/ConnectionEnded.h"

#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"

#include <string_view>

namespace zq::db {

namespace {

constexpr std::u16string_view LinkLostState = u"08S01";

} // namespace

bool IsConnectionEnded(const CDBException& e)
{
    return e.m_strSqlState == QStringView(LinkLostState);
}

QString ConnectionEndedText(const QString& sqlState, const QString& error)
{
    if (sqlState != QStringView(LinkLostState))
        return {};
    // The driver keeps the server's reason in the texts of every later call.
    if (error.contains(QLatin1String("connection shutdown"), Qt::CaseInsensitive))
        return QStringLiteral("Your connection to the database was ended by the database administrator: your access "
                              "to the database was removed (or the database was shut down). This program can read "
                              "and save nothing more; what you saved before is kept, what you did not save is not "
                              "saved. Close the program and ask your administrator.");
    return QStringLiteral("The connection to the database server was lost. This program can read and save nothing "
                          "more; what you saved before is kept, what you did not save is not saved. Close the "
                          "program and start it again when the server answers.");
}

QString EndedConnectionText(CExtDatabase& db)
{
    if (db.m_hdbc == SQL_NULL_HDBC)
        return {};
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (!Succeeded(SQLGetConnectAttr(db.m_hdbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) || dead != SQL_CD_TRUE)
        return {};
    // The driver fails every call at once with the reason it kept.
    if (db.GetDbType() != CExtDatabase::Firebird)
        return ConnectionEndedText(QStringView(LinkLostState).toString(), {});
    try {
        db.SQL2String(QStringLiteral("SELECT 1 FROM RDB$DATABASE"), true);
    } catch (const CDBException& e) {
        if (IsConnectionEnded(e))
            return e.m_strError.section(u'\n', 0, 0);
    }
    return ConnectionEndedText(QStringView(LinkLostState).toString(), {});
}

} // namespace zq::db
