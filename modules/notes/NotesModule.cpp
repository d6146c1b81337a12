// The notes module's phases and its answers to requests.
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

int InitPhase1(s_DynServices* services, s_DynModule* module)
{
    zq::dyn::StartModuleLoad(State(), ModuleLog(), services);
    module->name = QStringLiteral("ZQ Note, version 1");
    module->onMessage = OnDynMessage;
    return 0;
}

int InitPhase3()
{
    CDynDatabase* facade = State().facade;
    if (!facade)
        return 0;
    // A missing table is logged by the table list, which throws on to the host.
    State().notes = facade->m_tableList.Get<CDAOTabNote>(daoNOTE);
    State().accounts = facade->m_tableList.Get<CDAOTabAccount>(daoACCOUNT);
    return 0;
}

void InitUnload()
{
    // The facade goes after this: keep no pointer into it.
    State() = NotesState {};
}

} // namespace zq::notes
