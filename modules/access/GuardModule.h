// The access administration module's state for one load (set in phase 1) and
// its message callback. Init itself is the library's export (ZqGuard.cpp).
#pragma once

#include "protocol/DynProtocol.h"

class CAppLog;
class CDynDatabase;

namespace zq::guard {

struct GuardState {
    s_DynServices* services = nullptr;
    CDynDatabase* facade = nullptr;
};

GuardState& State();
// The module log: its entries go to the host's log.
CAppLog& ModuleLog();
// The facade of the open connection; null before phase 1 or without one.
CDynDatabase* Facade();

// Registers the rows of the function and view tables that a request names.
void OnDynMessage(const s_DynMessage* message);

void Loaded(s_DynServices* services, s_DynModule* module);
// The facade goes after this: nothing of it is kept.
void Unloading();

} // namespace zq::guard
