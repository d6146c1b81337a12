// Record identity looked up by table ID, and the whole REGISTRATION row of a
// record given by its table and row: what the forms need for references that
// hold row IDs (a task's override, its responsible and supervisor accounts).
#include "facade/CDynDatabase.h"

#include "core/AppMessageBox.h"
#include "core/db/CRecordsetU.h"

using zq::db::QueryParam;

std::int64_t CDynDatabase::ID2rIDByTable(std::int64_t tableID, std::int64_t id, bool)
{
    const QString table = m_tableList.GetTableName(tableID);
    if (table.isEmpty()) {
        AppMessageBox(QStringLiteral("CDynDatabase::rID2ID: Database table with ID %1 does not exist").arg(tableID), MB_OK);
        return -1;
    }
    return ID2rID(table, id);
}

int CDynDatabase::ID2RElem(const QString& table, std::int64_t id, s_Registration* out)
{
    const QString quoted = CheckedTableName(table, u"CDynDatabase::ID2RElem");
    if (quoted.isEmpty()) {
        AppMessageBox(QStringLiteral("CDynDatabase::ID2RElem: '%1' is not a table of this database").arg(table), MB_OK);
        return -1;
    }
    try {
        return ReadRegistration(QStringLiteral("SELECT %1 FROM \"%2\" WHERE ID = (SELECT REG_ID FROM %3 WHERE ID = ?)")
                                    .arg(m_tabRegistration.GetColumns(), m_tabRegistration.GetTableName(), quoted),
                                {QueryParam::Int64(id)}, *out);
    } catch (const CDBException& e) {
        AppMessageBox(QStringLiteral("CDynDatabase::ID2RElem: ") + e.m_strError, MB_OK);
        return -1;
    }
}
