// The export worker module's phase 1 and the workers' registration.
#include "modules/export/workers/XferModule.h"

#include "modules/export/workers/CExportWorkerAccount.h"
#include "modules/export/workers/CExportWorkerFile.h"
#include "modules/export/workers/CExportWorkerNote.h"
#include "modules/export/workers/CExportWorkerOpportunity.h"
#include "modules/export/workers/CExportWorkerTask.h"

#include "core/CAppLog.h"
#include "core/CException.h"
#include "protocol/ModuleSetup.h"

namespace zq::xfer {

XferState& State()
{
    static XferState state;
    return state;
}

CAppLog& ModuleLog()
{
    static CAppLog log;
    return log;
}

std::unique_ptr<CDynTranslator> MakeWorker(std::int32_t id)
{
    const WorkerServices services {State().services, State().facade, &ModuleLog()};
    switch (id) {
    case 44000: return std::make_unique<CExportWorkerAccount>(services);
    case 44001: return std::make_unique<CExportWorkerTask>(services);
    case 44002: return std::make_unique<CExportWorkerNote>(services);
    case 44003: return std::make_unique<CExportWorkerFile>(services);
    case 44004: return std::make_unique<CExportWorkerOpportunity>(services);
    default: return nullptr;
    }
}

void OnDynMessage(const s_DynMessage* message)
{
    s_DynServices* services = State().services;
    if (!message || message->type != DYNMSG_TRANSLATOR || !services || !services->AddTranslator)
        return;
    std::unique_ptr<CDynTranslator> worker = MakeWorker(message->key.id);
    if (!worker)
        return;
    // The registry owns the worker once it took it. A refused one (the
    // registry logs and raises for a name already registered) is deleted
    // here, and the broadcast goes on to the other modules.
    try {
        services->AddTranslator(worker.get());
        worker.release();
    } catch (const CException& e) {
        ModuleLog().LogSource(QStringLiteral("zqAdminXfer::OnDynMessage"), LogLevel::Warning, u"%s", e.GetMessage());
    }
}

void Loaded(s_DynServices* services, s_DynModule* module)
{
    zq::dyn::StartModuleLoad(State(), ModuleLog(), services);
    module->name = QStringLiteral("ZQ Manager Export, version 1");
    module->onMessage = OnDynMessage;
}

} // namespace zq::xfer
