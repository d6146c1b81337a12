// A task that is the subtask of an occurrence of a recurrent task takes that
// occurrence's row along when it is deleted (the database's rule,
// schema/962_task_occurrences.sql): the occurrence is a plain one of its rule
// again. The row is the recurrent task's, so the deletion changes that record
// too and needs the right to change it, as removing the subtask from the
// recurrent task does.
#pragma once

#include <QStringList>

class CDynDatabase;
struct s_Registration;

namespace zq::host::recordops {

// Refuses the deletion of `record` (into `errors`) when it is a task whose
// recurrent task, read as the database holds it now, the user may not
// change: "ERROR: Access denied. This task is the subtask of an occurrence
// of the recurrent task 1000012345 'Weekly report', which its deletion
// changes: You may not change this record. It is owned by the user ...".
// The recurrent task is named by its RID text, as the database names it.
void CheckRecurrentTasksOf(CDynDatabase& db, const s_Registration& record, QStringList& errors);

} // namespace zq::host::recordops
