// What the task forms share: the day of a timestamp, the limit of a
// several-line text box, and the one-transaction write of a form's TASK row
// with its links and (when the permissions changed) its REGISTRATION row.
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

// Writes the task row (kind 0: the record keeps its kind), the pending
// links of `others` (may be null) and, when the form's registration changed,
// the held REGISTRATION row in one transaction. On success the caches are
// refreshed, `task` holds the stored row and the record is announced; false
// after a database error, which is rolled back, logged under `source` at
// level 2 and shown: nothing was written and the form keeps its edits.
bool WriteTaskForm(CRecordFormView& form, const s_Registration& registration, s_Task& task, CRelListCtrl* others,
                   const char16_t* source);

} // namespace zq::tasks
