// A registration row written back in a transaction of its own.
#include "facade/WriteRegistrationRow.h"

#include "facade/CDynDatabase.h"

#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"

namespace zq::facade {

void WriteRegistrationRow(CDynDatabase& db, s_Registration& row)
{
    CExtDatabase& con = db.m_database;
    zq::db::TransactionScope transaction(con);
    if (db.m_tabRegistration.Add(con, &row) != 0) {
        CDBException e(SQL_ERROR);
        e.m_strError = QStringLiteral("the registration row was not written");
        throw e;
    }
    transaction.Commit();
}

} // namespace zq::facade
