// The window classes of the account manager, its tree and list, the accounts
// page of a record and the geographic lists: the module registers these
// views with their classes.
#pragma once

#include "protocol/DynProtocol.h"

namespace zq::accounts {

// Registers the requested view when it is one of these; false for any other request.
bool AnswerManagerViewRequest(s_DynServices* services, const s_DynMessage* message);

} // namespace zq::accounts
