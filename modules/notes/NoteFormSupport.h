// What the note forms share: control IDs on widgets, the day of a
// timestamp, the note's date read from its day picker and time box, the
// reminder-day rule and the error a failed write inside a form's
// transaction becomes.
#pragma once

#include "moduletables/CDAOTabNote.h"

#include "catalogue/CDAOTabRegistration.h"
#include "core/CDBTimestamp.h"
#include "core/db/CDBException.h"
#include "platform/qtlayer/ControlIds.h"

class CExtDatabase;
class CExtDateTimeCtrl;
class CTimeEdit;

namespace zq::notes {

// The time box offers the times of day in steps of this many minutes.
inline constexpr int NoteTimeStep = 10;

// What the columns of a note hold, in characters: SUBJECT, and the encoded
// texts REMIND_TEXT and TEXT (two bytes a character).
inline constexpr int NoteSubjectLength = 255;
inline constexpr int NoteReasonLength = 125;
inline constexpr int NoteTextLength = 10025;

template <class W>
W* NoteControl(W* widget, int id)
{
    zq::win::setCtrlId(widget, id);
    return widget;
}

// The day of `t` at 00:00.
CDBTimestamp NoteDay(const CTimestamp& t);

// The day of the picker at the time of the box; false when the picker holds
// a text that is not a date (after its message) or the box no time of day
// (the box gets the focus, nothing is said).
bool ReadNoteDate(CExtDateTimeCtrl& day, CTimeEdit& time, CTimestamp& out);

// A reminder may fall on the note's day, never before it: false after
// "Reminder before date !".
bool ReminderDayAllowed(const CTimestamp& remindDay, const CTimestamp& noteDate);

CDBException NoteWriteError(const QString& text);

// The NOTE row of a note's registration; an empty note when it has none.
s_Note LoadNoteOf(const s_Registration& reg);

// After a failed write of a form (its transaction rolled back): logs the
// error under `source` and shows it. The form keeps its input.
void ReportNoteSaveError(const QString& source, const CDBException& e);

// After a note was written: the caches at once, then the change notice.
void AnnounceSavedNote(std::int64_t rID);

} // namespace zq::notes
