// Telling and wording a connect refused by a database that is shut down.
#include "core/db/DatabaseShut.h"

#include "core/CZQException.h"
#include "core/db/CExtDatabase.h"

namespace zq::db {

QString DatabaseShutRefusal()
{
    return QStringLiteral("This database is closed while it is brought up to date (\"zqCreateDb --upgrade\"), or "
                          "because an upgrade of it stopped before it finished (or its administrator shut it down). "
                          "Start the program again once the upgrade has finished; if it stopped, ask the database "
                          "administrator to run \"zqCreateDb --upgrade\" again, or, where he shut it down himself, to "
                          "open it again (\"gfix -online\").");
}

QString DatabaseShutToOneRefusal()
{
    return QStringLiteral("This database is shut to all but one connection of SYSDBA or its owner (by its "
                          "administrator, or by an upgrade that was stopped before it could open the database again). "
                          "The program needs more than one connection and does not open it. Ask the database "
                          "administrator to open it to everyone: \"zqCreateDb --upgrade\" opens it (or "
                          "\"gfix -online\").");
}

void RefuseDatabaseShutToOne(CExtDatabase& db)
{
    if (db.GetDbType() != CExtDatabase::Firebird)
        return;
    // Every login may read it. 2: single-user maintenance.
    if (db.SQL(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), true) == 2)
        throw CZQException(DatabaseShutToOneRefusal());
}

QString DatabaseShutText(const QString& sqlState, const QString& error)
{
    // The driver lists the server's error codes: isc_shutdown is 335544528,
    // isc_shutinprog (while the upgrade waits for the others to go)
    // 335544506.
    if (sqlState != u"08001"
        || !(error.contains(QLatin1String("(GDS 335544528")) || error.contains(QLatin1String("(GDS 335544506"))))
        return {};
    return DatabaseShutRefusal();
}

} // namespace zq::db
