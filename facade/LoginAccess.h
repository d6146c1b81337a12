// Whether the login the program connected with may use the database: every
// login the program makes for a database is granted its journal (JSTATE),
// which the program reads first; a login the server refuses it for want of
// rights (a profile naming a user the database does not know) is no user of
// this database, and the connect is refused saying so.
#pragma once

#include <QString>

class CExtDatabase;

namespace zq::facade {

// The text that tells the user that `login` may not use `database` (the
// file or server path the profile names).
QString LoginMayNotUseText(const QString& login, const QString& database);

// Reads the journal at connect: a read the server refuses for want of rights
// throws CZQException with LoginMayNotUseText; other errors pass on.
// Firebird only.
void CheckLoginMayUse(CExtDatabase& db, const QString& database);

} // namespace zq::facade
