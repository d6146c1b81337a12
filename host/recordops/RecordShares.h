// The shares of records (services slot 43, ShowShares): the "Shares" dialog,
// modeless (it frees itself when closed) or modal.
#pragma once

#include "protocol/DynProtocol.h"

namespace zq::host::recordops {

// One grid row per record, one column per remote database (all routed ones
// when `databases` is empty); the arrays are copied.
void ShowShares(ZqIDList* records, ZqIDList* databases, int modeless);

} // namespace zq::host::recordops
