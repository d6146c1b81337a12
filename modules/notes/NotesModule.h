// The notes module's state for one load (reset in phase 1), its log and its
// message callback. Init itself is the library's export (ZqMemo.cpp).
#pragma once

#include "protocol/DynProtocol.h"

#include "core/CAppLog.h"

class CDAOTabAccount;
class CDAOTabNote;

namespace zq::notes {

struct NotesState {
    s_DynServices* services = nullptr;
    CDynDatabase* facade = nullptr;
    // The cached table objects of NOTE (103) and ACCOUNT (104), found once
    // the connection is open.
    CDAOTabNote* notes = nullptr;
    CDAOTabAccount* accounts = nullptr;
};

NotesState& State();
CAppLog& ModuleLog();

// Registers the views and functions asked for by ID.
void OnDynMessage(const s_DynMessage* message);

void Loaded(s_DynServices* services, s_DynModule* module);
void Connected();
void Unloading();

} // namespace zq::notes
