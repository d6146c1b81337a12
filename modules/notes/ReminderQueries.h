// The reminder queries behind the exports GetOverdue and GetReminders: the
// reminders of the notes that given users own, by due date or by text.
#pragma once

#include "modules/notes/NoteExports.h"

#include <QString>

class CDynDatabase;

namespace zq::notes {

// The owners' AUSER IDs for "IN (...)": each RID text turned into the user's
// ID (a RID that names no user gives a number that matches no row), joined
// with ","; empty for no owners.
QString OwnerIDList(CDynDatabase& facade, const CExtStringArray& owners);

int GetOverdue(const CExtStringArray* owners, CTimestamp from, CTimestamp to, CNoteArray* result);
int GetReminders(const CExtStringArray* owners, const QString& text, CNoteArray* result);

} // namespace zq::notes
