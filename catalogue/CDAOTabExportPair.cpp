// EXPORT_PAIR, EXPORT_COLUMN, TRANSFER and TRANSFER_IMPORT: row readers and
// the walks and finds over them.
#include "catalogue/CDAOTabExportPair.h"

#include "catalogue/RowReader.h"

#include "core/AppMessageBox.h"
#include "core/FormatString.h"

using namespace zq::catalogue;

namespace {

// Visits every row: the cache map when the table keeps every row (each visit
// counted as a GetElement), else the listed IDs read one by one.
template <class Table, class F>
void WalkAll(Table& table, CExtDatabase& db, F&& f)
{
    // Both cache types that hold the full table are served from the map; for the others the map
    // cannot be relied on to be complete, so WalkRows does the job. `f` has the same form on both
    // paths: it gets the ID and the row and answers true to go on, so callers need not know which
    // path ran.
    const int type = table.GetCacheType();
    if (type == CacheAll || type == CacheAllOnce)
        table.ForEachCached(f, true);
    else
        table.WalkRows(db, f);
}

// Reads the TRANSFER rows meeting `condition` as its finds do: EXPORT_TRANS_ID
// in its text form first, then the table's columns; f(row) per row until it
// answers false. Database errors reach the caller.
template <class F>
void ReadTransfers(CDAOTabTransfer& table, CExtDatabase& db, const QString& condition, F&& f)
{
    CRecordsetU rs(&db);
    // The column list contains EXPORT_TRANS_ID too, so the SELECT returns it twice: at index 0 for
    // the text read and again at its usual place for DB2Row. The three-argument arg() fills the
    // markers in one pass, so a percent sign inside `condition` is not taken for a marker.
    rs.Open(CRecordset::useDefaultType, QStringLiteral("SELECT EXPORT_TRANS_ID, %1 FROM %2 WHERE %3")
                                            .arg(table.GetColumns(), table.GetTableName(), condition));
    while (!rs.IsEOF()) {
        s_Transfer row;
        int column = 0;
        // Must come before DB2Row: it uses up the extra leading value, so that the table's own
        // columns are read from index 1 on.
        const std::int64_t exportTrans = ReadNumberText(rs, column);
        table.DB2Row(row, rs, column);
        // Has to follow DB2Row, which fills the same field from the second copy through ReadNumber
        // and would otherwise overwrite the value read as text.
        row.EXPORT_TRANS_ID = exportTrans;
        if (!f(row))
            break;
        rs.MoveNext();
    }
}

} // namespace

// ---- EXPORT_PAIR -------------------------------------------------------------

QString CDAOTabExportPair::GetColumns() const
{
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"ATABLE0\", \"ATABLE1\", \"_COLUMN\", \"TYPE\"");
}

void CDAOTabExportPair::DB2Row(s_ExportPair& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.ATABLE0 = ReadNumber(rs, column);
    row.ATABLE1 = ReadNumber(rs, column);
    row._COLUMN = ReadText(rs, column);
    row.TYPE = ReadInt(rs, column);
}

// Collects the pairs that have `table` on the ATABLE0 side. A `type` of 0 switches the type filter
// off, while 'D' (68) lets only rows with TYPE 68 pass. Matches are added behind what `out`
// already holds, so a caller that wants this result alone passes an empty array.
void CDAOTabExportPair::FindByATable0(CExtDatabase& db, std::int64_t table, std::int32_t type, CExportPairArray& out)
{
    WalkAll(*this, db, [&](std::int64_t, const s_ExportPair& row) {
        if (row.ATABLE0 == table && (type == 0 || row.TYPE == type))
            out.push_back(row);
        // True after a match as well, since one table can stand in several pairs and all of them
        // are wanted.
        return true;
    });
}

// The same walk from the other side: a pair with ATABLE0 5 and ATABLE1 9 is found here under 9,
// and under 5 by FindByATable0.
void CDAOTabExportPair::FindByATable1(CExtDatabase& db, std::int64_t table, std::int32_t type, CExportPairArray& out)
{
    WalkAll(*this, db, [&](std::int64_t, const s_ExportPair& row) {
        if (row.ATABLE1 == table && (type == 0 || row.TYPE == type))
            out.push_back(row);
        return true;
    });
}

