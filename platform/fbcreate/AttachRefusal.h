// A database the server or the engine would not let a session make or
// attach to, said in words that tell what to do where the server's own do
// not: a server that cannot be reached, a login that may not create
// databases, a file where a new database was to be made, an embedded file
// another program has open.
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <string>

namespace zq::fb {

// The refusal of a creation where a file is already, embedded or on a server.
std::string existingDatabaseFile(const std::string& database);

// Throws the refusal of `e` (from making or attaching to `target`) in those
// words, or `e` itself.
[[noreturn]] void rethrowAttachRefusal(const FbError& e, const Target& target);

} // namespace zq::fb
