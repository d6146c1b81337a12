// Multi-language text columns of data rows (SaveMultiStringExt), the rows
// that refer to a row inside its record's graph, table comments and two small
// identity lookups. Table and column names come from callers: only ATABLE
// tables and their real columns are used, quoted.
#include "facade/CDynDatabase.h"

#include "facade/CDBObject.h"

#include "catalogue/RowReader.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/FormatString.h"
#include "core/db/QueryParam.h"
#include "core/db/TransactionScope.h"

using zq::db::QueryParam;

namespace {

void ShowColumnMessage(const QString& text) { AppMessageBox(text, MB_OK); }

} // namespace

// Returns a name ready to be pasted into SQL text, because an identifier cannot be bound as a
// parameter. The table is checked first, then the column. A failing catalogue query throws
// CDBException, so the call belongs inside a try block, as in SaveMultiStringExt.
QString CDynDatabase::CheckedColumnName(const QString& table, const QString& column, const char16_t* source)
{
    if (CheckedTableName(table, source).isEmpty())
        return {};
    bool known = false;
    // The plain-name check for tables serves for columns too; a name that fails it never reaches
    // the database.
    if (zq::catalogue::IsPlainTableName(column)) {
        QString sql;
        if (m_database.GetDbType() == CExtDatabase::Firebird)
            sql = QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND "
                                 "RDB$FIELD_NAME = ?");
        else
            sql = QStringLiteral("SELECT COUNT(*) FROM SYSCOLUMN sc, sys.SYSTABLE st WHERE st.TABLE_NAME = ? AND "
                                 "sc.COLUMN_NAME = ? AND st.TABLE_ID = sc.TABLE_ID");
        // In the catalogue query the two names are data, not identifiers, so here they can be
        // bound.
        known = m_database.SQL(sql, true, {QueryParam::Text(table), QueryParam::Text(column)}) > 0;
    }
    if (!known) {
        zq::RootLog().LogSource(QString::fromUtf16(source), LogLevel::Error, u"column '%s' is not a column of table '%s'", column,
                                table);
        return {};
    }
    return QStringLiteral("\"%1\"").arg(column);
}

// Reads the row's record and its present string ID, then either removes that string or hands the
// text to SaveMultiString. The column is the row's only link to the string, so column and string
// tables change within one transaction.
std::int64_t CDynDatabase::SaveMultiStringExt(const QString& table, std::int64_t rowID, const QString& column,
                                              int maxLength, const CMultiString& text)
{
    const QString prefix = QStringLiteral("SaveMultiStringExt: ");
    // The length picks the string table, and below the matching version table. Any value other
    // than 1025 and 10025 is refused before the database is touched.
    CDAOTabString* strings = maxLength == 1025 ? &m_tabString : maxLength == 10025 ? &m_tabString2 : nullptr;
    if (!strings) {
        ShowColumnMessage(FormatString(u"SaveMultiStringExt: No string table holds texts of %i characters", maxLength));
        return -1;
    }
    std::int64_t rID = 0, stringID = 0;
    QString quotedTable, quotedColumn;
    try {
        quotedColumn = CheckedColumnName(table, column, u"SaveMultiStringExt");
        if (quotedColumn.isEmpty()) {
            ShowColumnMessage(QStringLiteral("SaveMultiStringExt: Table or column is not known: %1.%2").arg(table, column));
            return -1;
        }
        quotedTable = QStringLiteral("\"%1\"").arg(table);
        // -1 stands for "no row": a row that is found overwrites it with its REG_ID, so -1
        // surviving the query is reported below as a missing record.
        rID = -1;
        m_database.SQL(QStringLiteral("SELECT REG_ID, %1 FROM %2 WHERE ID = ?").arg(quotedColumn, quotedTable), &rID,
                       &stringID, true, {QueryParam::Int64(rowID)});
    } catch (const CDBException& e) {
        ShowColumnMessage(prefix + e.m_strError);
        return -1;
    }
    if (rID == -1) {
        ShowColumnMessage(QStringLiteral("SaveMultiStringExt: Updated record does not exist."));
        return -1;
    }
    if (text.IsEmpty() && stringID == 0)
        return 0;  // nothing to write
    // A text that is not empty must contain a version in the language it names as its original.
    if (!text.IsEmpty() && !text.HasLanguage(text.GetLanguage())) {
        ShowColumnMessage(QStringLiteral("SaveMultiStringExt: String without original"));
        return -1;
    }

    try {
        // Each return or exception before Commit leaves the scope uncommitted, so the column
        // cannot end up pointing to a string that was only half written or deleted.
        zq::db::TransactionScope transaction(m_database, zq::db::TransactionScope::Mode::JoinOpen);
        if (!transaction.Begun()) {
            ShowColumnMessage(prefix + QStringLiteral("no transaction could be begun"));
            return -1;
        }
        std::int64_t result = 0;
        // Removal runs from the reference inward: first the column lets go of the string, then the
        // versions go, then the string itself. At no step does a remaining row point to a deleted
        // one.
        if (text.IsEmpty()) {
            m_database.ExecuteSQL(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE ID = %3")
                                      .arg(quotedTable, quotedColumn)
                                      .arg(rowID));
            // The versions go with the string: nothing else refers to them.
            CDAOTabStringLocal& versions = maxLength == 1025 ? static_cast<CDAOTabStringLocal&>(m_tabStringLocal)
                                                             : m_tabStringLocal2;
            CStringLocalArray old;
            versions.Find(m_database, stringID, old);
            for (const s_StringLocal& version : old)
                if (!versions.Delete(m_database, version.ID))
                    throw CDBException(SQL_ERROR);
            if (!strings->Delete(m_database, stringID))
                throw CDBException(SQL_ERROR);
        } else {
            // SaveMultiString reports its own failure; a refused original
            // language writes nothing.
            result = SaveMultiString(stringID, rID, maxLength, text, false);
            if (result < 0)
                return -1;
            // The column is written only when the string's ID changes. With stringID 0 and a
            // result of 57 the column becomes 57; a later save that returns 57 again leaves the
            // data row alone.
            if (result != stringID)
                m_database.ExecuteSQL(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE ID = %4")
                                          .arg(quotedTable, quotedColumn)
                                          .arg(result)
                                          .arg(rowID));
        }
        if (!transaction.Commit())
            throw CDBException(SQL_ERROR);
        return result;
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(QStringLiteral("SaveMultiStringExt"), LogLevel::Error, u"%s", e.m_strError);
        ShowColumnMessage(prefix + e.m_strError);
        return -1;
    }
}

