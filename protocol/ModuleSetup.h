// The start of every module library's load and the lookup of the table
// objects it borrows once connected. Header-only, so that modules share it
// without linking the host.
#pragma once

#include "protocol/DynProtocol.h"

#include "core/CAppLog.h"

#include <cstdint>

namespace zq::dyn {

// Phase 1's common part: the module's state starts clean (the library may
// stay mapped between loads), keeps the host's services and facade, and the
// module's log hands its entries to the host's log. `State` holds at least
// `services` and `facade`.
template <class State>
void StartModuleLoad(State& state, CAppLog& log, s_DynServices* services)
{
    state = State {};
    state.services = services;
    state.facade = services->GetDatabase ? services->GetDatabase() : nullptr;
    log.SetOutput(services->GetLog ? services->GetLog() : nullptr, nullptr, CAppLog::DefaultCapacity);
}

} // namespace zq::dyn
