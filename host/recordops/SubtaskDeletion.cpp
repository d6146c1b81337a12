// The recurrent tasks a subtask's deletion changes.
#include "host/recordops/SubtaskDeletion.h"

#include "host/views/ViewsSupport.h"

#include "catalogue/TableIds.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"
#include "facade/SubtaskRefusal.h"

#include "core/db/CDBException.h"
#include "core/db/CDBVariant.h"
#include "core/db/CRecordsetU.h"

#include <vector>

namespace zq::host::recordops {

namespace {

// The recurrent tasks whose occurrences have the task as their own, as stored now.
std::vector<std::int64_t> RecurrentTasksOf(CDynDatabase& db, std::int64_t taskRID)
{
    std::vector<std::int64_t> found;
    // The tables as the catalogue names them; without the tasks' tables
    // (their module not loaded) no occurrence can name the task.
    const QString occurrences = db.m_tableList.GetTableName(daoTASK_RECURRENCE);
    const QString tasks = db.m_tableList.GetTableName(daoTASK);
    if (occurrences.isEmpty() || tasks.isEmpty())
        return found;
    CRecordsetU rs(&db.m_database);
    rs.SetQueryParams({zq::db::QueryParam::Int64(taskRID)});
    rs.Open(CRecordset::forwardOnly,
            QStringLiteral("SELECT DISTINCT o.REG_ID FROM \"%1\" o JOIN \"%2\" t ON t.ID = o.TASK_OVERRIDE "
                           "WHERE t.REG_ID = ?")
                .arg(occurrences, tasks),
            CRecordset::readOnly);
    while (!rs.IsEOF()) {
        CDBVariant value;
        rs.GetFieldValue(0, value);
        found.push_back(zq::db::VariantToInt64(value));
        rs.MoveNext();
    }
    rs.Close();
    return found;
}

} // namespace

void CheckRecurrentTasksOf(CDynDatabase& db, const s_Registration& record, QStringList& errors)
{
    if (record.OID != daoTASK)
        return;
    try {
        for (const std::int64_t recurrent : RecurrentTasksOf(db, record.ID)) {
            const RecordChangeAnswer answer = AskRecordChangeNow(db, recurrent);
            if (answer.right == RecordChangeNow::Unread)
                errors.append(QStringLiteral("ERROR: ") + answer.denial);
            else if (answer.right != RecordChangeNow::Allowed)
                errors.append(zq::facade::SubtaskChangeRefusal(db, recurrent, zq::host::views::ActualLanguage(),
                                                               QStringLiteral("deletion"), answer));
        }
    } catch (const CDBException& e) {
        errors.append(QStringLiteral("ERROR: ") + e.GetMessage());
    }
}

} // namespace zq::host::recordops
