// RID_SetLang: one language chosen for all records, then the batch run.
#include "host/recordops/RecordLanguage.h"

#include "host/HostContext.h"
#include "host/HostErrors.h"
#include "host/recordops/LanguageChoiceDlg.h"
#include "host/recordops/RecordBatch.h"
#include "host/views/DialogRunner.h"

#include "core/facade/CDynDatabase.h"

#include "core/CAppLog.h"

#include <vector>

namespace zq::host::recordops {

void RID_SetLang(ZqIDList* rIDs, int checkOpen)
{
    CDynDatabase* db = Context().database;
    if (!rIDs)
        return;
    if (!db) {
        zq::RootLog().LogSource(QStringLiteral("RID_SetLang:"), LevelError, u"No database connection");
        return;
    }
    std::int64_t language = 0;
    {
        LanguageChoiceDlg choice;
        if (views::RunDialog(choice) != QDialog::Accepted)
            return;
        language = choice.Chosen();
    }
    if (language == 0)
        return;
    const std::vector<std::int64_t> records(rIDs->begin(), rIDs->end());
    rIDs->RemoveAll();

    BatchVariant variant;
    variant.logName = QStringLiteral("RID_SetLang:");
    variant.logWithSource = true;
    variant.stopBeforeChecks = true;
    variant.errorMode = ErrorMode::OkOnly;
    BatchSteps steps;
    steps.check = [&](std::int64_t& rID, QStringList& errors) {
        if (checkOpen)
            CheckOpen(rID, errors);
        s_Registration reg;
        CheckWritable(*db, rID, reg, errors);
    };
    steps.caption = [](std::int64_t) { return QStringLiteral("Changing default language"); };
    steps.work = [&](std::int64_t rID, ZqIDList&) {
        db->m_database.ExecuteSQL(QStringLiteral("UPDATE %1 SET DEFAULT_LANGUAGE = %2 WHERE ID = %3")
                                      .arg(db->m_tabRegistration.GetTableName())
                                      .arg(language)
                                      .arg(rID));
        return true;
    };
    RunBatch(*db, records, *rIDs, variant, steps);
}

} // namespace zq::host::recordops
