// The task forms' shared pieces: days and the save transaction.
#include "modules/tasks/TaskFormSupport.h"

#include "modules/tasks/TaskModule.h"

#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/CRecordFormView.h"
#include "ui/frames/CRelListCtrl.h"

namespace zq::tasks {

CDBTimestamp DayOf(const CTimestamp& t)
{
    CDBTimestamp day;
    static_cast<CTimestamp&>(day) = CTimestamp(t.year, t.month, t.day);
    return day;
}

bool WriteTaskForm(CRecordFormView& form, const s_Registration& registration, s_Task& task, CRelListCtrl* others,
                   const char16_t* source)
{
    TaskState& state = State();
    if (!state.facade || !state.tasks)
        return false;
    CExtWaitCursor wait;
    CExtDatabase& db = state.facade->m_database;
    s_Task written = task;
    try {
        zq::db::TransactionScope transaction(db);
        state.tasks->Add(db, &written, ActualLanguage(), 0);
        if (others && !others->Save()) {
            CDBException failed;
            failed.m_strError = QStringLiteral("The linked records could not be written");
            throw failed;
        }
        if (form.IsRegistrationModified()) {
            s_Registration reg = registration;
            state.facade->m_tabRegistration.Add(db, &reg);
        }
        transaction.Commit();
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QString::fromUtf16(source), LogLevel::Error, u"%s", e.m_strError);
        e.ReportError();
        return false;
    }
    task = written;
    UpdateCacheNow(*state.facade);
    form.SetModified(0, true, true);
    if (s_DynServices* s = state.services; s && s->NotifyRecordChanged)
        s->NotifyRecordChanged(form.GetRegID(), nullptr);
    return true;
}

} // namespace zq::tasks
