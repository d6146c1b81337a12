// The export worker module's state for one load (set in phase 1) and its
// message callback, which registers the workers zqAdmin asks for. Init
// itself is the library's export (ZqAdminXfer.cpp).
#pragma once

#include "protocol/DynProtocol.h"

#include <memory>

class CAppLog;
class CDynDatabase;

namespace zq::xfer {

struct XferState {
    s_DynServices* services = nullptr;
    CDynDatabase* facade = nullptr;
};

XferState& State();
CAppLog& ModuleLog();

// The worker answering translator request `id` (44000 account, 44001 task,
// 44002 note, 44003 file, 44004 opportunity); null for any other ID.
std::unique_ptr<CDynTranslator> MakeWorker(std::int32_t id);

// Type 6 requests with a worker's ID hand a new worker to the registry;
// everything else is ignored.
void OnDynMessage(const s_DynMessage* message);

void Loaded(s_DynServices* services, s_DynModule* module);

} // namespace zq::xfer
