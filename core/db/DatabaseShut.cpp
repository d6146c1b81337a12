// Telling and wording a connect refused by a database that is shut down.
#include "core/db/DatabaseShut.h"

namespace zq::db {

QString DatabaseShutRefusal()
{
    return QStringLiteral("This database is closed while it is brought up to date (\"zqCreateDb --upgrade\"), or "
                          "because an upgrade of it stopped before it finished (or its administrator shut it down). "
                          "Start the program again once the upgrade has finished; if it stopped, ask the database "
                          "administrator to run \"zqCreateDb --upgrade\" again.");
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
