// The edition module's life-cycle steps and its answers to requests.
#include "core/CurrentException.h"
#include "modules/edition/EditionModule.h"

#include "modules/edition/COptionsDlgGeneral.h"
#include "modules/edition/EditionTables.h"
#include "modules/edition/InitStartCache.h"
#include "modules/edition/PermissionScripts.h"

#include "moduletables/CDAOTabGeographicClassification.h"

#include "facade/CDynDatabase.h"
#include "protocol/DynMessageTables.h"
#include "protocol/ModuleSetup.h"

namespace zq::edition {

EditionState& State()
{
    static EditionState state;
    return state;
}

CAppLog& ModuleLog()
{
    static CAppLog log;
    return log;
}

namespace {

// Runs one declaration step; an exception from another module's answer is
// logged and does not end phase 1.
template <class Step>
void Guarded(Step&& step)
{
    try {
        step();
    } catch (...) {
        zq::LogCurrentException(QStringLiteral("zqAdmin::Init"), LogLevel::Error, ModuleLog(),
                                QStringLiteral("Unknown exception while declaring the installation"));
    }
}

} // namespace

void OnDynMessage(const s_DynMessage* message)
{
    s_DynServices* s = State().services;
    zq::dyn::AnswerOptionRequest(s, message, EditionStoredOptions, nullptr);
    zq::dyn::AnswerPreferencePage<COptionsDlgGeneral>(s, message, DefaultsPageID);
    zq::dyn::AnswerTableRequest(s, message, EditionFunctions, nullptr);
}

void Loaded(s_DynServices* services, s_DynModule* module)
{
    zq::dyn::StartModuleLoad(State(), ModuleLog(), services);
    module->onMessage = OnDynMessage;
    module->name = QStringLiteral("ZQ Manager, version 1");

    // This module is not in the host's list before phase 1 returns, so it
    // answers its own rows before the broadcast. A row that fails (its owner
    // raised) is logged and the others go on: what is missing is left out.
    for (const s_DynMessage* m = EditionRequests; m->type != DYNMSG_END; ++m)
        Guarded([&] {
            OnDynMessage(m);
            services->Broadcast(m);
        });
    // The host skips (and logs) placements of views and functions whose
    // modules are not loaded.
    for (const s_DynViewPlace* p = EditionViewPlaces; p->oid != 0; ++p)
        Guarded([&] { services->AddViewPlace(p); });
    for (const s_DynFunctionPlace* p = EditionMenuTree; p->functionID != 0; ++p)
        Guarded([&] { services->AddFunctionPlace(p); });

    // The facade needs its cached tables whatever the declarations gave.
    const int startCache = services->GetOptionInt(u"startcache");
    if (State().facade)
        InitStartCache(*State().facade, startCache);
    else
        ModuleLog().LogSource(QStringLiteral("zqAdmin::Init"), LogLevel::Error, u"No database facade: the start cache is not registered");
}

void Connected()
{
    CDynDatabase* facade = State().facade;
    if (!facade) {
        ModuleLog().LogSource(QStringLiteral("zqAdmin::Init"), LogLevel::Error, u"No database facade");
        return;
    }
    s_DynServices* s = State().services;
    AddPermissionScripts(*facade, [s](const QString& statement) {
        const std::u16string text = statement.toStdU16String();
        s->AddPermissionStatement(text.c_str());
    });
    if (facade->m_tableList.Exists(daoGEOGRAPHIC_CLASSIFICATION))
        State().geographic = facade->m_tableList.Get<CDAOTabGeographicClassification>(daoGEOGRAPHIC_CLASSIFICATION);
}

void Unloading()
{
    State() = {};
}

} // namespace zq::edition
