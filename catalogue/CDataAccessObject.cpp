// The operations of a table object that do not depend on its row type.
#include "catalogue/CDataAccessObject.h"

#include "core/CAppLog.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"
#include "core/db/TransactionScope.h"
#include "catalogue/RowReader.h"

// Loads, deletes and un-caches rows for any table object, leaving the row type to the virtual
// DB2Cache and RemoveFromCache(id). Each cache change made through here first passes
// RepairAtRollback, which during an open transaction queues a forget and reload in case of
// rollback. A database error in a load is logged and not passed on, so rows read before it stay as
// they are.
void CDataAccessObjectBase::DBLoad(CExtDatabase& db, const QString& condition)
{
    try {
        CRecordsetU rs(&db);
        rs.Open(CRecordset::useDefaultType,
                QStringLiteral("SELECT ID, %1 FROM \"%2\" WHERE %3").arg(GetColumns(), GetTableName(), condition));
        CDBVariant v;
        while (!rs.IsEOF()) {
            rs.GetFieldValue(0, v);
            const std::int64_t id = zq::catalogue::VariantToInt64(v);
            RepairAtRollback(db, id);
            // Column 0 is the ID selected in front, so the row's own columns start at 1; the load
            // by ID selects no ID and starts at 0.
            DB2Cache(id, rs, 1);
            rs.MoveNext();
        }
        rs.Close();
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(QStringLiteral("CDataAccessObjectBase::DBLoad"), LogLevel::Error, u"%s", e.m_strError);
    }
}

void CDataAccessObjectBase::DBLoad(CExtDatabase& db, std::int64_t id)
{
    try {
        CRecordsetU rs(&db);
        rs.Open(CRecordset::useDefaultType,
                QStringLiteral("SELECT %1 FROM \"%2\" WHERE ID = %3").arg(GetColumns(), GetTableName()).arg(id));
        if (!rs.IsEOF()) {
            RepairAtRollback(db, id);
            DB2Cache(id, rs, 0);
        }
        rs.Close();
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(QStringLiteral("CDataAccessObjectBase::DBLoad"), LogLevel::Error, u"%s", e.m_strError);
    }
}

bool CDataAccessObjectBase::Delete(CExtDatabase& db, std::int64_t id)
{
    const QString sql = QStringLiteral("DELETE FROM \"%1\" WHERE ID = %2").arg(GetTableName()).arg(id);
    // Asked before the scope below, which may open a transaction itself and so change the answer.
    const bool own = db.NoTransPending();
    try {
        zq::db::TransactionScope transaction(db, zq::db::TransactionScope::Mode::JoinOpen);
        db.ExecuteSQL(sql);
        transaction.Commit();
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(QStringLiteral("CDataAccessObjectBase::Delete"), LogLevel::Error, u"%s", e.m_strError);
        // Inside a caller's transaction the error must reach that caller, who decides its fate;
        // otherwise it is reported here.
        if (!own)
            throw;
        e.ReportError();
        return false;
    }
    // Reached only after the delete succeeded, so a failed one leaves the cached row alone.
    RemoveFromCache(db, id);
    return true;
}

void CDataAccessObjectBase::RepairAtRollback(CExtDatabase& db, std::int64_t id)
{
    if (id == 0 || db.NoTransPending())
        return;
    db.AfterTransaction(m_alive, id, [this, id](CExtDatabase& d, bool committed) {
        if (committed)
            return;
        // Forgetting comes first because the reload may find no row, as when the row was inserted
        // by the transaction rolled back.
        ForgetRow(id);
        DBLoad(d, id);
    });
}

void CDataAccessObjectBase::RemoveFromCache(CExtDatabase& db, std::int64_t id)
{
    RepairAtRollback(db, id);
    RemoveFromCache(id);
}

void CDataAccessObjectBase::SetCacheType(int type, int buckets)
{
    m_cacheType = type;
    m_getElementCount = 0;
    m_directAccessCount = 0;
    // At least one bucket is kept: 0 or a negative count is stored as 1.
    m_bucketCount = buckets < 1 ? 1 : buckets;
}

bool CDataAccessObjectBase::ShouldCache(std::int64_t id) const
{
    switch (m_cacheType.load()) {
    case CacheAll:
    case CacheAllOnce: return true;
    // A reload refreshes a row already held but adds no new one.
    case CacheOnDemand: return IsCached(id);
    default: return false;
    }
}
