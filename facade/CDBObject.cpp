// The record graph: collecting rows along EXPORT_PAIR, deleting a record's
// rows in reverse reference order, and the reference lists.
#include "facade/CDBObject.h"

#include "facade/CDynDatabase.h"

#include "catalogue/RowReader.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/FormatString.h"
#include "core/StoredText.h"
#include "core/db/CRecordsetU.h"
#include "core/db/TransactionScope.h"

#include <algorithm>

namespace {
// Collects the rows that make up one registered record and uses that graph to delete the record or
// to list its references. LoadObject seeds the list of records, then NextBatch and ProcessRows
// take turns: a batch of one table is read, its links add further records, and the loop ends when
// none is unprocessed. Referrers and batches name records by position, so the list may grow during
// a load but must not be reordered. DeleteObject works on a graph of its own and removes its
// tables in one transaction. A query names at most this many IDs.
constexpr int BatchSize = 100;

void Show(const QString& text)
{
    AppMessageBox(text, MB_OK);
}

// A quoted name keeps its exact case in SQL and may equal a reserved word.
QString Quoted(const QString& name)
{
    return QStringLiteral("\"%1\"").arg(name);
}

// {4, 17} gives "4, 17". An empty list would give "IN ()", which is not valid SQL, so callers pass
// at least one ID.
QString IDList(const std::vector<std::int64_t>& ids)
{
    QStringList parts;
    parts.reserve(static_cast<int>(ids.size()));
    for (const std::int64_t id : ids)
        parts << QString::number(id);
    return parts.join(QStringLiteral(", "));
}

// Makes native errors quiet for the life of the scope, on every path.
class QuietErrors
{
public:
    // With `on` false the object does nothing, so a caller can create it unconditionally. The two
    // codes pushed here must be popped again in Release.
    QuietErrors(CExtDatabase& db, bool on) : m_db(db), m_on(on)
    {
        if (m_on) {
            m_db.PushQuietError(-198);
            m_db.PushQuietError(-297);
        }
    }
    ~QuietErrors() { Release(); }
    void Release()
    {
        if (m_on) {
            m_db.PopQuietError(-198);
            m_db.PopQuietError(-297);
            // Makes a second Release harmless: the destructor runs after an early one and must not
            // pop twice.
            m_on = false;
        }
    }

private:
    CExtDatabase& m_db;
    bool m_on;
};

} // namespace

// ---- rows and tables ----------------------------------------------------------

const s_DBCell* s_DBRow::FindCell(const QString& column) const
{
    // The comparison is case-sensitive. The pointer leads into `cells` and is void once the row is
    // cleared or gets more cells.
    for (const s_DBCell& c : cells)
        if (c.column == column)
            return &c;
    return nullptr;
}

void s_DBRow::Clear()
{
    ID = 0;
    regID = 0;
    cells.clear();
}

const s_DBRow* s_DBTable2::FindRow(std::int64_t id) const
{
    for (const s_DBRow& r : rows)
        if (r.ID == id)
            return &r;
    return nullptr;
}

s_DBRow& s_DBTable2::FindOrAddRow(const s_DBRow& row)
{
    // A row already held under this ID is kept as it is; the new one is not merged into it. The
    // reference lasts until the next row is added.
    for (s_DBRow& r : rows)
        if (r.ID == row.ID)
            return r;
    rows.push_back(row);
    return rows.back();
}

int s_DBTable2::DeleteRowsFromDB(CExtDatabase& db, bool quiet) const
{
    if (rows.empty())
        return 0;
    // Must be read before the scope below opens its transaction, which would make this false in
    // each case.
    const bool own = db.NoTransPending();
    try {
        zq::db::TransactionScope transaction(db, zq::db::TransactionScope::Mode::JoinOpen);
        // 250 rows go as three statements of 100, 100 and 50 IDs, all within the one transaction.
        for (std::size_t i = 0; i < rows.size(); i += BatchSize) {
            std::vector<std::int64_t> ids;
            for (std::size_t j = i; j < std::min(rows.size(), i + BatchSize); ++j)
                ids.push_back(rows[j].ID);
            db.ExecuteSQL(QStringLiteral("DELETE FROM %1 WHERE ID IN (%2)").arg(Quoted(table), IDList(ids)));
        }
        transaction.Commit();
        return 0;
    } catch (const CDBException& e) {
        // In a caller's transaction the exception has to travel on, so that the caller does not
        // commit half a deletion. A quiet call passes it on too, leaving the log and the message
        // out.
        if (quiet || !own)
            throw;
        zq::RootLog().LogSource(QStringLiteral("s_DBTable2::DeleteRowsFromDB"), LogLevel::Error, u"%s", e.m_strError);
        e.ReportError();
        return -1;
    }
}

