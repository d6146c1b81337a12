// The host's built-in console commands (the static table the host answers
// command requests from) and its table of the 17 start-up requests.
#pragma once

#include "protocol/DynProtocol.h"

#include <span>

namespace zq::host {

// Ended by a record with an empty name.
std::span<const s_DynCmd> BuiltinCommandTable();
// The 17 start-up command requests in their order, ended by a type-0 record.
std::span<const s_DynMessage> StartupCommandRequests();

} // namespace zq::host
