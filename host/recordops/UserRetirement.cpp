// A user's deletion that keeps his name for the records he owned.
#include "host/recordops/UserRetirement.h"

#include "host/recordops/DeletedMark.h"

#include "facade/CDynDatabase.h"

#include "core/db/CDBException.h"

namespace zq::host::recordops {

// Recognises user records by the table ID in their registration and retires such a user by
// deleting his dependent rows before marking the registration deleted.
bool IsUserRecord(CDynDatabase& db, const s_Registration& reg)
{
    return reg.ID > 0 && reg.OID == db.m_tabAUser.GetTableID();
}

void RetireUser(CDynDatabase& db, const s_Registration& reg)
{
    // The dependent tables refer to the user's own row ID, not to his registration ID, so it is
    // translated first. Without one, the throw comes before anything is deleted.
    const std::int64_t user = db.rID2ID(reg.ID, false);
    if (user <= 0) {
        CDBException e;
        e.m_strError = QStringLiteral("The user of the record %1 was not found").arg(reg.REG_ID);
        throw e;
    }
    CExtDatabase& con = db.m_database;
    for (const QString& table : {db.m_tabAUserGroup.GetTableName(), db.m_tabAUserObject.GetTableName()})
        con.ExecuteSQL(QStringLiteral("DELETE FROM %1 WHERE AUSER = %2").arg(table).arg(user), true);
    MarkDeleted(db, reg);
}

} // namespace zq::host::recordops
