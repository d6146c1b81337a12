// The diary views' shared commands.
#include "modules/diary/DiaryCommand.h"

#include "modules/diary/CDiaryBase.h"
#include "modules/diary/DiaryModule.h"

#include "facade/CDynDatabase.h"
#include "ui/frames/NewRecords.h"

#include <QCursor>

namespace zq::diary {

namespace {

// Answers and runs the record and task commands for whichever view calls. OnDiaryCommand first
// turns away foreign IDs with 0, then either fills the update state or runs the command, and both
// paths ask Enabled, so a disabled command cannot run. Items are opened and completed by the
// view's CDiaryBase, new tasks go through NewTask, and the rest goes straight to the services.
constexpr int PopupPlace = 8;

// Creates a task of `kind` for the user's account at `when` through the
// tasks module, then announces and opens it.
void NewTask(int kind, const CTimestamp& when)
{
    DiaryState& state = State();
    if (!state.taskAdd || !state.facade)
        return;
    s_Task task;
    CObjectRelation2Array links;
    std::int64_t accountID = 0, accountRID = 0;
    CurrentUserAccount(&accountID, &accountRID);
    task.RESPONSIBLE = accountID;
    task.DATE = when;
    // The tasks module has reported a failure itself.
    if (!state.taskAdd(&task, kind, &links))
        return;
    // From here the order matters: the cache is updated, the change announced and the record
    // marked as new before it opens. REG_ID is read only after taskAdd has succeeded. The services
    // must exist, which OnDiaryCommand has checked.
    UpdateCacheNow(*state.facade);
    state.services->NotifyRecordChanged(task.REG_ID, nullptr);
    zq::frames::MarkNewRecord(task.REG_ID);
    state.services->OpenRecord(task.REG_ID);
}

bool Enabled(unsigned commandID, std::int64_t rID, const CDiaryBase* data)
{
    const bool tasks = State().taskAdd != nullptr;
    switch (commandID) {
    case CmdNew:
        return true;
    case CmdDelete:
    case CmdOpen:
        // Negative IDs pass here but not in the cases that test for rID > 0: with -5, Open is
        // enabled and Shares is not.
        return rID != 0;
    case CmdShares:
    case CmdTranslations:
    case CmdRecordDetails:
        return rID > 0;
    case CmdNewTask:
    case CmdNewRecurrentTask:
        return tasks;
    case CmdComplete: {
        if (rID <= 0)
            return false;
        // A task is completed by the tasks module.
        const s_DiaryItem* item = data ? data->FindItem(rID) : nullptr;
        // Without the tasks module only an item known to be a task is refused; one that is not
        // found stays enabled, and Complete then does nothing.
        return tasks || !item || item->registration.OID != daoTASK;
    }
    default:
        return false;
    }
}

} // namespace

int OnDiaryCommand(CDiaryBase* data, const s_DiarySegment* current, const CTimestamp* cellTime, int /*viewID*/,
                   QWidget* view, unsigned commandID, zq::win::CmdState* state)
{
    switch (commandID) {
    case CmdNew:
    case CmdDelete:
    case CmdOpen:
    case CmdShares:
    case CmdTranslations:
    case CmdRecordDetails:
    case CmdNewTask:
    case CmdNewRecurrentTask:
    case CmdComplete:
        break;
    default:
        return 0;
    }
    const std::int64_t rID = current ? current->rID : 0;
    if (state) {
        // New stays as the view's menu has it.
        if (commandID != CmdNew)
            state->enabled = Enabled(commandID, rID, data);
        return 1;
    }
    s_DynServices* s = State().services;
    // Still 1 for a disabled command: it belongs to this table, so the view must not offer it to
    // further handlers.
    if (!s || !Enabled(commandID, rID, data))
        return 1;
    ZqIDList list;
    list.push_back(rID);
    // A missing cell time becomes a null timestamp, with which a task keeps its own date when
    // opened or completed.
    const CTimestamp when = cellTime ? *cellTime : CTimestamp();
    switch (commandID) {
    case CmdNew: {
        const QPoint at = QCursor::pos();
        s->ShowFunctionMenu(view, at.x(), at.y(), PopupPlace, 0, 33086);
        break;
    }
    case CmdDelete:
        s->RID_Delete(&list, 1);
        // The same one-entry list is announced after the deletion, so views reload without the
        // record.
        s->NotifyRecordsChanged(&list, 1);
        break;
    case CmdOpen:
        if (data)
            data->Open(rID, when, view);
        break;
    case CmdShares: {
        ZqIDList databases;
        s->ShowShares(&list, &databases, 1);
        break;
    }
    case CmdTranslations:
        s->ShowTranslations(&list, 0);
        break;
    case CmdRecordDetails:
        s->ShowRecordInfo(rID, 0);
        break;
    case CmdNewTask:
        NewTask(TASK_KIND_TASK, when);
        break;
    case CmdNewRecurrentTask:
        NewTask(TASK_KIND_RECURRENT, when);
        break;
    case CmdComplete:
        if (data)
            data->Complete(rID, when, view);
        break;
    default:
        break;
    }
    return 1;
}

} // namespace zq::diary
