// RID_SetLang: one language chosen for all records, then the batch run.
#include "host/recordops/RecordLanguage.h"

#include "host/HostContext.h"
#include "host/HostErrors.h"
#include "host/recordops/RecordBatch.h"
#include "host/views/ViewsSupport.h"

#include "facade/CDynDatabase.h"

#include "core/CAppLog.h"

#include <vector>

namespace zq::host::recordops {

namespace {

// Every language, none marked, offered in the row-selection dialog with
// exactly one to be marked; 0 when the user cancels.
std::int64_t ChooseLanguage()
{
    // The dialog works on this list in place: the choice comes back as the ticked flag of a row,
    // not as a return value.
    QList<s_SelectRow> rows;
    for (const std::int64_t id : views::Languages(false))
        rows.append(s_SelectRow(id, views::LanguageName(id), 0, 0, 0));
    if (!Services()->SelectRows(&rows, 1, 1, 1))
        return 0;
    for (const s_SelectRow& row : rows)
        if (row.ticked)
            return row.ID;
    // No ticked row gives 0 as well, which the caller treats like a cancel.
    return 0;
}

} // namespace

// The language is asked for once, before the list is touched, so a cancel or a missing connection
// returns with the caller's IDs as they were. After that the IDs are taken out and the same list
// is handed to the batch run for its results.
void RID_SetLang(ZqIDList* rIDs, int checkOpen)
{
    CDynDatabase* db = Context().database;
    if (!rIDs)
        return;
    if (!db) {
        zq::RootLog().LogSource(QStringLiteral("RID_SetLang:"), LogLevel::Error, u"No database connection");
        return;
    }
    const std::int64_t language = ChooseLanguage();
    if (language == 0)
        return;
    const std::vector<std::int64_t> records = TakeRecords(*rIDs);

    // The steps below capture local variables by reference, so the run has to be over before this
    // function returns.
    BatchVariant variant;
    variant.logName = QStringLiteral("RID_SetLang:");
    variant.stopBeforeChecks = true;
    variant.errorMode = ErrorMode::OkOnly;
    BatchSteps steps;
    // Both checks write to the same error list, so a record can collect the errors of each. The
    // open check is made only when the caller asks for it.
    steps.check = [&](std::int64_t& rID, QStringList& errors) {
        if (checkOpen)
            CheckOpen(rID, errors);
        s_Registration reg;
        CheckWritable(*db, rID, reg, errors);
    };
    steps.caption = [](std::int64_t) { return QStringLiteral("Changing default language"); };
    steps.work = [&](std::int64_t rID, ZqIDList&) {
        // Both values are integers and go into the text unquoted: language 1021 for record 300001
        // ends in "SET DEFAULT_LANGUAGE = 1021 WHERE ID = 300001".
        db->m_database.ExecuteSQL(QStringLiteral("UPDATE %1 SET DEFAULT_LANGUAGE = %2 WHERE ID = %3")
                                      .arg(db->m_tabRegistration.GetTableName())
                                      .arg(language)
                                      .arg(rID));
        return true;
    };
    RunBatch(*db, records, *rIDs, variant, steps);
}

} // namespace zq::host::recordops