// ---- EXPORT_COLUMN -----------------------------------------------------------

QString CDAOTabExportColumn::GetColumns() const
{
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"ATABLE\", \"COLUMN_NAME\", \"TYPE\"");
}

void CDAOTabExportColumn::DB2Row(s_ExportColumn& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.ATABLE = ReadNumber(rs, column);
    row.COLUMN_NAME = ReadText(rs, column);
    row.TYPE = ReadInt(rs, column);
}

CSegmentedText CDAOTabExportColumn::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    const s_ExportColumn row = Get(db, id);
    // ATABLE goes in as its bare number, not as a table name: 12 and "PRICE" give "12.PRICE".
    return CSegmentedText(FormatString(u"%I64i.%s", row.ATABLE, row.COLUMN_NAME));
}

// Column names are compared without regard to case, so "price" finds "PRICE". Gives 1 with the row
// copied, or 0 with *out left as it was, so test the result before using the row.
int CDAOTabExportColumn::Find(CExtDatabase& db, std::int64_t table, const QString& column, s_ExportColumn* out)
{
    int found = 0;
    WalkAll(*this, db, [&](std::int64_t, const s_ExportColumn& row) {
        if (row.ATABLE == table && row.COLUMN_NAME.compare(column, Qt::CaseInsensitive) == 0) {
            *out = row;
            found = 1;
            // Ends the walk at the first match; if it went on, a later row with the same table and
            // name would replace *out.
            return false;
        }
        return true;
    });
    return found;
}

bool CDAOTabExportColumn::FindByTable(CExtDatabase& db, std::int64_t table, CExportColumnArray& out)
{
    WalkAll(*this, db, [&](std::int64_t, const s_ExportColumn& row) {
        if (row.ATABLE == table)
            out.push_back(row);
        return true;
    });
    // Looks at the whole array, not just at what this walk added, so the answer means "the table
    // has columns" only if `out` came in empty.
    return !out.empty();
}

// Builds the list in a local text and assigns it at the end, so `out` may be the same object as
// `quote` or `separator`. Former content of `out` is replaced, and a table without rows gives an
// empty text.
QString& CDAOTabExportColumn::GetColumnList(QString& out, CExtDatabase& db, std::int64_t table, const QString& quote,
                                            const QString& separator)
{
    QString text;
    WalkAll(*this, db, [&](std::int64_t, const s_ExportColumn& row) {
        if (row.ATABLE == table)
            text += quote + row.COLUMN_NAME + quote + separator;
        return true;
    });
    // Each column was followed by a separator, so the tail has to go. It is cut one character at a
    // time while the last one occurs in `separator`: with a double quote and ", " the text "A",
    // "B", loses the blank, then the comma, and stops at the closing quote.
    while (!text.isEmpty() && separator.contains(text.back()))
        text.chop(1);
    out = text;
    return out;
}

// ---- TRANSFER ----------------------------------------------------------------

QString CDAOTabTransfer::GetColumns() const
{
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"REG_ID\", \"REMOTE_DB\", \"SHARE_RID\", "
                          "\"OPERATION\", \"TIMESTAMP\", \"TIMESTAMP_MIRROR\", \"DATA_CHANGE\", \"REMOTE_DATA_CHANGE\", "
                          "\"REMOTE_TIMESTAMP\", \"EXPORT_TRANS_ID\", \"TYPE\", \"OWNER\", \"REMOTE_OWNER\", "
                          "\"OWNER_PENDING\", \"REMOTE_OPERATION\", \"REMOTE_OWNER_PENDING\", \"IMPORT_TRANS_ID\"");
}

