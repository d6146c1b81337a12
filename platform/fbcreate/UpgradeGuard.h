// What keeps an upgrade from meeting programs at work on the database: it
// does not start while other connections are open (a program left open
// across an upgrade goes on with what its connection knew of the old
// routines and grants, and fails), and while it runs, or after it stopped
// half-way, SCHEMA_STEP holds a row that the program refuses to open the
// database with.
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <string>

namespace zq::fb {

// Throws FbError naming the other connections to the database (login, host
// and program), if any; the login must see them all (SYSDBA, the owner).
void refuseOtherConnections(FbSession& session, const std::string& database);

// Whether the database holds the row of an unfinished upgrade (it has
// SCHEMA_STEP).
bool hasUnfinishedUpgrade(FbSession& session);

// Writes the row of an unfinished upgrade (making SCHEMA_STEP where it is
// missing), kept until markUpgradeFinished removes it.
void markUpgradeBegun(FbSession& session);
void markUpgradeFinished(FbSession& session);

} // namespace zq::fb