// ---- the graph ------------------------------------------------------------------

CDBObject::CDBObject(CDynDatabase* f) : facade(f)
{
    Clear();
}

void CDBObject::Clear()
{
    // The load flags are not reset here; LoadObject sets them right after clearing.
    tables.clear();
    records.clear();
    items.clear();
    root = s_Registration();
    dataID = 0;
}

void CDBObject::GetTableNames(CExtStringArray& out) const
{
    out.clear();
    for (const s_DBTable2& t : tables)
        out.push_back(t.table);
}

s_DBTable2* CDBObject::FindTable(const QString& name)
{
    for (s_DBTable2& t : tables)
        if (t.table == name)
            return &t;
    return nullptr;
}

s_DBTable2& CDBObject::FindOrAddTable(const QString& name)
{
    if (s_DBTable2* t = FindTable(name))
        return *t;
    // Added at the end, so tables stand in the order in which they were first read. The reference
    // returned may dangle once another table is added.
    tables.push_back({name, {}});
    return tables.back();
}

int CDBObject::FindRecord(const QString& table, std::int64_t id) const
{
    // Gives the position, which is what referrers and batches store, or -1 when the record is not
    // listed.
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].ID == id && records[i].table == table)
            return static_cast<int>(i);
    return -1;
}

int CDBObject::FindItem(const QString& table, std::int64_t id) const
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].ID == id && items[i].table == table)
            return static_cast<int>(i);
    return -1;
}

s_DBObjectRecord& CDBObject::AddRecord(const QString& table, std::int64_t id, const s_DBReferrer* referrer)
{
    // A record reached over several links is listed once, with each distinct referrer noted. This
    // also ends cycles: a record already processed is not queued again when a link leads back to
    // it.
    int i = FindRecord(table, id);
    if (i < 0) {
        records.push_back({table, id, false, {}});
        i = static_cast<int>(records.size()) - 1;
    }
    // Fetched by position after the insertion, since push_back may move the array. Callers must
    // not hold the result across another AddRecord.
    s_DBObjectRecord& r = records[static_cast<std::size_t>(i)];
    if (referrer) {
        const bool known = std::any_of(r.referrers.begin(), r.referrers.end(), [&](const s_DBReferrer& x) {
            return x.column == referrer->column && x.record == referrer->record;
        });
        if (!known)
            r.referrers.push_back(*referrer);
    }
    return r;
}

void CDBObject::AddItem(int kind, const QString& table, std::int64_t id)
{
    // Kind plays no part in the comparison: an item found again under another kind keeps its first
    // one.
    if (FindItem(table, id) < 0)
        items.push_back({kind, table, id});
}

