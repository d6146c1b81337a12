// A connect the server refused because the database is shut down: an
// upgrade shuts it to everyone but itself while it runs, and it stays so
// after an upgrade that stopped until one finishes. How the program words it.
#pragma once

#include <QString>

namespace zq::db {

// The program's words for it.
QString DatabaseShutRefusal();

// The user's text for a failed connect (SQL state 08001) whose server error
// is "database ... shutdown" or "... shutdown in progress"; empty for any
// other error.
QString DatabaseShutText(const QString& sqlState, const QString& error);

} // namespace zq::db
