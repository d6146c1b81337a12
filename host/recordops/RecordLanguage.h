// Changing the default (original) language of records: RID_SetLang.
#pragma once

#include "protocol/DynProtocol.h"

namespace zq::host::recordops {

void RID_SetLang(ZqIDList* rIDs, int checkOpen);

} // namespace zq::host::recordops