int CDBObject::DB2Row(CRecordsetU& rs, s_DBRow& row, const QString& idColumn, const QString& regColumn, bool linksOnly)
{
    row.Clear();
    // The precision that marks a column as an ID, which differs by database type. Numeric columns
    // of another precision or with decimals are read as text.
    const int precision = facade->m_database.GetDbType() == CExtDatabase::Firebird ? 18 : 16;
    for (short i = 0; i < rs.GetODBCFieldCount(); ++i) {
        CODBCFieldInfo info;
        rs.GetODBCFieldInfo(i, info);
        s_DBCell cell;
        cell.column = info.m_strName;
        CDBVariant v;
        switch (info.m_nSQLType) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
            rs.GetFieldValue(i, v);
            if (!v.IsNull()) {
                cell.kind = s_DBCell::Int32;
                cell.int32 = static_cast<std::int32_t>(zq::catalogue::VariantToInt64(v));
            }
            break;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            rs.GetFieldValue(i, v);
            if (!v.IsNull()) {
                const QString text = v.m_kind == CDBVariant::Kind::String ? v.m_strVal
                                                                        : QString::number(zq::catalogue::VariantToInt64(v));
                // On Firebird a NUMERIC(18,0) value becomes an Int64 cell and can serve as a link,
                // while a NUMERIC(18,2) value stays text and loses no digits.
                if (info.m_nPrecision == static_cast<std::uint64_t>(precision) && info.m_nScale == 0) {
                    cell.kind = s_DBCell::Int64;
                    cell.int64 = text.trimmed().toLongLong();
                } else {
                    cell.kind = s_DBCell::Text;
                    cell.text = text;
                }
            }
            break;
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
            rs.GetFieldValue(i, v);
            if (!v.IsNull()) {
                cell.kind = s_DBCell::Double;
                cell.number = v.m_kind == CDBVariant::Kind::Single ? v.m_fltVal : v.m_dblVal;
            }
            break;
        case SQL_DATE:
        case SQL_TIME:
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP: {
            int column = i;
            cell.time = zq::catalogue::ReadTime(rs, column);
            cell.kind = cell.time.IsNull() ? s_DBCell::Null : s_DBCell::Timestamp;
            break;
        }
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            rs.GetFieldValue(i, v);
            if (!v.IsNull()) {
                cell.kind = s_DBCell::Binary;
                cell.binary = v.BinaryBytes();
            }
            break;
        default:
            rs.GetFieldValue(i, v);
            if (!v.IsNull()) {
                cell.kind = IsDBTextColumn(info) ? s_DBCell::StoredText : s_DBCell::Text;
                cell.text = v.m_strVal;
            }
            break;
        }
        // With linksOnly the other values are dropped to keep the row small, but nulls stay:
        // FollowForward must tell an empty link, which it skips, from a missing column, which is
        // an error.
        if (!linksOnly || cell.kind == s_DBCell::Int64 || cell.kind == s_DBCell::Null)
            row.cells.push_back(std::move(cell));
    }
    // Both columns must have come out as Int64 cells. For the registration table the caller names
    // "ID" twice, so ID and regID are then the same value.
    const s_DBCell* id = row.FindCell(idColumn);
    const s_DBCell* reg = id ? row.FindCell(regColumn) : nullptr;
    if (!id || id->kind != s_DBCell::Int64 || !reg || reg->kind != s_DBCell::Int64) {
        const QString missing = (!id || id->kind != s_DBCell::Int64) ? idColumn : regColumn;
        // The row is emptied before the failure is reported, so a caller is not left with cells
        // that lack their ID.
        row.Clear();
        Show(FormatString(u"CDBObject::DB2Row: primary key column %s.%s not found.", rs.GetSourceTable(), missing));
        return -1;
    }
    row.ID = id->int64;
    row.regID = reg->int64;
    return 0;
}

int CDBObject::LoadObject(std::int64_t rID, int loadFlags)
{
    Clear();
    // As used below: 1 asks the cache first, 2 keeps the registration table in the result, 8 adds
    // the data row and follows child tables, 16 collects references to other records as items.
    // Either 2 or 8 makes the rows keep all their columns.
    flags = loadFlags;
    root.ID = rID;
    if (facade->rID2RElem(rID, root, (flags & 1) != 0) < 0)
        return -1;
    const QString registration = facade->m_tabRegistration.GetTableName();
    AddRecord(registration, rID, nullptr);
    // A negative value is a failure; 0 is accepted and means there is no data row to add.
    dataID = facade->RElem2ID(root, false);
    if (dataID < 0)
        return -1;
    if (dataID != 0 && (flags & 8))
        AddRecord(root.TABLE, dataID, nullptr);
    std::vector<int> batch;
    // The loop ends because ProcessRows either marks the records it took as processed or fails,
    // and known records are not queued again.
    while (NextBatch(batch))
        if (ProcessRows(batch) != 0)
            return -1;
    // The registration row is read for its links in any case, but without bit 2 its table leaves
    // the result. DeleteObject passes 8 or 9, so it issues no delete for the registration table.
    if (!(flags & 2)) {
        const auto it = std::find_if(tables.begin(), tables.end(), [&](const s_DBTable2& t) { return t.table == registration; });
        if (it != tables.end())
            tables.erase(it);
    }
    return 0;
}

