// What the task forms share: the day of a timestamp, the limit of a
// several-line text box, and the one-transaction write of a form's columns
// of the TASK row with its links and (when the permissions changed) its
// REGISTRATION row.
#pragma once

#include "moduletables/CDAOTabTask.h"

#include "core/CDBTimestamp.h"
#include "platform/qtlayer/ControlIds.h"

class CRecordFormView;
class CRelListCtrl;

namespace zq::tasks {

// The minutes the forms' time controls step by.
inline constexpr int TimeStep = 10;

// The day of `t` at 00:00.
CDBTimestamp DayOf(const CTimestamp& t);

// The columns of the TASK row that a form shows and writes, copied from the
// row it edited onto the row as stored: the columns of the record window's
// other page keep what they hold.
using TaskColumns = void (*)(const s_Task& edited, s_Task& stored);

// The TASK row `id` of the record `rID` as stored now, past the cache, for
// a form to lay its controls over; false, with the record said gone
// (zq::frames::SayRecordGone), when it is gone.
bool ReadStoredTask(std::int64_t id, std::int64_t rID, s_Task& row);

// Writes the form's `columns` of `edited` over the row as stored (read again
// in the transaction; kind 0: the record keeps its kind), the pending links
// of `others` (may be null) and, when the form's registration changed, the
// held REGISTRATION row in one transaction. On success the caches are
// refreshed, `written` holds the stored row and the record is announced;
// false after a database error (or a row gone meanwhile, said gone as the
// form's record), which is rolled back, logged under `source` at level 2
// and shown: nothing was written and the form keeps its edits.
bool WriteTaskForm(CRecordFormView& form, const s_Registration& registration, const s_Task& edited, TaskColumns columns,
                   CRelListCtrl* others, const char16_t* source, s_Task& written);

} // namespace zq::tasks
