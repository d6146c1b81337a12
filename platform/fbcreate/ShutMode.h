// A database's shutdown state, read from its header and set, through the
// services manager as the server's own tools do (gstat -h, gfix -shut and
// -online). An attach cannot tell a database shut in full (nobody may
// attach) from one shut to one connection that somebody holds: both refuse
// with "database ... shutdown". The header tells them apart; any login may
// read it, also of a database it may not attach to.
#pragma once

#include "platform/fbcreate/FbSession.h"

namespace zq::fb {

enum class ShutMode {
    Open,     // to every login
    Multi,    // to SYSDBA and the owner (gfix -shut multi)
    Single,   // to one connection of SYSDBA or the owner (gfix -shut single; an upgrade)
    Full,     // to nobody (gfix -shut full)
    Unknown,  // the header could not be read
};

// The database's state, read through the services manager of its server
// (the embedded engine's for a local file) as `target.user`; Unknown where
// the header is not read. readShutMode throws the manager's refusal instead.
ShutMode shutModeOf(const Target& target);
ShutMode readShutMode(const Target& target);

// Shuts the database to `mode` (Multi: SYSDBA and the owner; Single: one
// connection of them; Full: nobody), as gfix does. `Forced` ("-force 0"):
// at once, every other attachment ended (its transactions rolled back),
// whatever attaches are under way. `Waiting` ("-attach 0"): the server
// gives the others a moment to end, taking no new attachment meanwhile, and
// refuses where one is still there ("database shutdown unsuccessful",
// isc_shutfail). Throws FbError with the server's answer: also isc_no_priv
// for a login other than SYSDBA and the owner, isc_bad_shutdown_mode for a
// database shut so (or further) already, which the server checks before
// anything else. Taking no attachment of its own that stays, it leaves the
// one connection of Single to whoever attaches first.
enum class Shutdown { Forced, Waiting };
void shutDatabase(const Target& target, ShutMode mode, Shutdown how);

// Opens a shut database again to `mode` (Open: everyone; Multi: SYSDBA and
// the owner), as "gfix -online" does. Refused as "database ... shutdown"
// while a connection holds the one place of a database shut to one.
void bringOnline(const Target& target, ShutMode mode);

// The state's words for an administrator: "shut to one connection of SYSDBA
// or its owner (single-user maintenance)" and so on.
const char* shutModeWords(ShutMode mode);

} // namespace zq::fb
