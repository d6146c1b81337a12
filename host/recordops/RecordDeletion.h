// Deletion of records for the modules: complete removal (RID_Delete) and the
// removal of records from the record they are linked to (RID_DeleteRel).
#pragma once

#include "protocol/DynProtocol.h"

#include <cstdint>

class CDynDatabase;
struct s_Registration;

namespace zq::host::recordops {

using RemovalFunction = DynRemovalFunction;

void RID_Delete(ZqIDList* rIDs, int checkOpen);

// What Delete does to one record, inside the caller's transaction: the links
// naming it go, then its rows, and its registration stays marked deleted, so
// that the record no longer exists for anyone (a user is kept by name
// instead). Database errors are thrown; a colleague's link to the record
// made meanwhile refuses the deletion once he commits it.
void RemoveFromDatabase(CDynDatabase& db, const s_Registration& reg);
void RID_DeleteRel(ZqIDList* rIDs, std::int64_t parent, int ask, int checkOpen, void* removal, void* context);

// Removes a record that New made and nobody touched (ui/frames/NewRecords)
// as a complete deletion does, without a question or a progress window, and
// with its registration row too: links, graph and registration in one
// transaction, then the caches and the lists learn it is gone. A refused or
// failed removal leaves the record and is logged (a failure of the graph is
// also shown).
void DiscardNewRecord(std::int64_t rID);

} // namespace zq::host::recordops
