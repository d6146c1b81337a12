// The accounts module's state for one load (reset in phase 1), its message
// callback and the phases. Init itself is the library's export
// (ZqContacts.cpp).
#pragma once

#include "protocol/DynProtocol.h"

#include "core/CAppLog.h"

class CDAOTabAccount;
class CDAOTabGeographicClassification;

namespace zq::accounts {

struct AccountsState {
    s_DynServices* services = nullptr;
    CDynDatabase* facade = nullptr;
    // Borrowed from the facade's table list for the life of the connection.
    CDAOTabGeographicClassification* geography = nullptr;
    CDAOTabAccount* accounts = nullptr;
};

AccountsState& State();
CAppLog& ModuleLog();

// Registers the functions and views of the module that a request names.
void OnDynMessage(const s_DynMessage* message);

void Loaded(s_DynServices* services, s_DynModule* module);
// Takes the table objects of GEOGRAPHIC_CLASSIFICATION and ACCOUNT; a table
// the list does not hold raises the table list's error (logged with the
// table's ID), and the host leaves the module out.
void Connected();
void Unloading();

} // namespace zq::accounts
