// What keeps an upgrade from meeting programs at work on the database or
// stopping half-way for want of rights: it does not start as a login that
// cannot do all of it, nor while other connections are open (a program left
// open across an upgrade goes on with what its connection knew of the old
// routines and grants, and fails); from its first change to its last the
// database is shut to every other attachment, and stays so after an
// upgrade that stopped half-way (killed too) until one finishes; and
// meanwhile SCHEMA_STEP holds a row that the program refuses to open the
// database with.
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <string>

namespace zq::fb {

// Throws FbError, nothing changed, unless the session's login may run every
// statement of the upgrade and sees every connection to the database: the
// server lets only SYSDBA, the database's owner and a login in the role
// RDB$ADMIN remake what others own, make triggers on the database's own
// events and see other logins' connections. Another login's upgrade would
// run beside connections it cannot see and stop half-way. `admin` is the
// database's administrator, named where he is not its owner (a database
// belongs to the login that made or restored it: after a restore by SYSDBA
// with gbak, SYSDBA).
void refuseLoginThatCannotUpgrade(FbSession& session, const std::string& database, const std::string& admin);

// Throws FbError naming the other connections to the database (login, host
// and program), if any; the login must see them all
// (refuseLoginThatCannotUpgrade).
void refuseOtherConnections(FbSession& session, const std::string& database);

// The database's administrator: AOPTION DBADMIN, or the options' owner
// where the login may not read them. Throws FbError for a database without
// AOPTION, which is no zqDesk database.
std::string databaseAdministrator(FbSession& session, const std::string& database);

// The upgrade's session, alone on the database: its attach shuts the
// database to every other attachment, or finds it shut so by an upgrade
// that stopped. Throws FbError, nothing changed, naming the connections that
// keep it from shutting the database or why the login may not upgrade
// (refuseLoginThatCannotUpgrade, refuseOtherConnections, looked at then on a
// session of their own), or saying that the database is shut to this
// attachment and what to do.
FbSession attachAlone(const Target& target);

// Ends the upgrade's session and opens the database to every login again.
// Returns a warning where SYSDBA or the database's owner took the one
// attachment first: the database stays shut until the next upgrade.
std::string reopenToEveryone(FbSession& session, const Target& target);

// Whether the database holds the row of an unfinished upgrade (it has
// SCHEMA_STEP).
bool hasUnfinishedUpgrade(FbSession& session);

// Writes the row of an unfinished upgrade (making SCHEMA_STEP where it is
// missing), kept until markUpgradeFinished removes it.
void markUpgradeBegun(FbSession& session);
void markUpgradeFinished(FbSession& session);

} // namespace zq::fb