int CDBObject::LoadObjectByRID(const QString& rid, int loadFlags)
{
    // A result of 0 or below is handed back as it is. Nothing is loaded then, and the graph keeps
    // what it held before.
    const std::int64_t rID = facade->RID2rID(rid, (loadFlags & 1) != 0);
    if (rID <= 0)
        return static_cast<int>(rID);
    return LoadObject(rID, loadFlags);
}

std::vector<std::int64_t> CDBObject::BatchIDs(const std::vector<int>& batch) const
{
    std::vector<std::int64_t> ids;
    ids.reserve(batch.size());
    for (const int i : batch)
        ids.push_back(records[static_cast<std::size_t>(i)].ID);
    return ids;
}

bool CDBObject::NextBatch(std::vector<int>& batch) const
{
    // The first unprocessed record outside the four string tables sets the table of the batch, and
    // later records of that table join it. String records are held back until no other table has
    // open ones, so links found in the meantime are read together with them.
    batch.clear();
    std::vector<int> strings[4]; // STRING, STRING2, STRING_LOCAL, STRING_LOCAL2
    for (std::size_t i = 0; i < records.size(); ++i) {
        const s_DBObjectRecord& r = records[i];
        if (r.processed)
            continue;
        const int index = static_cast<int>(i);
        if (r.table == u"STRING")
            strings[0].push_back(index);
        else if (r.table == u"STRING2")
            strings[1].push_back(index);
        else if (r.table == u"STRING_LOCAL")
            strings[2].push_back(index);
        else if (r.table == u"STRING_LOCAL2")
            strings[3].push_back(index);
        else if (batch.empty() || records[static_cast<std::size_t>(batch.front())].table == r.table)
            batch.push_back(index);
    }
    if (!batch.empty())
        return true;
    // Takes the first non-empty list, so open STRING and STRING2 records go before those of the
    // two local tables.
    for (auto& list : strings)
        if (!list.empty()) {
            batch = list;
            return true;
        }
    return false;
}

int CDBObject::ProcessRows(std::vector<int> batch)
{
    // The batch is a copy, so cutting it does not touch the caller's list. Records cut off stay
    // unprocessed and come back with a later NextBatch: 230 of them take three rounds.
    if (batch.size() > static_cast<std::size_t>(BatchSize))
        batch.resize(BatchSize);
    CExtDatabase& db = facade->m_database;
    // Copied, not referenced: following the links adds records and may move the array. NextBatch
    // puts one table in a batch, so the first record speaks for them all.
    const QString table = records[static_cast<std::size_t>(batch.front())].table;
    // The name goes into the SQL text below, so it must be a plain one. A name that is not plain
    // gets 0 and stops the load, as an unknown table does.
    const std::int64_t tableID = zq::catalogue::IsPlainTableName(table) ? facade->m_tabATable.FindByName(db, table) : 0;
    if (tableID <= 0) {
        Show(FormatString(u"CDBObject::ProcessRows: table '%s', record not found in '%s'", table,
                          facade->m_tabATable.GetTableName()));
        return -1;
    }
    const bool isRegistration = tableID == daoREGISTRATION;
    const std::vector<std::int64_t> ids = BatchIDs(batch);
    try {
        CRecordsetU rs(&db);
        rs.Open(CRecordset::forwardOnly, QStringLiteral("SELECT * FROM %1 WHERE ID IN (%2)").arg(Quoted(table), IDList(ids)),
                CRecordset::readOnly);
        // DB2Row reads the name from here for its message about a missing key column.
        rs.GetSourceTable() = table;
        while (!rs.IsEOF()) {
            s_DBRow row;
            if (DB2Row(rs, row, QStringLiteral("ID"), isRegistration ? QStringLiteral("ID") : QStringLiteral("REG_ID"),
                       !(flags & (2 | 8))) != 0)
                return -1;
            // A link must not lead out of the record being loaded. With root 12, a row whose
            // REG_ID is 15 stops the load, so DeleteObject cannot take rows of another record
            // along.
            if (row.regID != root.ID) {
                Show(FormatString(u"CDBObject::ProcessRows: record %s:%I64i should be part of RID:%s, but column %s "
                                  u"contains wrong ID %I64i. Repair this record or table %s",
                                  table, row.ID, facade->rID2RID(root.ID, true), QStringLiteral("REG_ID"), row.regID,
                                  facade->m_tabExportPair.GetTableName()));
                return -1;
            }
            FindOrAddTable(table).FindOrAddRow(row);
            const int r = FindRecord(table, row.ID);
            // Marked from the rows that really arrived, which lets the loop below find the IDs
            // that brought none.
            if (r >= 0)
                records[static_cast<std::size_t>(r)].processed = true;
            rs.MoveNext();
        }
        rs.Close();
    } catch (const CDBException& e) {
        Show(QStringLiteral("CDBObject::ProcessRows: ") + e.m_strError);
        return -1;
    }
    // An IN list silently skips IDs that do not exist. Such a record is still unprocessed here,
    // and its referrers tell the user which columns point to the missing row.
    for (const int i : batch) {
        const s_DBObjectRecord& r = records[static_cast<std::size_t>(i)];
        if (r.processed)
            continue;
        QStringList from;
        for (const s_DBReferrer& ref : r.referrers) {
            const s_DBObjectRecord& by = records[static_cast<std::size_t>(ref.record)];
            from << QStringLiteral("%1.%2:%3").arg(by.table, ref.column).arg(by.ID);
        }
        Show(FormatString(u"CDBObject::ProcessRows: record %s:%I64i is referenced from %s but not available from DB.",
                          r.table, r.ID, from.join(QStringLiteral(", "))));
        return -1;
    }
    // Has to come after the reading: the links are taken from the rows just stored in the table,
    // not from the database.
    if (FollowForward(table, tableID, batch) != 0)
        return -1;
    if ((flags & 8) && FollowChildren(table, tableID, batch) != 0)
        return -1;
    return 0;
}

