// Moving and copying records from one parent to another by rewriting their
// links (OBJECT_RELATION2 rows): RID_MoveRel.
#pragma once

#include "protocol/DynProtocol.h"

#include <cstdint>

namespace zq::host::recordops {

void RID_MoveRel(ZqIDList* rIDs, std::int64_t fromParent, std::int64_t toParent, std::int64_t relIndex, int reverse,
                 int copy, int ask, int checkOpen);

} // namespace zq::host::recordops
