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

// A table object the edition registered for `tableID`, as the module's class
// of it (null when it is of another class). The table list raises and logs
// for a table it does not hold.
template <class T, class TableList>
T* RegisteredTable(TableList& list, std::int64_t tableID)
{
    return dynamic_cast<T*>(list.GetBase(tableID));
}

} // namespace zq::dyn