int CDBObject::FollowForward(const QString& table, std::int64_t tableID, const std::vector<int>& batch)
{
    CExtDatabase& db = facade->m_database;
    const QString pairsName = facade->m_tabExportPair.GetTableName();
    CExportPairArray pairs;
    facade->m_tabExportPair.FindByATable0(db, tableID, 0, pairs);
    for (const s_ExportPair& pair : pairs) {
        // Pairs of type U are followed from the other end, by FollowChildren.
        if (pair.TYPE == 'U')
            continue;
        if (pair.TYPE != 'D' && pair.TYPE != 'E' && pair.TYPE != 'R') {
            Show(FormatString(u"CDBObject::ProcessRows: unknown %s:%I64i type %c. Please repair.", pairsName, pair.ID,
                              QString(QChar(pair.TYPE))));
            return -1;
        }
        const s_ATable target = facade->m_tabATable.Get(db, pair.ATABLE1);
        const QString shown = facade->m_tabATable.GetDisplayValue(db, pair.ATABLE1, 0, 0).GetText();
        // This 8 and the 4 below are bits of the table's own TYPE and have nothing to do with the
        // load flags of the same values.
        if (pair.TYPE == 'D' && !(target.TYPE & 8)) {
            Show(FormatString(u"CDBObject::ProcessRows: Export pair %s:%I64i points to a REG. table %s that has not the "
                              u"JTABLE_TYPE_REGDATA status set. Pls repair one of them.",
                              pairsName, pair.ID, shown));
            return -1;
        }
        if (pair.TYPE == 'E' && !(target.TYPE & 4)) {
            Show(FormatString(u"CDBObject::ProcessRows: Export pair %s:%I64i points to a REG. table %s that has not the "
                              u"JTABLE_TYPE_REGITEM status set. Pls repair one of them.",
                              pairsName, pair.ID, shown));
            return -1;
        }
        if (pair.TYPE == 'R' && pair.ATABLE1 != daoREGISTRATION) {
            Show(FormatString(u"CDBObject::ProcessRows: Export pair %s:%I64i points to a table %s that is not object base "
                              u"table. Pls correct.",
                              pairsName, pair.ID, shown));
            return -1;
        }
        // Stays valid through the loop, since AddRecord and AddItem grow other lists and no table
        // is added here.
        const s_DBTable2* rows = FindTable(table);
        for (const int index : batch) {
            // Used just to find the row: AddRecord below may move the array and leave this
            // reference dangling.
            const s_DBObjectRecord& rec = records[static_cast<std::size_t>(index)];
            const s_DBRow* row = rows ? rows->FindRow(rec.ID) : nullptr;
            const s_DBCell* cell = row ? row->FindCell(pair._COLUMN) : nullptr;
            if (!cell) {
                Show(FormatString(u"CDBObject::ProcessRows: column %s not found in parsed table %s. Repair %s", pair._COLUMN,
                                  table, pairsName));
                return -1;
            }
            // A null link refers to nothing, which is not an error.
            if (cell->kind == s_DBCell::Null)
                continue;
            if (cell->kind != s_DBCell::Int64) {
                Show(FormatString(u"CDBObject::ProcessRows: referencing column %s.%s has not correct type (only columns "
                                  u"of type JINDEX are supported).",
                                  table, pair._COLUMN));
                return -1;
            }
            // A D link leads to data of the same record, so its target is queued for loading. E
            // and R links lead to other records: they are noted as items when bit 16 asks for
            // them, but not loaded.
            if (pair.TYPE == 'D') {
                // Keeps the position of the record that holds the link, for the message should the
                // target be missing.
                const s_DBReferrer ref {pair._COLUMN, index};
                AddRecord(target.NAME, cell->int64, &ref);
            } else if (flags & 16) {
                AddItem(pair.TYPE, target.NAME, cell->int64);
            }
        }
    }
    return 0;
}

