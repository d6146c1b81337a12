// The refusal of a change to a subtask (a task of its own that an occurrence
// of a recurrent task names) that changes the recurrent task too: its
// deletion takes the occurrence's row along, its removal from the recurrent
// task deletes that row. Whoever may not change the recurrent task is told
// which one it is and whose.
#pragma once

#include <QString>

#include <cstdint>

class CDynDatabase;
struct RecordChangeAnswer;

namespace zq::facade {

// "ERROR: Access denied. This task is the subtask of an occurrence of the
// recurrent task 1000012345 'Weekly report', which its <change> changes:
// You may not change this record. It is owned by the user ...", for the
// answer on the recurrent task (Denied, Deleted or Missing). The recurrent
// task is named by its RID text, as the database names it, then by its title
// in `language`.
QString SubtaskChangeRefusal(CDynDatabase& db, std::int64_t recurrent, std::int64_t language, const QString& change,
                             const RecordChangeAnswer& answer);

} // namespace zq::facade
