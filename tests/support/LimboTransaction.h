// A transaction left in limbo, as a program leaves it that ended between the
// two phases of a two-phase commit: prepared, neither committed nor rolled
// back. Its rows can be neither read nor changed until it is ended (gfix).
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <cstdint>
#include <string>

namespace zq::test {

// Runs `sql` as `writer` in a transaction of its own connection, prepares
// it, and has `ender` (SYSDBA or the database's owner) end that connection
// from the server's side, as when its program is gone. Returns the
// transaction's number; throws FbError where the server refused a step.
std::int64_t LeaveTransactionInLimbo(const zq::fb::Target& writer, const zq::fb::Target& ender,
                                     const std::string& sql);

} // namespace zq::test
