// The removal of a task from a record and of an override from its recurrent task.
#include "modules/tasks/TaskUnlink.h"

#include "modules/tasks/TaskChildRow.h"
#include "modules/tasks/TaskModule.h"

#include "moduletables/CDAOTabTask.h"
#include "moduletables/CDAOTabTaskRecurrence.h"

#include "core/db/CDBException.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"
#include "facade/SubtaskRefusal.h"
#include "ui/frames/MayChangeRecordNow.h"

#include <type_traits>

namespace zq::tasks {

// Implements two removal callbacks of the host: one takes a task off a record, the other takes an
// override off its recurrent task. Both return quietly when the pointers or record kinds do not
// fit, then ask for the right to change both records, and only then write. A refusal is thrown, so
// it must come before the first change. The assertions keep both signatures equal to the type the
// host calls.
static_assert(std::is_same_v<decltype(&RemoveTaskFromRecord), DynRemovalFunction>);
static_assert(std::is_same_v<decltype(&RemoveOverrideFromRecurrence), DynRemovalFunction>);

void RemoveTaskFromRecord(const s_Registration* parent, const s_Registration* record, void*)
{
    CDynDatabase* facade = State().facade;
    CDAOTabTask* tasks = State().tasks;
    if (!facade || !tasks || !parent || !record || record->OID != daoTASK)
        return;
    RequireRecordChangeNow(*facade, *record);
    RequireRecordChangeNow(*facade, *parent);
    CExtDatabase& db = facade->m_database;
    s_ObjectRelation2 link;
    // A missing link is no error: a task can belong to an account through RESPONSIBLE or
    // SUPERVISOR alone, so the work goes on below.
    if (facade->m_tabObjectRelation2.Find(db, record->ID, parent->ID, TaskLinkRelation, &link) && link.ID != 0)
        facade->m_tabObjectRelation2.Delete(db, link.ID);
    if (parent->OID != daoACCOUNT)
        return;
    // The two roles hold the ID of the ACCOUNT row, not of its registration, so the parent must be
    // converted before comparing.
    const std::int64_t account = facade->RElem2ID(*parent, true);
    s_Task task;
    if (account == 0 || !tasks->GetElement(db, facade->RElem2ID(*record, true), task))
        return;
    if (task.RESPONSIBLE == account) {
        task.RESPONSIBLE = 0;
        tasks->Add(db, &task, ActualLanguage(), 0);
    }
    // Works on the same task object, so when the account held both roles this second write already
    // carries RESPONSIBLE as 0.
    if (task.SUPERVISOR == account) {
        task.SUPERVISOR = 0;
        tasks->Add(db, &task, ActualLanguage(), 0);
    }
}

namespace {

// The removal changes the recurrent task: a refusal names it and whose it
// is, as the subtask's deletion does; a read that failed says why.
void RequireRecurrentTaskChange(CDynDatabase& facade, const s_Registration& recurrent)
{
    const RecordChangeAnswer answer = AskRecordChangeNow(facade, recurrent.ID);
    if (answer.right == RecordChangeNow::Allowed)
        return;
    CDBException e;
    e.m_strError = answer.right == RecordChangeNow::Unread
                       ? answer.denial
                       : zq::facade::SubtaskChangeRefusal(facade, recurrent.ID, ActualLanguage(),
                                                          QStringLiteral("removal"), answer);
    throw e;
}

} // namespace

void RemoveOverrideFromRecurrence(const s_Registration* parent, const s_Registration* record, void*)
{
    CDynDatabase* facade = State().facade;
    CDAOTabTaskRecurrence* recurrences = State().recurrences;
    if (!facade || !recurrences || !parent || !record || parent->OID != daoTASK || parent->OTYPE != TASK_KIND_RECURRENT)
        return;
    // The recurrent task's list of overrides changes, and the override's tie.
    RequireRecurrentTaskChange(*facade, *parent);
    // Asked after the recurrent task, so when both are refused the user gets the message that
    // names the recurrent task.
    RequireRecordChangeNow(*facade, *record);
    CExtDatabase& db = facade->m_database;
    s_TaskRecurrence row;
    // Both arguments are TASK row IDs, converted from the registrations. Unless exactly 1 is
    // returned with a stored row, nothing is deleted and no error is raised.
    if (recurrences->Find(db, facade->RElem2ID(*parent, true), facade->RElem2ID(*record, true), &row) == 1 && row.ID != 0)
        recurrences->Delete(db, row.ID);
}

} // namespace zq::tasks