int CDBObject::FollowChildren(const QString& table, std::int64_t tableID, const std::vector<int>& batch)
{
    CExtDatabase& db = facade->m_database;
    const QString pairsName = facade->m_tabExportPair.GetTableName();
    CExportPairArray pairs;
    // Here the batch's table is the target: these pairs name the tables whose column points at it.
    facade->m_tabExportPair.FindByATable1(db, tableID, 'U', pairs);
    const std::vector<std::int64_t> ids = BatchIDs(batch);
    for (const s_ExportPair& pair : pairs) {
        const s_ATable child = facade->m_tabATable.Get(db, pair.ATABLE0);
        // Both names are put into the query text, so they must be plain, and the child table must
        // carry the bit for data of a record.
        if (!(child.TYPE & 8) || !zq::catalogue::IsPlainTableName(child.NAME) ||
            !zq::catalogue::IsPlainTableName(pair._COLUMN)) {
            Show(FormatString(u"CDBObject::ProcessRows: Export pair %s:%I64i points to a REG. table %s that has not the "
                              u"JTABLE_TYPE_REGDATA status set. Pls repair one of them.",
                              pairsName, pair.ID, table));
            return -1;
        }
        try {
            CRecordsetU rs(&db);
            // Limits the children to rows of the record being loaded. A row of another record that
            // points here is left out instead of failing the ownership check in ProcessRows.
            rs.SetQueryParams({zq::db::QueryParam::Int64(root.ID)});
            rs.Open(CRecordset::forwardOnly,
                    QStringLiteral("SELECT ID, %1 FROM %2 WHERE \"REG_ID\" = ? AND %1 IN (%3)")
                        .arg(Quoted(pair._COLUMN), Quoted(child.NAME), IDList(ids)),
                    CRecordset::readOnly);
            while (!rs.IsEOF()) {
                QString idText;
                QString valueText;
                rs.GetFieldValue(0, idText);
                rs.GetFieldValue(1, valueText);
                if (!idText.isEmpty()) {
                    const std::int64_t value = valueText.trimmed().toLongLong();
                    int referrer = -1;
                    // Finds which record of the batch the child points at. Positions in the batch
                    // stay valid while AddRecord appends.
                    for (const int i : batch)
                        if (records[static_cast<std::size_t>(i)].ID == value) {
                            referrer = i;
                            break;
                        }
                    const s_DBReferrer ref {pair._COLUMN, referrer};
                    // ProcessRows uses the referrer's position as an index when it reports a
                    // missing row, so -1 must not be stored; such a child is added without a
                    // referrer.
                    AddRecord(child.NAME, idText.trimmed().toLongLong(), referrer >= 0 ? &ref : nullptr);
                }
                rs.MoveNext();
            }
            rs.Close();
        } catch (const CDBException& e) {
            Show(QStringLiteral("CDBObject::ProcessRows: ") + e.m_strError);
            return -1;
        }
    }
    return 0;
}

