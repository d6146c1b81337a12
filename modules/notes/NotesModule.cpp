// The notes module's life-cycle steps and its answers to requests.
#include "modules/notes/NotesModule.h"

#include "modules/notes/NotesTables.h"

#include "protocol/DynMessageTables.h"

#include "moduletables/CDAOTabAccount.h"
#include "moduletables/CDAOTabNote.h"

#include "facade/CDynDatabase.h"
#include "protocol/ModuleSetup.h"

namespace zq::notes {

NotesState& State()
{
    static NotesState state;
    return state;
}

CAppLog& ModuleLog()
{
    static CAppLog log;
    return log;
}

void OnDynMessage(const s_DynMessage* message)
{
    zq::dyn::AnswerTableRequest(State().services, message, NotesFunctions(), NotesViews());
}

void Loaded(s_DynServices* services, s_DynModule* module)
{
    zq::dyn::StartModuleLoad(State(), ModuleLog(), services);
    module->name = QStringLiteral("ZQ Note, version 1");
    module->onMessage = OnDynMessage;
}

void Connected()
{
    CDynDatabase* facade = State().facade;
    if (!facade)
        return;
    // A missing table is logged by the table list, which throws on to the host.
    State().notes = facade->m_tableList.Get<CDAOTabNote>(daoNOTE);
    State().accounts = facade->m_tableList.Get<CDAOTabAccount>(daoACCOUNT);
}

void Unloading()
{
    // The facade goes after this: keep no pointer into it.
    State() = NotesState {};
}

} // namespace zq::notes
