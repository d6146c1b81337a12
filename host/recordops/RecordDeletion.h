// Deletion of records for the modules: complete removal (RID_Delete) and the
// removal of records from the record they are linked to (RID_DeleteRel).
#pragma once

#include "protocol/DynProtocol.h"

#include <cstdint>

namespace zq::host::recordops {

using RemovalFunction = DynRemovalFunction;

void RID_Delete(ZqIDList* rIDs, int checkOpen);
void RID_DeleteRel(ZqIDList* rIDs, std::int64_t parent, int ask, int checkOpen, void* removal, void* context);

// Removes a record that New made and nobody touched (ui/frames/NewRecords)
// as a complete deletion does, without a question or a progress window, and
// with its registration row too: links, graph and registration in one
// transaction, then the caches and the lists learn it is gone. A refused or
// failed removal leaves the record and is logged (a failure of the graph is
// also shown).
void DiscardNewRecord(std::int64_t rID);

} // namespace zq::host::recordops
