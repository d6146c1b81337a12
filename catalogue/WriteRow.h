// The insert-or-update step every Add operation of the table objects shares:
// own transaction when none is open, a new ID from "GLOBAL" for a new row,
// the write recordset opened on the row, the caller's fields, Update, and the
// written row read again into the table's cache.
#pragma once

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"
#include "core/db/TransactionScope.h"
#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDAOTabRegistration.h"
#include "catalogue/CDataAccessObject.h"
#include "catalogue/RowVersion.h"

#include <QString>

#include <cstdint>
#include <utility>

namespace zq::catalogue {

// Writes the row of `table` through a recordset of type RS. `id` is the row's
// ID: 0 inserts (the new ID is written into it), otherwise that row is updated.
// A written row is loaded again (DBLoad) so that the writer's own cache holds
// it at once. Returns 0, or -1 after a database error in its own transaction (rolled
// back, logged under `source`, shown; a generated ID is taken back
// so that the caller may try again). Inside the caller's transaction the
// error is logged and thrown on.
// `readAt` (the writers that write a whole row pass their row's UPDATE_TIME)
// is the version of the row the caller read: the update is refused when the
// row has changed since (RequireRowUnchanged), and a written row's new
// UPDATE_TIME is put back into it, so that the caller may write it again.
template <class RS, class Fill>
int WriteRow(CDataAccessObjectBase& table, CExtDatabase& db, const QString& source, std::int64_t& id, Fill&& fill,
             CTimestamp* readAt = nullptr)
{
    const bool own = db.NoTransPending();
    const std::int64_t given = id;
    const CTimestamp givenReadAt = readAt ? *readAt : CTimestamp();
    try {
        zq::db::TransactionScope transaction(db, zq::db::TransactionScope::Mode::JoinOpen);
        RS rs(&db);
        if (id == 0) {
            id = db.GenerateID(table.GetTableName());
            rs.Init(id);
            rs.AddNew();
        } else {
            if (readAt)
                RequireRowUnchanged(db, table.GetTableName(), id, *readAt);
            rs.Init(id);
            rs.Edit();
        }
        fill(rs);
        if (!rs.Update()) {
            CDBException e(SQL_ERROR);
            e.m_strError = QStringLiteral("the row was not written");
            throw e;
        }
        if (readAt)
            *readAt = RowUpdateTime(db, table.GetTableName(), id);
        transaction.Commit();
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(source, LogLevel::Error, u"%s", e.m_strError);
        id = given;
        if (readAt)
            *readAt = givenReadAt;
        if (!own)
            throw;
        e.ReportError();
        return -1;
    }
    table.DBLoad(db, id);
    return 0;
}

// The Add step of a row of a registered table (one with a REG_ID column): a
// row whose `regID` is 0 first gets its REGISTRATION row (GenerateRegID of
// table `oid`, object type `otype`, `language`), in the same transaction as
// the row itself; then WriteRow writes it with `fill` (which reads `regID`).
// Returns 0; after a failure in a transaction of its own both writes are
// rolled back, the error shown and -1 returned; inside the caller's
// transaction the error is thrown on. Either way the caller's `id` and
// `regID` are given back as they were (0 for a new row), so that nothing
// refers to a registration that is gone and a second try works.
// `before` runs between the registration and the row's write, in the same
// transaction (a write the row depends on, such as its name string); a
// CDBException it throws undoes everything like a failed write.
template <class RS, class Before, class Fill>
int WriteRegisteredRowAfter(CDataAccessObjectBase& table, CDAOTabRegistration& registration, CExtDatabase& db,
                            const QString& source, std::int64_t& id, std::int64_t& regID, std::int64_t oid, int otype,
                            std::int64_t language, Before&& before, Fill&& fill, CTimestamp* readAt = nullptr)
{
    const bool own = db.NoTransPending();
    const std::int64_t givenID = id, givenRegID = regID;
    bool writing = false;  // WriteRow logs its own errors
    try {
        zq::db::TransactionScope transaction(db, zq::db::TransactionScope::Mode::JoinOpen);
        if (!transaction.Begun()) {
            CDBException e(SQL_ERROR);
            e.m_strError = QStringLiteral("no transaction could be begun");
            throw e;
        }
        if (regID == 0)
            regID = registration.GenerateRegID(db, oid, otype, language);  // throws inside this transaction
        before();
        writing = true;
        WriteRow<RS>(table, db, source, id, std::forward<Fill>(fill), readAt);
        writing = false;
        if (!transaction.Commit()) {
            CDBException e(SQL_ERROR);
            e.m_strError = QStringLiteral("the row was not committed");
            throw e;
        }
    } catch (const CDBException& e) {
        id = givenID;
        regID = givenRegID;
        if (!own)
            throw;
        if (!writing)
            zq::RootLog().LogSource(source, LogLevel::Error, u"%s", e.m_strError);
        e.ReportError();
        return -1;
    }
    return 0;
}

// WriteRegisteredRowAfter with the REGISTRATION object of `tableList` and the
// table's own ID. Without a list or a REGISTRATION object nothing is written:
// the error is logged and shown and -1 returned in a transaction of its own,
// thrown on inside the caller's.
template <class RS, class Before, class Fill>
int WriteListedRow(CDataAccessObjectBase& table, CDAODynamicTableList* tableList, CExtDatabase& db,
                   const QString& source, std::int64_t& id, std::int64_t& regID, int otype, std::int64_t language,
                   Before&& before, Fill&& fill, CTimestamp* readAt = nullptr)
{
    auto* registration = tableList ? tableList->Get<CDAOTabRegistration>(daoREGISTRATION) : nullptr;
    if (!registration) {
        CDBException e(SQL_ERROR);
        e.m_strError = QStringLiteral("No table list to register the record in");
        zq::RootLog().LogSource(source, LogLevel::Error, u"%s", e.m_strError);
        if (!db.NoTransPending())
            throw e;
        e.ReportError();
        return -1;
    }
    return WriteRegisteredRowAfter<RS>(table, *registration, db, source, id, regID, table.GetTableID(), otype,
                                       language, std::forward<Before>(before), std::forward<Fill>(fill), readAt);
}

template <class RS, class Fill>
int WriteRegisteredRow(CDataAccessObjectBase& table, CDAOTabRegistration& registration, CExtDatabase& db,
                       const QString& source, std::int64_t& id, std::int64_t& regID, std::int64_t oid, int otype,
                       std::int64_t language, Fill&& fill, CTimestamp* readAt = nullptr)
{
    return WriteRegisteredRowAfter<RS>(table, registration, db, source, id, regID, oid, otype, language, [] {},
                                       std::forward<Fill>(fill), readAt);
}

} // namespace zq::catalogue
