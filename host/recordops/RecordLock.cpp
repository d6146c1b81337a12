// RID_Lock: one record directly, several over the record batch run.
#include "host/recordops/RecordLock.h"

#include "host/HostContext.h"
#include "host/HostErrors.h"
#include "host/recordops/RecordBatch.h"

#include "facade/CDynDatabase.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"

#include <vector>

namespace zq::host::recordops {

namespace {

// Sets or clears the writable bit of records with a single UPDATE each. One record is checked and
// updated here in its own transaction, with errors shown in a message box; any other number goes
// through the batch run. Both ways use the same check and the same statement, so a change to
// either affects both.
QString LockStatement(CDynDatabase& db, bool lock, std::int64_t rID)
{
    // Firebird has no & and | operators for integers and needs the BIN_AND and BIN_OR functions
    // instead.
    const bool firebird = db.m_database.GetDbType() == CExtDatabase::Firebird;
    const QString table = db.m_tabRegistration.GetTableName();
    QString format;
    // 65534 has bits 1 to 15 set and bit 0 clear, so locking turns a UMASK of 7 into 6, and
    // unlocking turns 6 back into 7. Repeating either changes nothing more.
    if (lock)
        format = firebird ? QStringLiteral("UPDATE %1 SET UMASK = BIN_AND(UMASK, 65534) WHERE ID = %2")
                          : QStringLiteral("UPDATE %1 SET UMASK = UMASK & 65534 WHERE ID = %2");
    else
        format = firebird ? QStringLiteral("UPDATE %1 SET UMASK = BIN_OR(UMASK, 1) WHERE ID = %2")
                          : QStringLiteral("UPDATE %1 SET UMASK = UMASK | 1 WHERE ID = %2");
    return format.arg(table).arg(rID);
}

// Asks for the owner and not for writability, since unlocking has to work on a record whose
// writable bit is clear.
void Check(CDynDatabase& db, std::int64_t rID, bool checkOpen, QStringList& errors)
{
    if (checkOpen)
        CheckOpen(rID, errors);
    s_Registration reg;
    CheckOwner(db, rID, reg, errors);
}

void LockOne(CDynDatabase& db, std::int64_t rID, bool lock, bool checkOpen, ZqIDList& done)
{
    QStringList errors;
    Check(db, rID, checkOpen, errors);
    // Everything found is shown in one box, and the record is left unchanged and out of the done
    // list.
    if (!errors.isEmpty()) {
        AppMessageBox(errors.join(QStringLiteral("\r\n")), MB_OK);
        return;
    }
    try {
        zq::db::TransactionScope transaction(db.m_database);
        db.m_database.ExecuteSQL(LockStatement(db, lock, rID));
        transaction.Commit();
        // Added only after the commit, so a record whose update or commit throws is not reported
        // as done.
        done.Add(rID);
    } catch (CDBException& e) {
        zq::RootLog().LogSource(QStringLiteral("RID_Lock"), LogLevel::Error, u"%s", e.GetMessage());
        e.ReportError();
    }
}

} // namespace

// Any nonzero lock locks and 0 unlocks. Without a list or a connection nothing is changed and the
// list stays as passed.
void RID_Lock(ZqIDList* rIDs, int lock, int checkOpen)
{
    CDynDatabase* db = Context().database;
    if (!rIDs)
        return;
    if (!db) {
        zq::RootLog().LogSource(QStringLiteral("RID_Lock"), LogLevel::Error, u"No database connection");
        return;
    }
    const std::vector<std::int64_t> records = TakeRecords(*rIDs);
    // The taken ID is put back into the caller's list by LockOne if it succeeds. An empty list
    // does not come this way but goes to the batch run.
    if (records.size() == 1) {
        LockOne(*db, records.front(), lock != 0, checkOpen != 0, *rIDs);
        return;
    }
    BatchVariant variant;
    variant.logName = QStringLiteral("RID_Lock");
    variant.stopBeforeChecks = true;
    variant.errorMode = ErrorMode::OkOnly;
    BatchSteps steps;
    steps.check = [&](std::int64_t& rID, QStringList& errors) { Check(*db, rID, checkOpen != 0, errors); };
    steps.caption = [lock](std::int64_t) {
        return lock ? QStringLiteral("Locking record") : QStringLiteral("Unlocking record");
    };
    steps.work = [&](std::int64_t rID, ZqIDList&) {
        db->m_database.ExecuteSQL(LockStatement(*db, lock != 0, rID));
        return true;
    };
    RunBatch(*db, records, *rIDs, variant, steps);
}

} // namespace zq::host::recordops
