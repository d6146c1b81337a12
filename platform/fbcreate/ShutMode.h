// A database's shutdown state, read from its header and set, through the
// services manager as the server's own tools do (gstat -h, gfix -shut and
// -online). An attach cannot tell a database shut in full (nobody may
// attach) from one shut to one connection that somebody holds: both refuse
// with "database ... shutdown". The header tells them apart; any login may
// read it, also of a database it may not attach to.
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <chrono>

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
// connection of them; Full: nobody), as "gfix -shut <mode> -attach <wait>"
// does: the server takes no new attachment meanwhile and waits up to `wait`
// (at least a second) for the others to end; where one is still there it
// refuses ("database shutdown unsuccessful", isc_shutfail) and nothing
// changes. It never ends another's attachment: a shutdown that does
// ("-force") while others work or attach can crash the server or leave
// their calls unanswered for good. Throws FbError with the server's answer:
// also isc_no_priv for a login other than SYSDBA and the owner,
// isc_bad_shutdown_mode for a database shut so (or further) already, which
// the server checks before anything else. Taking no attachment of its own
// that stays, it leaves the one connection of Single to whoever attaches
// first.
void shutDatabase(const Target& target, ShutMode mode, std::chrono::seconds wait);

// Opens a shut database again to `mode` (Open: everyone; Multi: SYSDBA and
// the owner), as "gfix -online" does. Refused as "database ... shutdown"
// while a connection holds the one place of a database shut to one.
void bringOnline(const Target& target, ShutMode mode);

// The state's words for an administrator: "shut to one connection of SYSDBA
// or its owner (single-user maintenance)" and so on.
const char* shutModeWords(ShutMode mode);

} // namespace zq::fb
