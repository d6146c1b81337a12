// Opening the record windows of records chosen in a list (RID_Open).
#pragma once

#include "protocol/DynProtocol.h"

#include <cstdint>

namespace zq::host::recordops {

// One record: the current record is opened. Several: the user chooses between
// all of them and the current one; when all are opened, `rIDs` holds on return
// the records whose window was opened.
void RID_Open(ZqIDList* rIDs, std::int64_t current);

} // namespace zq::host::recordops