bool CDBObject::SortTableNames(CExtStringArray& names)
{
    CExtDatabase& db = facade->m_database;
    // The reference order works on table IDs, so names are turned into IDs, sorted and turned
    // back.
    CArrayEx<std::int64_t, std::int64_t> ids;
    for (const QString& n : names)
        ids.push_back(facade->m_tabATable.FindByName(db, n));
    // On failure the caller's names are left as they were.
    if (!facade->m_tableReferenceOrder.Sort(ids))
        return false;
    names.clear();
    for (const std::int64_t id : ids)
        names.push_back(facade->m_tabATable.Get(db, id).NAME);
    return true;
}

int CDBObject::DeleteObject(std::int64_t rID, bool cacheFirst, bool quiet)
{
    // A local graph, so what this object has loaded stays untouched.
    CDBObject graph(facade);
    // Bit 8 brings in the data row and the child rows, which the deletion needs. Nothing has been
    // deleted yet if the load or the sort below fails.
    if (graph.LoadObject(rID, 8 | (cacheFirst ? 1 : 0)) != 0)
        return -1;
    CExtStringArray names;
    graph.GetTableNames(names);
    if (!graph.SortTableNames(names))
        return -1;
    CExtDatabase& db = facade->m_database;
    QuietErrors silence(db, quiet);
    // The whole graph goes in one transaction: a failure on any table puts
    // every row back.
    const bool own = db.NoTransPending();
    try {
        zq::db::TransactionScope transaction(db, zq::db::TransactionScope::Mode::JoinOpen);
        bool ok = true;
        // Walked from the end, so tables later in the reference order lose their rows first. The
        // other way round, a foreign key could refuse to let a row go while others still point to
        // it.
        for (auto it = names.rbegin(); it != names.rend() && ok; ++it) {
            const s_DBTable2* t = graph.FindTable(*it);
            // A transaction is pending by now, so a database error comes out of this call as an
            // exception and ends in the catch below.
            ok = t && t->DeleteRowsFromDB(db, quiet) == 0;
        }
        if (!ok)
            return -1;
        // Ends the quiet before the commit, so an error raised by the commit itself is not hushed.
        silence.Release();
        transaction.Commit();
    } catch (const CDBException& e) {
        // Needed for errors raised before the commit; after the earlier Release it does nothing.
        silence.Release();
        // Tested before `quiet`: when the transaction is the caller's, even a quiet call throws,
        // because the caller has to decide what becomes of it.
        if (!own)
            throw;
        if (quiet)
            return -1;
        zq::RootLog().LogSource(QStringLiteral("CDBObject::DeleteObject"), LogLevel::Error, u"%s", e.m_strError);
        e.ReportError();
        return -1;
    }
    // The rows are gone: drop them from this client's caches at once (put
    // back should a caller's transaction be rolled back).
    for (const s_DBTable2& t : graph.tables) {
        const std::int64_t tableID = facade->m_tabATable.FindByName(db, t.table);
        // Tables without an entry in the list are passed over; GetBase is asked just for those
        // that exist there.
        if (tableID > 0 && facade->m_tableList.Exists(tableID))
            for (const s_DBRow& r : t.rows)
                facade->m_tableList.GetBase(tableID)->RemoveFromCache(db, r.ID);
    }
    return 0;
}

int CDBObject::DeleteObjectByRID(const QString& rid, bool cacheFirst, bool quiet)
{
    const std::int64_t rID = facade->RID2rID(rid, cacheFirst);
    if (rID < 0)
        return static_cast<int>(rID);
    return DeleteObject(rID, cacheFirst, quiet);
}

