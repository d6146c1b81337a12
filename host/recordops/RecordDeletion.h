// Deletion of records for the modules: complete removal (RID_Delete) and the
// removal of records from the record they are linked to (RID_DeleteRel).
#pragma once

#include "protocol/DynProtocol.h"

#include <cstdint>

namespace zq::host::recordops {

using RemovalFunction = DynRemovalFunction;

void RID_Delete(ZqIDList* rIDs, int checkOpen);
void RID_DeleteRel(ZqIDList* rIDs, std::int64_t parent, int ask, int checkOpen, void* removal, void* context);

} // namespace zq::host::recordops