// Loads the record's whole graph and reads the referrers off the row's node, so references from
// outside the record are not found. `out` is cleared only once the row is found; after FALSE it
// still holds what the caller passed in.
bool CDynDatabase::GetRecordReferences(const QString& table, std::int64_t rowID, std::vector<s_RecordReference>& out,
                                       bool quiet, std::int64_t rID)
{
    // The table name goes into SQL only on this path, so only here is it checked against ATABLE.
    // With a given rID it merely serves to find the row in the graph.
    if (rID == 0) {
        const QString quoted = CheckedTableName(table, u"GetRecordReferences");
        if (quoted.isEmpty()) {
            if (!quiet)
                ShowColumnMessage(QStringLiteral("GetRecordReferences: table %1 is not known").arg(table));
            return false;
        }
        try {
            rID = m_database.SQL(QStringLiteral("SELECT REG_ID FROM %1 WHERE ID = ?").arg(quoted), true,
                                 {QueryParam::Int64(rowID)});
        } catch (const CDBException& e) {
            if (!quiet)
                ShowColumnMessage(QStringLiteral("GetRecordReferences: ") + e.m_strError);
            return false;
        }
    }
    // A row without a record, like a graph that does not load, ends in FALSE with no message from
    // this method, even when quiet is not set.
    if (rID <= 0)
        return false;
    CDBObject graph(this);
    if (graph.LoadObject(rID, 9) != 0)
        return false;
    const int found = graph.FindRecord(table, rowID);
    if (found < 0) {
        if (!quiet)
            ShowColumnMessage(FormatString(u"GetRecordReferences: CDBObject error, table %s, row %I64i not found in RID %s", table,
                              rowID, rID2RID(rID, true)));
        return false;
    }
    out.clear();
    // A referrer holds an index into the same records list, not an ID. If records[found] has a
    // referrer with record 4, the entry added takes its table and ID from records[4] and its
    // column from the referrer.
    for (const s_DBReferrer& referrer : graph.records[static_cast<std::size_t>(found)].referrers) {
        const s_DBObjectRecord& from = graph.records[static_cast<std::size_t>(referrer.record)];
        out.push_back({from.table, referrer.column, from.ID});
    }
    return true;
}

CSegmentedText CDynDatabase::GetTableComment(const QString& table)
{
    return CSegmentedText(m_database.GetTableComment(table));
}

bool CDynDatabase::rIDs2RIDs(const CExtIDArray& rIDs, CExtStringArray& out)
{
    for (const std::int64_t rID : rIDs) {
        const QString rid = rID2RID(rID, true);
        // An rID without a RID is skipped, so positions may shift: three rIDs of which the second
        // has none append two texts. Callers must not pair the lists by index.
        if (!rid.isEmpty())
            out.push_back(rid);
    }
    return true;
}

bool CDynDatabase::RIDs2rIDs(const CExtStringArray& RIDs, CExtIDArray& out)
{
    for (const QString& rid : RIDs) {
        const std::int64_t rID = RID2rID(rid, true);
        // Nothing is taken back on failure. If `out` was empty before the call, its size is then
        // the index of the RID that failed.
        if (rID < 0)
            return false;
        out.push_back(rID);
    }
    return true;
}

std::int64_t CDynDatabase::SaveDefaultLanguageText(const QString& table, std::int64_t rowID, const QString& column,
                                                   int maxLength, const QString& text)
{
    const std::int64_t rID = ID2rID(table, rowID);
    if (rID <= 0)
        return -1;
    const std::int64_t language = GetDefaultLanguage(rID, true);
    // Covers both -1, when the registration could not be read, and 0, a record registered without
    // a language.
    if (language <= 0)
        return -1;
    // The record's language becomes the text's original language, which is what SaveMultiStringExt
    // and SaveMultiString require of it.
    CMultiString versions(language, maxLength);
    versions.Set(language, text);
    return SaveMultiStringExt(table, rowID, column, maxLength, versions);
}

std::int64_t CDynDatabase::rID2OID(std::int64_t rID, bool useCache)
{
    s_Registration reg;
    // A failed read (-1) and a missing row (0) both give 0 here; a caller that must tell them
    // apart uses rID2RElem.
    return rID2RElem(rID, reg, useCache) >= 1 ? reg.OID : 0;
}
