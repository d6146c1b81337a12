// The word-processor export module's life-cycle steps 1 and 2.
#include "modules/export/word/WriterModule.h"

#include "modules/export/word/CWordDetailExport.h"
#include "modules/export/word/CWordEnvelopeExport.h"
#include "modules/export/word/CWordListExport.h"

#include "core/CAppLog.h"
#include "protocol/ModuleSetup.h"

namespace zq::word {

// Built on the first call and shared by Loaded and Unloading, which empties the process list but
// leaves the object in place.
WriterState& State()
{
    static WriterState state;
    return state;
}

CAppLog& ModuleLog()
{
    static CAppLog log;
    return log;
}

void Loaded(s_DynServices* services, s_DynModule* module)
{
    zq::dyn::StartModuleLoad(State(), ModuleLog(), services);
    module->name = WriterTitle();
    const WriterContext context {services, &ModuleLog()};
    State().processes.push_back(std::make_unique<CWordListExport>(context));
    State().processes.push_back(std::make_unique<CWordDetailExport>(context));
    State().processes.push_back(std::make_unique<CWordEnvelopeExport>(context));
    // The host receives plain pointers to heap objects owned by the list, in the order they were
    // added above.
    for (const auto& p : State().processes) {
        services->AddProcess(p.get());
        ModuleLog().LogSource(QStringLiteral("zqWriter::Init"), LogLevel::Info, u"Process %i '%s' offered", p->id, p->name);
    }
}

// Destroys the processes, so the pointers given to AddProcess are dead afterwards and the host
// must no longer use them.
void Unloading()
{
    State().processes.clear();
}

} // namespace zq::word