// Twenty reads for the twenty names in GetColumns. A new column must go into both at the same
// place, or the fields after it receive their neighbour's value.
void CDAOTabTransfer::DB2Row(s_Transfer& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.REG_ID = ReadNumber(rs, column);
    row.REMOTE_DB = ReadNumber(rs, column);
    row.SHARE_RID = ReadText(rs, column);
    row.OPERATION = ReadInt(rs, column);
    row.TIMESTAMP = ReadTime(rs, column);
    row.TIMESTAMP_MIRROR = ReadTime(rs, column);
    row.DATA_CHANGE = ReadTime(rs, column);
    row.REMOTE_DATA_CHANGE = ReadTime(rs, column);
    row.REMOTE_TIMESTAMP = ReadTime(rs, column);
    row.EXPORT_TRANS_ID = ReadNumber(rs, column);
    row.TYPE = ReadInt(rs, column);
    row.OWNER = ReadInt(rs, column);
    row.REMOTE_OWNER = ReadInt(rs, column);
    row.OWNER_PENDING = ReadTime(rs, column);
    row.REMOTE_OPERATION = ReadInt(rs, column);
    row.REMOTE_OWNER_PENDING = ReadTime(rs, column);
    row.IMPORT_TRANS_ID = ReadNumber(rs, column);
}

int CDAOTabTransfer::Find(CExtDatabase& db, std::int64_t regID, CTransferArray& out)
{
    // Emptied before anything else, so unlike the EXPORT_PAIR finds the result never mixes with
    // earlier content, and "not empty" at the end means that a row was found.
    out.RemoveAll();
    // Only CacheAll is answered from memory. CacheAllOnce, which WalkAll also serves from the map,
    // goes to the database here.
    if (GetCacheType() == CacheAll) {
        ForEachCached([&](std::int64_t, const s_Transfer& row) {
            if (row.REG_ID == regID)
                out.push_back(row);
            return true;
        });
        return out.empty() ? 0 : 1;
    }
    try {
        ReadTransfers(*this, db, QStringLiteral("REG_ID = %1").arg(regID), [&](const s_Transfer& row) {
            out.push_back(row);
            return true;
        });
    } catch (const CDBException& e) {
        AppMessageBox(QStringLiteral("CDAOTabTransfer::Find: ") + e.m_strError, MB_OK);
        // Tells a failed query from 0, no rows. Rows that arrived before the error are still in
        // `out`, so do not use the array after -1.
        return -1;
    }
    return out.empty() ? 0 : 1;
}

int CDAOTabTransfer::Find(CExtDatabase& db, std::int64_t regID, std::int64_t remoteDB, s_Transfer* out)
{
    // Compares the same two fields as the SQL condition below; a change to one needs the same
    // change in the other, or the result would depend on the cache type.
    if (GetCacheType() == CacheAll)
        return FindCachedRow([&](const s_Transfer& row) { return row.REG_ID == regID && row.REMOTE_DB == remoteDB; },
                               out);
    try {
        int found = 0;
        // The query has no ORDER BY, so if several rows share REG_ID and REMOTE_DB, the database
        // decides which comes first and is returned.
        ReadTransfers(*this, db, QStringLiteral("REG_ID = %1 AND REMOTE_DB = %2").arg(regID).arg(remoteDB),
                      [&](const s_Transfer& row) {
            *out = row;
            found = 1;
            // One row is enough; ReadTransfers leaves its loop on false without fetching the next
            // record.
            return false;
        });
        return found;
    } catch (const CDBException& e) {
        AppMessageBox(QStringLiteral("CDAOTabTransfer::Find: ") + e.m_strError, MB_OK);
        return -1;
    }
}

// ---- TRANSFER_IMPORT ---------------------------------------------------------

QString CDAOTabTransferImport::GetColumns() const
{
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"FILE\", \"LOGFILE\", \"REFERRCOUNT\", "
                          "\"TRANS_ID\", \"REMOTE_DB\", \"STAT\"");
}

// FILE and LOGFILE are read as texts, while TRANS_ID and REMOTE_DB are 64-bit numbers; REFERRCOUNT
// and STAT are 32-bit. The order follows GetColumns.
void CDAOTabTransferImport::DB2Row(s_TransferImport& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.FILE = ReadText(rs, column);
    row.LOGFILE = ReadText(rs, column);
    row.REFERRCOUNT = ReadInt(rs, column);
    row.TRANS_ID = ReadNumber(rs, column);
    row.REMOTE_DB = ReadNumber(rs, column);
    row.STAT = ReadInt(rs, column);
}