int GetObjectRIDs(CDynDatabase& facade, std::int64_t rID, CExtIDArray& out)
{
    CDBObject graph(&facade);
    // 27 is 1 + 2 + 8 + 16: cache first, registration table kept, children followed, items
    // collected. Note the return values here: 1 is success and 0 failure, unlike LoadObject, where
    // 0 is success.
    if (graph.LoadObject(rID, 27) != 0)
        return 0;
    for (const s_DBObjectItem& item : graph.items) {
        // An E item holds a row ID of its own table and must be converted, while an R item already
        // holds an rID. Both kinds may name the same record, and nothing here removes the
        // repetition.
        if (item.kind == 'E') {
            const std::int64_t r = facade.ID2rID(item.table, item.ID);
            if (r < 0)
                return 0;
            out.push_back(r);
        } else if (item.kind == 'R') {
            out.push_back(item.ID);
        }
    }
    return 1;
}

int FindReferencing(CDynDatabase& facade, std::int64_t rID, CExtIDArray& out)
{
    CExtDatabase& db = facade.m_database;
    s_Registration reg;
    if (facade.rID2RElem(rID, reg, true) < 0)
        return 0;
    const s_ATable own = facade.m_tabATable.Get(db, reg.OID);
    if (own.ID == 0) {
        zq::RootLog().LogSource(QStringLiteral("FindReferencing"), LogLevel::Error, u"table %s does not contain record about table %I64i (or cache failure)",
                          facade.m_tabATable.GetTableName(), reg.OID);
        return 0;
    }
    // Tests the table's TYPE bit, as FollowForward does for the targets of E pairs.
    if (!(own.TYPE & 4)) {
        zq::RootLog().LogSource(QStringLiteral("FindReferencing"), LogLevel::Error, u"Root table %s is not of type JTABLE_TYPE_REGITEM. Operation is "
                             u"not available on this table.",
                          own.NAME);
        return 0;
    }
    CExportPairArray pairs;
    facade.m_tabExportPair.FindByATable1(db, reg.OID, 'E', pairs);
    // Marks where the R pairs begin in the shared list. With three E pairs and two R pairs it is
    // 3, so entries 0 to 2 are matched against the data row and 3 to 4 against the rID.
    const std::size_t firstR = pairs.size();
    facade.m_tabExportPair.FindByATable1(db, daoREGISTRATION, 'R', pairs);
    const std::int64_t dataRow = facade.RElem2ID(reg, true);
    if (dataRow < 0)
        return 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const s_ExportPair& pair = pairs[i];
        const s_ATable from = facade.m_tabATable.Get(db, pair.ATABLE0);
        // A pair with an unusual name is passed over here and the search goes on, whereas
        // FollowChildren treats it as an error.
        if (!zq::catalogue::IsPlainTableName(from.NAME) || !zq::catalogue::IsPlainTableName(pair._COLUMN))
            continue;
        // The result is a list of records: a row of the registration table is one itself and gives
        // its ID, a row of another table gives the record it belongs to.
        const QString column = pair.ATABLE0 == daoREGISTRATION ? QStringLiteral("ID") : QStringLiteral("REG_ID");
        // R columns hold rIDs: they are matched against the record's rID.
        const std::int64_t match = i >= firstR ? rID : dataRow;
        try {
            CRecordsetU rs(&db);
            // Goes with useMultiRowFetch below and must be set before Open: rows are then fetched
            // 25 at a time.
            rs.SetRowsetSize(25);
            rs.SetQueryParams({zq::db::QueryParam::Int64(match)});
            rs.Open(CRecordset::forwardOnly,
                    QStringLiteral("SELECT DISTINCT(%1) FROM %2 WHERE %3 = ?").arg(column, Quoted(from.NAME), Quoted(pair._COLUMN)),
                    CRecordset::readOnly | CRecordset::useMultiRowFetch);
            while (!rs.IsEOF()) {
                CDBVariant v;
                rs.GetFieldValue(0, v);
                const std::int64_t value = zq::catalogue::VariantToInt64(v);
                if (value != 0)
                    out.AddUnique(value);
                rs.MoveNext();
            }
            rs.Close();
        } catch (const CDBException& e) {
            zq::RootLog().LogSource(QStringLiteral("FindReferencing"), LogLevel::Error, u"%s", e.m_strError);
            // What earlier pairs found stays in `out`, so a caller must look at the return value
            // before using the list.
            return 0;
        }
    }
    return 1;
}
