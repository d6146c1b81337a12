// RID_Delete and RID_DeleteRel over the record batch run.
#include "host/recordops/RecordDeletion.h"

#include "host/HostContext.h"
#include "host/HostErrors.h"
#include "host/recordops/CConfirmDeleteDlg.h"
#include "host/recordops/DeletedMark.h"
#include "host/recordops/KeptRecords.h"
#include "host/recordops/RecordBatch.h"
#include "host/recordops/UserRetirement.h"

#include "facade/CDBObject.h"
#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"

#include "core/CAppLog.h"
#include "core/ExtArrays.h"
#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"

#include <QDialog>
#include <QStringList>

#include <vector>

namespace zq::host::recordops {

namespace {

void DeleteLinksTo(CDynDatabase& db, const s_Registration& reg)
{
    db.m_database.ExecuteSQL(QStringLiteral("DELETE FROM %1 WHERE LINK_REG_ID = %2")
                                 .arg(db.m_tabObjectRelation2.GetTableName())
                                 .arg(reg.ID),
                             true);
}

// The links that point at the record, then the record's graph. A graph that
// could not be deleted fails the record (its transaction is rolled back).
void DeleteCompletely(CDynDatabase& db, const s_Registration& reg)
{
    DeleteLinksTo(db, reg);
    CDBObject graph(&db);
    if (graph.DeleteObjectByRID(reg.REG_ID, true, false) != 0) {
        CDBException e;
        e.m_strError = QStringLiteral("The record could not be deleted");
        throw e;
    }
}

CDynDatabase* Database(const char* operation)
{
    CDynDatabase* db = Context().database;
    if (!db)
        zq::RootLog().LogSource(QString::fromLatin1(operation), LogLevel::Error, u"No database connection");
    return db;
}

// Deletions show the wait cursor and refresh the caches when done.
BatchVariant DeletionVariant(const QString& logName)
{
    BatchVariant variant;
    variant.logName = logName;
    variant.refreshCache = true;
    variant.waitCursor = true;
    return variant;
}

} // namespace

void RemoveFromDatabase(CDynDatabase& db, const s_Registration& reg)
{
    // A user is retired (kept by name, marked deleted); every other record
    // is deleted completely and its registration kept, marked deleted.
    if (IsUserRecord(db, reg)) {
        DeleteLinksTo(db, reg);
        RetireUser(db, reg);
        return;
    }
    // Marked first: the database then takes the links naming it along, a
    // colleague's committed meanwhile too, and holds off his new ones until
    // this deletion ends; its rows go after.
    MarkDeleted(db, reg);
    DeleteCompletely(db, reg);
}

void RID_Delete(ZqIDList* rIDs, int checkOpen)
{
    CDynDatabase* db = Database("RID_Delete");
    if (!rIDs || !db)
        return;
    std::vector<std::int64_t> records = TakeRecords(*rIDs);
    if (!records.empty() && !LeaveOutKeptRecords(*db, records))
        return;
    CConfirmDeleteDlg confirm(db);
    confirm.records = records;
    if (confirm.DoModal(0, static_cast<int>(records.size())) != QDialog::Accepted)
        return;

    const BatchVariant variant = DeletionVariant(QStringLiteral("RID_Delete"));
    s_Registration reg;
    BatchSteps steps;
    steps.check = [&](std::int64_t& rID, QStringList& errors) {
        if (checkOpen)
            CheckOpen(rID, errors);
        CheckDeletable(*db, rID, reg, errors);
    };
    steps.caption = [](std::int64_t) { return QStringLiteral("Removing from database"); };
    steps.work = [&](std::int64_t, ZqIDList&) {
        RemoveFromDatabase(*db, reg);
        return true;
    };
    RunBatch(*db, records, *rIDs, variant, steps);
}

void RID_DeleteRel(ZqIDList* rIDs, std::int64_t parent, int ask, int checkOpen, void* removal, void* context)
{
    CDynDatabase* db = Database("RID_DeleteRel");
    if (!rIDs || !db)
        return;
    std::vector<std::int64_t> records = TakeRecords(*rIDs);
    const auto remove = reinterpret_cast<RemovalFunction>(removal);
    int choice = parent == 0 ? 1 : 0;
    // Without a parent the removal is complete: the kept records are left
    // out before the question, so that it names what will go.
    if (choice == 1 && !records.empty() && !LeaveOutKeptRecords(*db, records))
        return;
    if (ask) {
        CConfirmDeleteDlg confirm(db);
        confirm.records = records;
        if (confirm.DoModal(parent, static_cast<int>(records.size())) != QDialog::Accepted)
            return;
        choice = confirm.choice;
        if (parent != 0 && choice == 1 && !records.empty() && !LeaveOutKeptRecords(*db, records))
            return;
    }
    if (choice == 0 && !remove) {
        // Removing from a parent is the caller's own work: without it nothing is done.
        zq::RootLog().LogSource(QStringLiteral("RID_DeleteRel"), LogLevel::Error, u"No removal function for parent %I64i", parent);
        return;
    }
    s_Registration parentRow;
    const RecordRead parentRead = ReadRegistrationOf(*db, parent, parentRow, false);
    if (parentRead.state != RecordNow::There)
        parentRow = s_Registration();

    const BatchVariant variant = DeletionVariant(QStringLiteral("RID_DeleteRel"));
    s_Registration reg;
    BatchSteps steps;
    // A parent that could not be read may well be there: the removal from it
    // is refused before any record, and said once.
    steps.confirm = [&](BatchProgress& progress) {
        if (choice != 0 || parentRead.state != RecordNow::Unread)
            return true;
        progress.Wait(RecordReadError(parentRead), ButtonCancel, QString());
        return false;
    };
    steps.check = [&](std::int64_t& rID, QStringList& errors) {
        if (checkOpen)
            CheckOpen(rID, errors);
        // Removed from the parent, the record stays: only its links change.
        if (choice == 0)
            CheckWritable(*db, rID, reg, errors);
        else
            CheckDeletable(*db, rID, reg, errors);
        // The caller's removal needs the parent's row: a parent that is gone is not passed on empty.
        if (choice == 0 && parentRow.ID == 0)
            errors.append(RecordReadError(parentRead));
    };
    steps.caption = [&](std::int64_t) {
        return choice == 0 ? QStringLiteral("Removing from destination") : QStringLiteral("Removing from database");
    };
    steps.work = [&](std::int64_t, ZqIDList&) {
        if (choice == 0)
            remove(&parentRow, &reg, context);
        else
            RemoveFromDatabase(*db, reg);
        return true;
    };
    RunBatch(*db, records, *rIDs, variant, steps);
}

void DiscardNewRecord(std::int64_t rID)
{
    CDynDatabase* db = Database("DiscardNewRecord");
    if (!db)
        return;
    s_Registration reg;
    QStringList errors;
    CheckWritable(*db, rID, reg, errors);
    if (!errors.isEmpty()) {
        zq::RootLog().LogSource(QStringLiteral("DiscardNewRecord"), LogLevel::Warning, u"New record %I64i kept: %s", rID,
                                errors.join(QStringLiteral("; ")));
        return;
    }
    try {
        zq::db::TransactionScope transaction(db->m_database);
        DeleteCompletely(*db, reg);
        // A deletion keeps the registration row; a record that was never
        // used goes without a trace.
        db->m_database.ExecuteSQL(QStringLiteral("DELETE FROM %1 WHERE ID = %2")
                                      .arg(db->m_tabRegistration.GetTableName())
                                      .arg(reg.ID),
                                  true);
        transaction.Commit();
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(QStringLiteral("DiscardNewRecord"), LogLevel::Error, u"%s", e.GetMessage());
        return;
    }
    db->m_tabRegistration.RemoveFromCache(reg.ID);
    UpdateCacheNow(*db);
    ZqIDList gone;
    gone.Add(rID);
    if (s_DynServices* services = Services(); services && services->NotifyRecordsChanged)
        services->NotifyRecordsChanged(&gone, 0);
}

} // namespace zq::host::recordops
