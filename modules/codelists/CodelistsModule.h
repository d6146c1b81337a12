// The code-lists module's state for one load (reset in phase 1), its phases
// and its message callback. Init itself is the library's export (ZqCodebook.cpp).
#pragma once

#include "protocol/DynProtocol.h"

#include "core/CAppLog.h"

class CDataAccessObjectBase;

namespace zq::codelists {

struct CodelistsState {
    s_DynServices* services = nullptr;
    CDynDatabase* facade = nullptr;
    // The CURRENCY table object of the table list (phase 3).
    CDataAccessObjectBase* currency = nullptr;
};

CodelistsState& State();
// The module's own log, its output the host's log.
CAppLog& ModuleLog();

// Registers the module's CURRENCY table object when the facade's table list
// has none (phases 1 and 3).
void RegisterCurrencyTable(CDynDatabase& facade);

// The host's requests for the module's views and functions.
void OnDynMessage(const s_DynMessage* message);

void Loaded(s_DynServices* services, s_DynModule* module);
void Connected();
// The connection closes: the table objects go with it.
void Disconnecting();

} // namespace zq::codelists
