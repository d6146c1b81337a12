// Owner, group and lock status of records for the modules: RID_Chown for a
// list of records (written at once) and SelectPermissions for the copy of
// one record's registration row held by its record window.
#pragma once

#include "protocol/DynProtocol.h"

namespace zq::host::recordops {

void RID_Chown(ZqIDList* rIDs, int checkOpen);
int SelectPermissions(s_Registration* row);

} // namespace zq::host::recordops
