// A connect the server refused because the database is shut down: an
// upgrade shuts it to everyone but itself while it runs, and it stays so
// after an upgrade that stopped until one finishes; its administrator may
// shut it too. How the program words it, and the refusal of a database shut
// to one connection that the program's first connection got into.
#pragma once

#include <QString>

class CExtDatabase;

namespace zq::db {

// The program's words for it.
QString DatabaseShutRefusal();

// The words for a database shut to one connection that SYSDBA or its owner
// attached to: the program's second connection would be refused.
QString DatabaseShutToOneRefusal();

// Throws CZQException with those words where the database `db` is connected
// to is shut so. Firebird only.
void RefuseDatabaseShutToOne(CExtDatabase& db);

// The user's text for a failed connect (SQL state 08001) whose server error
// is "database ... shutdown" or "... shutdown in progress"; empty for any
// other error.
QString DatabaseShutText(const QString& sqlState, const QString& error);

} // namespace zq::db
