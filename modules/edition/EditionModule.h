// The edition module's state for one load (reset in phase 1) and its
// message callback. Init itself is the library's export (ZqAdmin.cpp).
#pragma once

#include "protocol/DynProtocol.h"

#include "core/CAppLog.h"

class CDAOTabGeographicClassification;

namespace zq::edition {

struct EditionState {
    s_DynServices* services = nullptr;
    CDynDatabase* facade = nullptr;
    // The classification table object, looked up once the connection is open.
    CDAOTabGeographicClassification* geographic = nullptr;
};

EditionState& State();
CAppLog& ModuleLog();

// Answers the requests the edition owns (its stored options, its submenus,
// the "Defaults" page).
void OnDynMessage(const s_DynMessage* message);

void Loaded(s_DynServices* services, s_DynModule* module);
void Connected();
// The facade goes after this: nothing of it is kept.
void Unloading();

} // namespace zq::edition
