// The note forms' shared rules.
#include "modules/notes/NoteFormSupport.h"

#include "modules/notes/NotesModule.h"

#include "core/AppMessageBox.h"
#include "facade/CDynDatabase.h"
#include "ui/CExtDateTimeCtrl.h"
#include "ui/CTimeEdit.h"

namespace zq::notes {

// Serves the note forms around a save. Dates are cut to the day and rebuilt with a time, and the
// reminder's day is tested against the note's before anything is written. Afterwards a failure is
// logged and shown, or a success refreshes the caches and then sends the change notice. Loading a
// note goes through the module's shared state and yields an empty note while the facade or the
// note table is absent.
CDBTimestamp NoteDay(const CTimestamp& t)
{
    CDBTimestamp day;
    static_cast<CTimestamp&>(day) = CTimestamp(t.year, t.month, t.day);
    return day;
}

bool ReadNoteDate(CExtDateTimeCtrl& day, CTimeEdit& time, CTimestamp& out)
{
    if (!day.CheckDate())
        return false;
    // Dropping the picker's own time first leaves the box as the sole source of the time of day.
    CDBTimestamp date = NoteDay(day.GetTimestamp());
    if (!date.SetDayMinutes(time.GetTime())) {
        time.setFocus();
        return false;
    }
    // Assigned last, so a false return leaves the caller's old value in place.
    out = date;
    return true;
}

bool ReminderDayAllowed(const CTimestamp& remindDay, const CTimestamp& noteDate)
{
    if (NoteDay(remindDay).IsEarlierDay(noteDate)) {
        AppMessageBox(QStringLiteral("Reminder before date !"), MB_OK);
        return false;
    }
    return true;
}

CDBException NoteWriteError(const QString& text)
{
    CDBException e;
    e.m_strError = text;
    return e;
}

s_Note LoadNoteOf(const s_Registration& reg)
{
    s_Note note;
    CDynDatabase* facade = State().facade;
    if (!facade || !State().notes)
        return note;
    const std::int64_t id = facade->RElem2ID(reg, true);
    if (id > 0)
        State().notes->GetElement(facade->m_database, id, note);
    return note;
}

void ReportNoteSaveError(const QString& source, const CDBException& e)
{
    ModuleLog().LogSource(source, LogLevel::Error, u"%s", e.m_strError);
    e.ReportError();
}

void AnnounceSavedNote(std::int64_t rID)
{
    if (CDynDatabase* facade = State().facade)
        UpdateCacheNow(*facade);
    if (s_DynServices* s = State().services; s && s->NotifyRecordChanged)
        s->NotifyRecordChanged(rID, nullptr);
}

} // namespace zq::notes
