// The reminder queries behind the exports GetOverdue and GetReminders: the
// reminders of the notes that given users own, by due date or by text.
#pragma once

#include "modules/notes/NoteExports.h"

#include "core/db/QueryParam.h"

#include <QString>

class CDynDatabase;

namespace zq::notes {

// The owners' AUSER IDs for "IN (...)": each RID text turned into the user's
// ID (a RID that names no user gives a number that matches no row), joined
// with ","; empty for no owners.
QString OwnerIDList(CDynDatabase& facade, const CExtStringArray& owners);

// A reminder search as one statement over NOTE t and REGISTRATION r that
// selects `columns`: the reminders of the owners due within the bounds (a
// null bound is no bound), or those whose text holds `text` (bound as
// typed). An empty statement when no owner is given (nothing is found).
struct s_ReminderQuery {
    QString sql;
    zq::db::QueryParams params;
};
s_ReminderQuery OverdueQuery(const CExtStringArray& owners, CTimestamp from, CTimestamp to, const QString& columns);
s_ReminderQuery TextQuery(const CExtStringArray& owners, const QString& text, const QString& columns);

int GetOverdue(const CExtStringArray* owners, CTimestamp from, CTimestamp to, CNoteArray* result);
int GetReminders(const CExtStringArray* owners, const QString& text, CNoteArray* result);

} // namespace zq::notes
