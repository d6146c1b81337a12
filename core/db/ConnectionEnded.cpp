// Telling and wording the errors of a connection the server has ended.
#include "core/db/ConnectionEnded.h"

#include "core/db/CDBException.h"

namespace zq::db {

namespace {

constexpr char16_t LinkLostState[] = u"08S01";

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

} // namespace zq::db
