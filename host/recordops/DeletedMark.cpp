// Marking a deleted record's registration.
#include "host/recordops/DeletedMark.h"

#include "facade/CDynDatabase.h"

namespace zq::host::recordops {

// Sets the lowest bit of the registration's TYPE and keeps the others, so 4 becomes 5 and NULL
// becomes 1, then drops the cached copy, which would still read as not deleted.
void MarkDeleted(CDynDatabase& db, const s_Registration& reg)
{
    CExtDatabase& con = db.m_database;
    con.ExecuteSQL(QStringLiteral("UPDATE %1 SET \"TYPE\" = BIN_OR(COALESCE(\"TYPE\", 0), 1) WHERE ID = %2")
                       .arg(db.m_tabRegistration.GetTableName())
                       .arg(reg.ID),
                   true);
    db.m_tabRegistration.RemoveFromCache(con, reg.ID);
}

} // namespace zq::host::recordops
