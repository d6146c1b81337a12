// RID_Chown and SelectPermissions. Every record is written in a transaction
// of its own through the REGISTRATION table object; the caller's list ends
// up holding exactly the records whose row was written.
#include "host/recordops/RecordChown.h"

#include "host/HostContext.h"
#include "host/HostErrors.h"
#include "host/recordops/CChownDlg.h"
#include "host/recordops/CNewPermissionsDlg.h"
#include "host/recordops/RecordBatch.h"

#include "facade/CDynDatabase.h"
#include "facade/RecordChangeNow.h"
#include "facade/RecordVersion.h"
#include "facade/WriteRegistrationRow.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/db/CDBException.h"
#include "ui/WindowHelpers.h"

#include <QApplication>

#include <algorithm>
#include <vector>

namespace zq::host::recordops {

namespace {

const QString LogName = QStringLiteral("RID_Chown");

// What dialog 451 chose, with the server time that stamps ownership moves.
struct Choice {
    int operations = 0;
    std::int64_t owner = 0;
    std::int32_t ownerDatabase = 0;
    std::int64_t group = 0;
    std::int32_t lockValue = 1;
    CTimestamp now;
};

// The dialog, the route to the new owner's database and the administrator's
// warning; false when the run is not to start.
bool Choose(CDynDatabase& db, Choice& choice)
{
    CChownDlg dlg(db);
    dlg.owner = db.m_currentUserID;
    dlg.ownerDatabase = db.GetUserABase(dlg.owner);
    dlg.group = 0;
    dlg.lockValue = 1;
    dlg.operations = 0;
    if (dlg.DoModal() != QDialog::Accepted)
        return false;
    choice.operations = dlg.operations;
    choice.owner = dlg.owner;
    choice.ownerDatabase = dlg.ownerDatabase;
    choice.group = dlg.group;
    choice.lockValue = dlg.lockValue;

    CExtDatabase& con = db.m_database;
    if ((choice.operations & OperationOwner)
        && db.m_tabABase.GetRouteDistance(con, db.m_DBID, choice.ownerDatabase) == CDAOTabABase::NoRoute) {
        const std::int64_t base = db.m_tabABase.FindDB(con, choice.ownerDatabase);
        const QString name = base > 0 ? db.m_tabABase.GetDisplayValue(con, base, ActualLanguage(), 0).GetText()
                                      : QString::number(choice.ownerDatabase);
        AppMessageBox(QStringLiteral("Unknown route to selected user home database: %1").arg(name), MB_ICONERROR);
        return false;
    }
    if (db.IsDBAdmin()
        && AppMessageBox(QStringLiteral("Changing access rights with administrator privileges is potentially dangerous "
                                        "operation. Do you want to continue ?"),
                         MB_OKCANCEL | MB_ICONWARNING)
               != IDOK)
        return false;
    return true;
}

void Apply(const Choice& choice, s_Registration& row)
{
    if (choice.operations & OperationGroup)
        row.OWNERG = choice.group;
    if (choice.operations & OperationLock)
        row.UMASK = choice.lockValue;
    if (choice.operations & OperationOwner) {
        row.OWNERU = choice.owner;
        if (row.OWNER != choice.ownerDatabase) {
            row.OWNER_PENDING = choice.now;
            row.OWNER = choice.ownerDatabase;
        }
    }
}

// Writes the row in a transaction of its own; false (rolled back, logged and
// shown) on a database error. The whole row goes back, so it is written only
// while the record is still at the version it was read at: a change another
// user made since is refused, not undone.
bool Write(CDynDatabase& db, s_Registration& row, BatchProgress& progress)
{
    CExtDatabase& con = db.m_database;
    try {
        const zq::facade::RecordVersionGuard version(con, row.ID, row.DATA_VERSION);
        zq::facade::WriteRegistrationRow(db, row);
        return true;
    } catch (CDBException& e) {
        const QString message = e.GetMessage();
        zq::RootLog().LogSource(LogName, LogLevel::Error, u"%s", message);
        progress.Wait(message, ButtonCancel, QString());
        return false;
    }
}

void Run(CDynDatabase& db, const std::vector<std::int64_t>& records, bool checkOpen, const Choice& choice, ZqIDList& done)
{
    // The caches learn of the written rows however the run ends, once the
    // progress window is closed.
    const CacheRefreshAtEnd refresh(db);
    const auto progress = MakeProgress();

    for (std::size_t i = 0; i < records.size(); ++i) {
        const bool last = i + 1 == records.size();
        const std::int64_t rID = records[i];
        const CExtWaitCursor cursor;
        // The row is read past the cache; a vanished row is refused, never re-created.
        s_Registration row;
        QStringList errors;
        const QString label = RecordTitle(db, rID);
        if (checkOpen)
            CheckOpen(rID, errors);
        CheckOwner(db, rID, row, errors);
        if (!errors.isEmpty()) {
            const QString text = JoinErrors(errors);
            if (last) {
                progress->Wait(text, ButtonCancel, label);
                return;
            }
            if (progress->Wait(text + QStringLiteral("\r\n\r\nContinue with next record ?"), ButtonOk | ButtonCancel,
                               label)
                != ButtonOk)
                return;
            continue;
        }
        Apply(choice, row);
        if (progress->CancelPressed())
            return;
        progress->SetText(label, QStringLiteral("Changing access rights"));
        if (!Write(db, row, *progress))
            return;
        done.Add(row.ID);
    }
}

} // namespace

void RID_Chown(ZqIDList* rIDs, int checkOpen)
{
    if (!rIDs)
        return;
    CDynDatabase* db = Context().database;
    if (!db) {
        zq::RootLog().LogSource(LogName, LogLevel::Error, u"No database connection");
        return;
    }
    const std::vector<std::int64_t> records = TakeRecords(*rIDs);
    Choice choice;
    if (!Choose(*db, choice))
        return;
    try {
        choice.now = db->m_database.Now();
    } catch (CDBException& e) {
        zq::RootLog().LogSource(LogName, LogLevel::Error, u"%s", e.GetMessage());
        e.ReportError();
        return;
    }
    Run(*db, records, checkOpen != 0, choice, *rIDs);
}

int SelectPermissions(s_Registration* row)
{
    CDynDatabase* db = Context().database;
    if (!row)
        return 0;
    if (!db) {
        zq::RootLog().LogSource(QStringLiteral("SelectPermissions"), LogLevel::Error, u"No database connection");
        return 0;
    }
    // A stored record's owner is changed by its owner or the administrator only.
    s_Registration stored;
    const RecordRead read = row->ID > 0 ? ReadRegistrationOf(*db, row->ID, stored, false) : RecordRead {};
    // A record that could not be read cannot be judged: refused, saying why.
    if (read.state == RecordNow::Unread) {
        AppMessageBox(read.failure, MB_ICONERROR);
        return 0;
    }
    if (read.state == RecordNow::There && stored.ID == row->ID) {
        QStringList errors;
        CheckOwner(*db, row->ID, stored, errors);
        if (!errors.isEmpty()) {
            AppMessageBox(errors.join(QStringLiteral("\r\n")), MB_ICONERROR);
            return 0;
        }
    }
    CNewPermissionsDlg dlg(*db);
    dlg.registration = *row;
    if (dlg.DoModal() != QDialog::Accepted)
        return 0;
    *row = dlg.registration;
    return 1;
}

} // namespace zq::host::recordops
