// The task forms' shared pieces: days and the save transaction.
#include "modules/tasks/TaskFormSupport.h"

#include "modules/tasks/TaskModule.h"

#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/CRelListCtrl.h"
#include "ui/frames/RecordGoneMessage.h"

namespace zq::tasks {

CDBTimestamp DayOf(const CTimestamp& t)
{
    CDBTimestamp day;
    // Assigning through the base class replaces the date part alone and sets the time to 00:00;
    // whatever CDBTimestamp adds keeps its initial value.
    static_cast<CTimestamp&>(day) = CTimestamp(t.year, t.month, t.day);
    return day;
}

// Use row only after true. On false the user has already been told that the record is gone, so the
// caller needs no message of its own.
bool ReadStoredTask(std::int64_t id, std::int64_t rID, s_Task& row)
{
    TaskState& state = State();
    // The order matters: the pointers are tested before they are used, and the ID read back must
    // be the one asked for.
    if (state.facade && state.tasks && id > 0 && state.tasks->DirectAccess(state.facade->m_database, id, row) && row.ID == id)
        return true;
    zq::frames::SayRecordGone(rID);
    return false;
}

// Writes the task, its linked records and the registration as one unit; written is set only after
// the commit, so a failed save leaves the caller's copy alone.
bool WriteTaskForm(CRecordFormView& form, const s_Registration& registration, const s_Task& edited, TaskColumns columns,
                   CRelListCtrl* others, const char16_t* source, s_Task& written)
{
    TaskState& state = State();
    if (!state.facade || !state.tasks)
        return false;
    CExtWaitCursor wait;
    CExtDatabase& db = state.facade->m_database;
    // Turns a failure reported by return value into an exception, so it leaves the transaction
    // before Commit and ends in the same log and message as a database error.
    const auto fail = [](const QString& text) {
        CDBException failed;
        failed.m_strError = text;
        throw failed;
    };
    s_Task row;
    try {
        zq::db::TransactionScope transaction(db);
        // The row as stored in this transaction: what another page saved
        // since this one was loaded stays.
        if (edited.ID <= 0 || !state.tasks->DirectAccess(db, edited.ID, row) || row.ID != edited.ID)
            throw zq::frames::RecordGoneError(form.GetRegID());
        // The page's callback copies its own columns from the edited task over the stored row.
        columns(edited, row);
        if (state.tasks->Add(db, &row, ActualLanguage(), 0) != 0)
            fail(QStringLiteral("The task could not be written"));
        if (others && !others->Save())
            fail(QStringLiteral("The linked records could not be written"));
        if (form.IsRegistrationModified()) {
            // Add takes a pointer it may write through, while the form's registration is const,
            // hence the copy.
            s_Registration reg = registration;
            state.facade->m_tabRegistration.Add(db, &reg);
        }
        transaction.Commit();
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QString::fromUtf16(source), LogLevel::Error, u"%s", e.m_strError);
        e.ReportError();
        return false;
    }
    written = row;
    // The cache is brought up to date before others are notified, so a window that re-reads the
    // record on the notice finds the new state.
    UpdateCacheNow(*state.facade);
    form.SetModified(0, true, true);
    if (s_DynServices* s = state.services; s && s->NotifyRecordChanged)
        s->NotifyRecordChanged(form.GetRegID(), nullptr);
    return true;
}

} // namespace zq::tasks
