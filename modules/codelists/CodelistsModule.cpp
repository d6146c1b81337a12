// The code-lists module's life-cycle steps and its answers to requests.
#include "modules/codelists/CodelistsModule.h"

#include "modules/codelists/CodelistsTables.h"

#include "protocol/DynMessageTables.h"

#include "facade/CDynDatabase.h"

#include "catalogue/CDAOTabCurrency.h"
#include "protocol/ModuleSetup.h"

#include <memory>

namespace zq::codelists {

CodelistsState& State()
{
    static CodelistsState state;
    return state;
}

CAppLog& ModuleLog()
{
    static CAppLog log;
    return log;
}

void RegisterCurrencyTable(CDynDatabase& facade)
{
    // Nothing else makes the CURRENCY object: the list owns one of ours,
    // holding every row (cache type 1); one already there stays.
    if (facade.m_tableList.Exists(daoCURRENCY))
        return;
    auto table = std::make_unique<CDAOTabCurrency>(&facade.m_tableList);
    table->SetCacheType(CacheAll, 17);
    facade.m_tableList.Add(std::move(table));
}

void OnDynMessage(const s_DynMessage* message)
{
    zq::dyn::AnswerTableRequest(State().services, message, CodelistsFunctions, CodelistsViews);
}

void Loaded(s_DynServices* services, s_DynModule* module)
{
    zq::dyn::StartModuleLoad(State(), ModuleLog(), services);
    module->name = QString::fromUtf16(ModuleTitle);
    module->onMessage = OnDynMessage;
    if (State().facade)
        RegisterCurrencyTable(*State().facade);
}

void Connected()
{
    CDynDatabase* facade = State().facade;
    if (!facade) {
        ModuleLog().LogSource(QStringLiteral("zqCodebook::Init"), LogLevel::Error, u"No database facade");
        return;
    }
    // A reconnect emptied the table list: the object comes back.
    RegisterCurrencyTable(*facade);
    if (facade->m_tableList.Exists(daoCURRENCY)) {
        State().currency = facade->m_tableList.GetBase(daoCURRENCY);
    } else {
        State().currency = nullptr;
        ModuleLog().LogSource(QStringLiteral("zqCodebook::Init"), LogLevel::Info,
                              u"No table object of CURRENCY (%I64i): the currency list stays empty", daoCURRENCY);
    }
}

void Disconnecting()
{
    State().currency = nullptr;
}

} // namespace zq::codelists
