// The exports' work. Each item is handled in a transaction of its own, so
// items already handled stay done when a later one fails; a failed item is
// rolled back, logged and shown.
#include "modules/tasks/TaskActions.h"

#include "modules/tasks/TaskModule.h"

#include "moduletables/CDAOTabTaskRecurrence.h"

#include "core/CZQException.h"
#include "core/FormatString.h"
#include "core/db/TransactionScope.h"
#include "dialogs/CPendingDlgThr.h"
#include "dialogs/CSelectFrom2.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"
#include "platform/qtlayer/WindowMessages.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/RecordGoneMessage.h"

#include <QWidget>

#include <functional>

namespace zq::tasks {

namespace {

constexpr int ProgressButtons = 3;  // 1 continue, 2 stop
constexpr int StopButton = 2;

CExtDatabase& Db() { return State().facade->m_database; }

void Refresh() { UpdateCacheNow(*State().facade); }

// WM_VIEW_SHOWRECORD with the rID to the caller.
void ShowRecord(QWidget* caller, std::int64_t rID)
{
    zq::win::sendShowRecord(dynamic_cast<zq::win::MsgTarget*>(caller), rID);
}

// Refuses (throws) a change of a record the user may not change, saying
// which right is missing and whose record it is, or that it is gone (said
// as every window says it); its registration is read past the cache.
void CheckMayChange(std::int64_t rID)
{
    const RecordChangeAnswer answer = AskRecordChangeNow(*State().facade, rID);
    switch (answer.right) {
    case RecordChangeNow::Allowed:
        return;
    case RecordChangeNow::Missing:
        throw zq::frames::RecordGoneError(rID);
    case RecordChangeNow::Deleted:
        throw CZQException(QStringLiteral("Record is marked deleted"));
    default:
        throw CZQException(answer.denial);
    }
}

// Creates the override task of the item's occurrence (a copy of the item's
// task, `status` as given) in a transaction of its own; the recurrent task's
// due date moves on when the occurrence is its due day. The new task's rID.
std::int64_t CreateOverride(const s_TaskItem& item, int status, QWidget* caller)
{
    TaskState& state = State();
    CheckMayChange(item.reg.ID);
    bool dateChanged = false;
    s_Task created = item.task;
    created.TYPE = status;
    CExtDatabase& db = Db();
    {
        zq::db::TransactionScope transaction(db);
        state.tasks->GenerateSubtask(db, item.task, &created, ActualLanguage(), [&dateChanged] { dateChanged = true; });
        transaction.Commit();
    }
    Refresh();
    // Told once the change is stored: windows that re-read the task see it.
    if (dateChanged)
        BroadcastDateChanged();
    state.services->NotifyRecordChanged(item.reg.ID, nullptr);
    state.services->NotifyRecordChanged(created.REG_ID, caller);
    ShowRecord(caller, created.REG_ID);
    return created.REG_ID;
}

// TYPE = Completed for one TASK row, in a transaction of its own.
void CompleteRow(std::int64_t taskID)
{
    CExtDatabase& db = Db();
    {
        zq::db::TransactionScope transaction(db);
        db.ExecuteSQL(QStringLiteral("UPDATE \"TASK\" SET \"TYPE\" = %1 WHERE ID = %2").arg(TASK_STATUS_COMPLETED).arg(taskID));
        transaction.Commit();
    }
    Refresh();
}

// The occurrence's override task, or a row of ID 0.
s_TaskRecurrence FindOverride(const s_TaskItem& item)
{
    s_TaskRecurrence found;
    State().recurrences->Find(Db(), item.task.ID, item.task.DATE, &found);
    return found;
}

void OpenItem(s_TaskItem& item, QWidget* caller, int noAsk, CPendingDlgThr* progress)
{
    s_DynServices* s = State().services;
    if (item.reg.OTYPE != TASK_KIND_RECURRENT) {
        s->OpenRecord(item.reg.ID);
        return;
    }
    if (!noAsk) {
        CSelectFrom2 select;
        const int choice = select.Select(QStringLiteral("Open recurrent task"),
                                         QStringLiteral("'%1' is a recurrent task. Open:").arg(item.task.SUBJECT),
                                         QStringLiteral("the recurrent task"),
                                         QStringLiteral("subtask on '%1'").arg(item.task.DATE.Format(TS_DATE)),
                                         progress ? progress->HWND() : nullptr);
        if (choice < 0)
            return;
        if (choice == 0) {
            s->OpenRecord(item.reg.ID);
            return;
        }
    }
    const s_TaskRecurrence found = FindOverride(item);
    if (found.ID != 0) {
        s->OpenRecord(State().facade->ID2rIDByTable(daoTASK, found.TASK_OVERRIDE, true));
        return;
    }
    s->OpenRecord(CreateOverride(item, item.task.TYPE, caller));
}

void CompleteItem(s_TaskItem& item, QWidget* caller)
{
    s_DynServices* s = State().services;
    if (item.reg.OTYPE != TASK_KIND_RECURRENT) {
        CheckMayChange(item.reg.ID);
        CompleteRow(item.task.ID);
        s->NotifyRecordChanged(item.reg.ID, caller);
        ShowRecord(caller, item.reg.ID);
        return;
    }
    const s_TaskRecurrence found = FindOverride(item);
    if (found.ID != 0) {
        const std::int64_t overrideRID = State().facade->ID2rIDByTable(daoTASK, found.TASK_OVERRIDE, true);
        CheckMayChange(overrideRID);
        CompleteRow(found.TASK_OVERRIDE);
        s->NotifyRecordChanged(overrideRID, caller);
        s->NotifyRecordChanged(item.reg.ID, caller);
        ShowRecord(caller, item.reg.ID);
        return;
    }
    CreateOverride(item, TASK_STATUS_COMPLETED, caller);
}

using ItemStep = std::function<void(s_TaskItem& item, CPendingDlgThr* progress)>;

// An item step that failed (its transaction rolled back already): logged;
// the text (at most 1024 characters) for the caller to show.
QString Failed(const char16_t* source, const QString& error)
{
    const QString text = error.left(1024);
    ModuleLog().LogSource(QString::fromUtf16(source), LogLevel::Error, u"%s", text);
    return text;
}

// One item: its step, an error shown as a message. Several (or none): under
// the progress window, which can stop the run between items and asks after
// a failed item whether to go on.
void RunItems(CTaskItemArray* items, const char16_t* source, const ItemStep& step)
{
    CExtWaitCursor wait;
    if (items->size() == 1) {
        try {
            step(items->front(), nullptr);
        } catch (const CException& e) {
            Failed(source, e.GetMessage());
            e.ReportError();
        }
        return;
    }
    CPendingDlgThr progress(ProgressButtons, StopButton);
    State().services->SetModalWindow(progress.HWND());
    const int count = items->GetSize();
    for (int i = 0; i < count && !progress.IsPressed(StopButton); ++i) {
        s_TaskItem& item = items->ElementAt(i);
        progress.SetText(FormatString(u"%i / %i\r\n%s", i + 1, count, item.task.SUBJECT));
        try {
            step(item, &progress);
        } catch (const CException& e) {
            const QString text = Failed(source, e.GetMessage());
            if (i == count - 1) {
                progress.Wait(QStringLiteral("ERROR: ") + text, StopButton, 0, item.task.SUBJECT);
                break;
            }
            const int answer = progress.Wait(FormatString(u"ERROR: %s\r\n\r\nContinue with next record ?", text),
                                             ProgressButtons, 0, item.task.SUBJECT);
            if (answer != 1)
                break;
        }
    }
    progress.Destroy();
}

} // namespace

int AddTask(s_Task* task, int kind, CObjectRelation2Array* links)
{
    CExtWaitCursor wait;
    TaskState& state = State();
    if (task->DATE.IsNull())
        task->DATE = TimestampNow();
    task->PRIORITY = 1;
    if (task->ID == 0 && task->REC_TYPE == TASK_REC_NONE && kind == TASK_KIND_RECURRENT) {
        task->REC_TYPE = TASK_REC_DAILY;
        task->REC_EVERY = 1;
        task->REC_START = task->DATE;
        task->REC_END = task->DATE.AddDays(1);
    }
    // What the caller gave comes back unchanged when the write fails.
    const std::int64_t givenID = task->ID;
    const std::int64_t givenRegID = task->REG_ID;
    const CObjectRelation2Array givenLinks = links ? *links : CObjectRelation2Array();
    CExtDatabase& db = Db();
    try {
        zq::db::TransactionScope transaction(db);
        state.tasks->Add(db, task, ActualLanguage(), kind);
        if (links) {
            auto* relations = state.facade->m_tableList.Get<CDAOTabObjectRelation2>(daoOBJECT_RELATION2);
            for (s_ObjectRelation2& link : *links) {
                if (link.REG_ID == 0)
                    link.REG_ID = task->REG_ID;
                if (link.LINK_REG_ID == 0)
                    link.LINK_REG_ID = task->REG_ID;
                relations->Add(db, &link);
            }
        }
        transaction.Commit();
    } catch (const CDBException& e) {
        task->ID = givenID;
        task->REG_ID = givenRegID;
        if (links)
            *links = givenLinks;
        ModuleLog().LogSource(QStringLiteral("AddTask"), LogLevel::Error, u"%s", e.m_strError);
        e.ReportError();
        return 0;
    }
    Refresh();
    return 1;
}

void OpenTasks(CTaskItemArray* items, QWidget* caller, int noAsk)
{
    RunItems(items, u"OpenRecord", [&](s_TaskItem& item, CPendingDlgThr* progress) {
        OpenItem(item, caller, noAsk, progress);
    });
}

void CompleteTasks(CTaskItemArray* items, QWidget* caller)
{
    RunItems(items, u"CompleteRecord", [&](s_TaskItem& item, CPendingDlgThr*) { CompleteItem(item, caller); });
}

void OpenTask(const s_Registration& reg, const s_Task& task, QWidget* caller, int noAsk)
{
    CTaskItemArray items;
    s_TaskItem item;
    item.reg = reg;
    item.task = task;
    items.push_back(item);
    OpenTasks(&items, caller, noAsk);
}

} // namespace zq::tasks
