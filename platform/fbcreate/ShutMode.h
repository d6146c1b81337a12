// The shutdown state a database's header holds. An attach cannot tell a
// database shut in full (nobody may attach) from one shut to one connection
// that somebody holds: both refuse with "database ... shutdown". The
// header, read as the server's statistics tool reads it, tells them apart;
// any login may read it, also of a database it may not attach to.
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
// (the embedded engine's for a local file) as `target.user`.
ShutMode shutModeOf(const Target& target);

// The state's words for an administrator: "shut to one connection of SYSDBA
// or its owner (single-user maintenance)" and so on.
const char* shutModeWords(ShutMode mode);

} // namespace zq::fb
