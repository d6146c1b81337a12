// The word-processor export module's state for one load (set in phase 1):
// the host, the database facade it hands out (kept, not used here), the
// module log and the three processes, which the module owns and the host's
// process registry points to until the module is unloaded. Init itself is
// the library's export (ZqWriter.cpp).
#pragma once

#include "modules/export/word/CZQClientWord.h"

#include "protocol/DynProtocol.h"

#include <memory>
#include <vector>

class CAppLog;
class CDynDatabase;

namespace zq::word {

struct WriterState {
    s_DynServices* services = nullptr;
    CDynDatabase* facade = nullptr;
    std::vector<std::unique_ptr<CZQClientWord>> processes;
};

WriterState& State();
CAppLog& ModuleLog();

// Loaded: the module's title, the log, and the processes registered in
// the order list (34501), detail (34502), envelope (34503).
void Loaded(s_DynServices* services, s_DynModule* module);
// Unloading: the processes are released.
void Unloading();

} // namespace zq::word
