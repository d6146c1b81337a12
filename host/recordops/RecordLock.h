// Locking and unlocking records (bit 0 of REGISTRATION.UMASK: set means
// writable) for the modules: RID_Lock.
#pragma once

#include "protocol/DynProtocol.h"

namespace zq::host::recordops {

void RID_Lock(ZqIDList* rIDs, int lock, int checkOpen);

} // namespace zq::host::recordops
