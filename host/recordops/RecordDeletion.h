// Deletion of records for the modules: complete removal (RID_Delete) and the
// removal of records from the record they are linked to (RID_DeleteRel).
#pragma once

#include "host/DynProtocol.h"

#include <cstdint>

namespace zq::host::recordops {

// The caller's removal of a record from its parent; runs inside the record's
// transaction and may throw database errors.
using RemovalFunction = void (*)(const s_Registration* parent, const s_Registration* record, void* context);

void RID_Delete(ZqIDList* rIDs, int checkOpen);
void RID_DeleteRel(ZqIDList* rIDs, std::int64_t parent, int ask, int checkOpen, void* removal, void* context);

} // namespace zq::host::recordops
