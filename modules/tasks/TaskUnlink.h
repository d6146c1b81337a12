// The removals the host's RID_DeleteRel runs for the task pages, inside the
// transaction it opens for each record: a task leaves the record it is
// linked to, and an override task leaves its recurrent task.
#pragma once

#include "catalogue/CDAOTabRegistration.h"

namespace zq::tasks {

// The task (record) leaves the record (parent): its 3501 link is deleted and,
// when the parent is an account, the account is taken out of RESPONSIBLE and
// SUPERVISOR. A task the user may not change is refused (thrown as a
// database error, so that the host rolls back and reports it).
void RemoveTaskFromRecord(const s_Registration* parent, const s_Registration* record, void* context);

// The override task (record) leaves the recurrent task (parent): its
// TASK_RECURRENCE row is deleted; the task itself stays a plain task. A
// recurrent task the user may not change is refused naming it (its RID and
// subject) and whose it is (zq::facade::SubtaskChangeRefusal).
void RemoveOverrideFromRecurrence(const s_Registration* parent, const s_Registration* record, void* context);

} // namespace zq::tasks
