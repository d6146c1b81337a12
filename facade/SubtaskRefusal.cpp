// The refusal that names the recurrent task a subtask's change alters.
#include "facade/SubtaskRefusal.h"

#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"

namespace zq::facade {

namespace {

// "1000012345 'Weekly report'"; the RID alone for a record without a title.
QString RecurrentTaskName(CDynDatabase& db, std::int64_t rID, std::int64_t language)
{
    const QString rid = db.rID2RID(rID, true);
    const QString title = db.rID2Title(rID, language, 0, 32);
    return title.isEmpty() || title == rid ? rid : QStringLiteral("%1 '%2'").arg(rid, title);
}

QString Refusal(const RecordChangeAnswer& answer)
{
    switch (answer.right) {
    case RecordChangeNow::Deleted: return QStringLiteral("Record is marked deleted");
    case RecordChangeNow::Missing: return QStringLiteral("Record no longer exists");
    default: return answer.denial;
    }
}

} // namespace

QString SubtaskChangeRefusal(CDynDatabase& db, std::int64_t recurrent, std::int64_t language, const QString& change,
                             const RecordChangeAnswer& answer)
{
    return QStringLiteral("ERROR: Access denied. This task is the subtask of an occurrence of the recurrent task %1, "
                          "which its %2 changes: %3")
        .arg(RecurrentTaskName(db, recurrent, language), change, Refusal(answer));
}

} // namespace zq::facade
