// The diary module's life-cycle steps, its answers to requests and its console command.
#include "modules/diary/DiaryModule.h"

#include "modules/diary/CDiaryBase.h"
#include "modules/diary/COptionDiaryPage.h"
#include "modules/diary/DiaryTables.h"

#include "moduletables/CDAOTabNote.h"
#include "moduletables/CDAOTabOpportunity.h"
#include "moduletables/CDAOTabTask.h"
#include "moduletables/CDAOTabTaskRecurrence.h"

#include "facade/CDynDatabase.h"
#include "platform/dynload/ModuleExports.h"
#include "protocol/DynMessageTables.h"
#include "protocol/ModuleSetup.h"

namespace zq::diary {

// One state object lives for the whole process, and every step and answer here works on it. Loaded
// comes first: it starts the state with the services and hands out OnDynMessage, through which
// later requests arrive. Connected then needs the facade in that state to fill in the table
// objects and the task functions. Unloading puts the state back to its defaults, so readers must
// test the pointers they take from it.
DiaryState& State()
{
    static DiaryState state;
    return state;
}

// Kept apart from the state, so the reset in Unloading does not touch the log.
CAppLog& ModuleLog()
{
    static CAppLog log;
    return log;
}

namespace {

// The walk ends at the row with an empty name. The services pointer is used untested, so the
// caller must have checked it, as OnDynMessage does.
void AnswerCommand(const QString& name)
{
    s_DynServices* s = State().services;
    for (const s_DynCmd* c = DiaryCommands(); c->name[0] != 0; ++c)
        if (name == QStringView(c->name))
            s->AddCommand(c->name, c->description, c->handler);
}

// A table object of the edition, null when the edition does not register the table.
template <class T>
T* OptionalTable(CDAODynamicTableList& tables, std::int64_t id)
{
    return tables.Exists(id) ? tables.Get<T>(id) : nullptr;
}

} // namespace

void OnDynMessage(const s_DynMessage* message)
{
    s_DynServices* s = State().services;
    zq::dyn::AnswerOptionRequest(s, message, DiaryOptions, DiarySection);
    zq::dyn::AnswerPreferencePage<COptionDiaryPage>(s, message, DiaryOptionsPageID);
    zq::dyn::AnswerTableRequest(s, message, DiaryFunctions(), DiaryViews());
    if (s && message && message->type == DYNMSG_COMMAND)
        AnswerCommand(zq::dyn::Text(message->key.name));
}

int OnDebugOverride(const char16_t* args)
{
    const QString text = zq::dyn::Text(args).trimmed();
    if (text.isEmpty()) {
        ModuleLog().Log(LogLevel::Info, u"diaryDebugOverride %s", State().debugOverride ? QStringLiteral("ON") : QStringLiteral("OFF"));
        return 0;
    }
    bool number = false;
    const int value = text.toInt(&number);
    // Text that is no number counts as 0: "1" and "-3" both switch the override on, "abc" switches
    // it off.
    State().debugOverride = number ? value : 0;
    return 0;
}

void Loaded(s_DynServices* services, s_DynModule* module)
{
    zq::dyn::StartModuleLoad(State(), ModuleLog(), services);
    module->name = QStringLiteral("ZQ Diary, version 1");
    module->onMessage = OnDynMessage;
}

// Without a facade the pointers stay as they were, null after a fresh start.
void Connected()
{
    CDynDatabase* facade = State().facade;
    if (!facade)
        return;
    CDAODynamicTableList& tables = facade->m_tableList;
    State().notes = OptionalTable<CDAOTabNote>(tables, daoNOTE);
    State().tasks = OptionalTable<CDAOTabTask>(tables, daoTASK);
    State().opportunities = OptionalTable<CDAOTabOpportunity>(tables, daoOPPORTUNITY);
    State().recurrences = OptionalTable<CDAOTabTaskRecurrence>(tables, daoTASK_RECURRENCE);
    // The tasks module is found in the process, never linked.
    using zq::dynload::FindFunction;
    State().taskAdd = FindFunction<TaskAddFn>(TaskLibrary, TaskAddExport);
    State().taskOpen = FindFunction<TaskOpenRecordFn>(TaskLibrary, TaskOpenRecordExport);
    State().taskComplete = FindFunction<TaskCompleteRecordFn>(TaskLibrary, TaskCompleteRecordExport);
    // All three or none: if only taskOpen is not found, the other two are cleared as well, so one
    // non-null pointer means the whole set is there.
    if (!State().taskAdd || !State().taskOpen || !State().taskComplete) {
        State().taskAdd = nullptr;
        State().taskOpen = nullptr;
        State().taskComplete = nullptr;
        ModuleLog().LogSource(QStringLiteral("zqCalendar::Init"), LogLevel::Error, u"zqCalendar needs zqTodo");
    }
}

void Unloading() { State() = DiaryState {}; }

void CurrentUserAccount(std::int64_t* id, std::int64_t* rID)
{
    *id = 0;
    *rID = 0;
    CDynDatabase* facade = State().facade;
    if (!facade)
        return;
    const s_AUser user = facade->m_tabAUser.Get(facade->m_database, facade->m_currentUserID);
    if (user.ACCOUNT_RID.isEmpty())
        return;
    const std::int64_t accountRID = facade->RID2rID(user.ACCOUNT_RID, true);
    // The second lookup runs only on a positive rID. The results are written as a pair, so an rID
    // of 512 without an ID still leaves both at zero.
    const std::int64_t accountID = accountRID > 0 ? facade->rID2ID(accountRID, true) : 0;
    if (accountRID > 0 && accountID > 0) {
        *id = accountID;
        *rID = accountRID;
    }
}

} // namespace zq::diary
