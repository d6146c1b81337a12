// The insert-or-update step every Add operation of the table objects shares:
// own transaction when none is open, a new ID from "GLOBAL" for a new row,
// the write recordset opened on the row, the caller's fields, Update, and the
// written row read again into the table's cache.
#pragma once

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"
#include "catalogue/CDataAccessObject.h"

#include <QString>

#include <cstdint>

namespace zq::catalogue {

// Writes the row of `table` through a recordset of type RS. `id` is the row's
// ID: 0 inserts (the new ID is written into it), otherwise that row is updated.
// A written row is loaded again (DBLoad) so that the writer's own cache holds
// it at once. Returns 0, or -1 after a database error in its own transaction (rolled
// back, logged as `prefix` + error text, shown; a generated ID is taken back
// so that the caller may try again). Inside the caller's transaction the
// error is logged and thrown on.
template <class RS, class Fill>
int WriteRow(CDataAccessObjectBase& table, CExtDatabase& db, const QString& prefix, std::int64_t& id, Fill&& fill)
{
    const bool own = db.NoTransPending();
    const std::int64_t given = id;
    try {
        if (own)
            db.BeginTrans();
        RS rs(&db);
        if (id == 0) {
            id = db.GenerateID(table.GetTableName());
            rs.Init(id);
            rs.AddNew();
        } else {
            rs.Init(id);
            rs.Edit();
        }
        fill(rs);
        if (!rs.Update()) {
            CDBException e(SQL_ERROR);
            e.m_strError = QStringLiteral("the row was not written");
            throw e;
        }
        if (own)
            db.CommitTrans();
    } catch (const CDBException& e) {
        zq::RootLog().Log(2, u"%s%s", prefix, e.m_strError);
        id = given;
        if (!own)
            throw;
        db.Rollback();
        e.ReportError();
        return -1;
    }
    table.DBLoad(db, id);
    return 0;
}

} // namespace zq::catalogue
