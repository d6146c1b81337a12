// The opportunities module's state for one load (reset in phase 1), its
// message callback and the phases. Init itself is the library's export
// (ZqDeals.cpp).
#pragma once

#include "protocol/DynProtocol.h"

#include "core/CAppLog.h"

#include <cstdint>

class CDAOTabAccount;
class CExtDatabase;
class CDAOTabOpportunity;
class CDAOTabOpportunityProduct;
class CDAOTabProductCls;

namespace zq::deals {

struct DealsState {
    s_DynServices* services = nullptr;
    CDynDatabase* facade = nullptr;
    // The table objects the edition module registered, found once the
    // connection is open.
    CDAOTabOpportunity* opportunities = nullptr;
    CDAOTabProductCls* productClasses = nullptr;
    CDAOTabOpportunityProduct* opportunityProducts = nullptr;
    CDAOTabAccount* accounts = nullptr;
};

DealsState& State();
CAppLog& ModuleLog();
// The state's database facade and its connection.
CDynDatabase& Facade();
CExtDatabase& Db();

// Registers the functions and views of the module that a request names.
void OnDynMessage(const s_DynMessage* message);

void Loaded(s_DynServices* services, s_DynModule* module);
// Looks up the four table objects; a table the list does not hold raises the
// table list's error.
void Connected();
void Unloading();

} // namespace zq::deals
