// The reads of directory tree nodes: statements per database type, keys
// bound in groups, rows handed on one by one.
#include "ui/frames/DirNodeReader.h"

#include "catalogue/CDAOTabRegistration.h"
#include "catalogue/RowReader.h"
#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"
#include "facade/CDynDatabase.h"
#include "ui/frames/FrameServices.h"

#include <algorithm>

namespace zq::frames {

namespace {

using zq::db::QueryParam;

// Firebird takes at most 1500 values in one IN list.
constexpr int KeysPerList = 1000;
constexpr int RowsetSize = 1000;

// "x = ?" for one key, else IN lists of at most KeysPerList markers joined by OR.
QString KeyCondition(const QString& column, int keys)
{
    if (keys == 1)
        return column + QStringLiteral(" = ?");
    QStringList lists;
    for (int done = 0; done < keys; done += KeysPerList) {
        const int n = std::min(KeysPerList, keys - done);
        QStringList marks;
        marks.reserve(n);
        for (int i = 0; i < n; ++i)
            marks << QStringLiteral("?");
        lists << QStringLiteral("%1 IN (%2)").arg(column, marks.join(QStringLiteral(", ")));
    }
    return lists.size() == 1 ? lists.front() : QLatin1Char('(') + lists.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The HASCHILD column of the record "r" (the index is bound). On Firebird
// the routine's test itself, which the engine answers from the link index
// within the statement instead of running a procedure per row.
QString HasChildColumn(int dbType, int direction)
{
    if (dbType == CExtDatabase::SqlAnywhere)
        return QStringLiteral("HASCHILD(r.ID, ?, %1)").arg(direction ? 1 : 0);
    return QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM OBJECT_RELATION2 hc WHERE hc.%1 = r.ID AND hc.REL_INDEX = ?) "
                          "THEN 1 ELSE 0 END")
        .arg(direction ? QStringLiteral("LINK_REG_ID") : QStringLiteral("REG_ID"));
}

QString SelectList(int dbType, const DirNodeQuery& query, const QString& key, const QString& registrationColumns)
{
    QStringList items {key, QStringLiteral("r.ID")};
    if (!query.table.isEmpty() && !query.columns.trimmed().isEmpty())
        items << query.columns;
    items << PrefixColumnList(registrationColumns, QStringLiteral("r."));
    items << HasChildColumn(dbType, query.direction);
    items << query.extra;
    return items.join(QStringLiteral(", "));
}

// The number of keys a statement is made for: a few sizes only (the keys
// of a group padded with its last key, which finds nothing more), so that
// the statements of the trees' refreshes are prepared once per connection
// and kept, not prepared again on every refresh.
std::size_t StatementKeys(std::size_t keys)
{
    if (keys <= 1)
        return keys;
    std::size_t n = 4;
    while (n < keys)
        n *= 4;
    return std::min<std::size_t>(n, DirKeysPerStatement);
}

bool KnownDialect(int dbType)
{
    return dbType == CExtDatabase::SqlAnywhere || dbType == CExtDatabase::Firebird;
}

// Runs the statement once per group of keys; the parameters are the index
// (for HASCHILD), `leading` and the group's keys.
bool ReadInGroups(CExtDatabase& db, const std::vector<std::int64_t>& keys, const DirNodeRowFn& row,
                  const QString& source, const std::function<QString(int keys)>& statement,
                  const zq::db::QueryParams& leading, std::int64_t relIndex)
{
    if (!KnownDialect(db.GetDbType())) {
        AppMessageBox(QStringLiteral("TODO"), MB_OK);
        return false;
    }
    for (std::size_t done = 0; done < keys.size(); done += DirKeysPerStatement) {
        const std::size_t n = std::min<std::size_t>(DirKeysPerStatement, keys.size() - done);
        const std::size_t bound = StatementKeys(n);
        const QString sql = statement(static_cast<int>(bound));
        zq::db::QueryParams params {QueryParam::Int64(relIndex)};
        params.insert(params.end(), leading.begin(), leading.end());
        for (std::size_t i = 0; i < bound; ++i)
            params.push_back(QueryParam::Int64(keys[done + std::min(i, n - 1)]));
        try {
            CRecordsetU rs(&db);
            rs.SetQueryParams(std::move(params));
            rs.SetRowsetSize(RowsetSize);
            rs.Open(CRecordset::forwardOnly, sql,
                    CRecordset::readOnly | CRecordset::useMultiRowFetch | CRecordset::keepPrepared);
            while (!rs.IsEOF()) {
                int column = 0;
                const std::int64_t key = zq::catalogue::ReadNumber(rs, column);
                const std::int64_t rID = zq::catalogue::ReadNumber(rs, column);
                row(key, rID, rs, column);
                rs.MoveNext();
            }
        } catch (const CDBException& e) {
            zq::RootLog().LogSource(source, LogLevel::Error, u"%s\r\n%s", e.m_strError, sql);
            return false;
        }
    }
    return true;
}

} // namespace

QString PrefixColumnList(const QString& columns, const QString& prefix)
{
    QStringList items;
    for (const QString& column : columns.split(QLatin1Char(','), Qt::SkipEmptyParts))
        items << prefix + column.trimmed();
    return items.join(QStringLiteral(", "));
}

QString DirChildrenStatement(int dbType, const DirNodeQuery& query, const QString& registrationColumns, int keys)
{
    if (!KnownDialect(dbType) || keys < 1)
        return {};
    // The link side that names the parent, and the side that names the child.
    const QString parentSide = query.direction ? QStringLiteral("rel.LINK_REG_ID") : QStringLiteral("rel.REG_ID");
    const QString childSide = query.direction ? QStringLiteral("rel.REG_ID") : QStringLiteral("rel.LINK_REG_ID");
    const bool table = !query.table.isEmpty();
    return QStringLiteral("SELECT %1 FROM %2REGISTRATION r, OBJECT_RELATION2 rel WHERE %3r.ID = %4 "
                          "AND rel.REL_INDEX = ? AND %5")
        .arg(SelectList(dbType, query, parentSide, registrationColumns),
             table ? query.table + QStringLiteral(" t, ") : QString(),
             table ? QStringLiteral("t.REG_ID = r.ID AND ") : QString(), childSide,
             KeyCondition(parentSide, keys));
}

QString DirRecordsStatement(int dbType, const DirNodeQuery& query, const QString& registrationColumns, int keys)
{
    if (!KnownDialect(dbType) || keys < 1)
        return {};
    const bool table = !query.table.isEmpty();
    return QStringLiteral("SELECT %1 FROM %2REGISTRATION r WHERE %3%4")
        .arg(SelectList(dbType, query, QStringLiteral("r.ID"), registrationColumns),
             table ? query.table + QStringLiteral(" t, ") : QString(),
             table ? QStringLiteral("t.REG_ID = r.ID AND ") : QString(), KeyCondition(QStringLiteral("r.ID"), keys));
}

bool ReadDirChildren(CExtDatabase& db, const DirNodeQuery& query, const std::vector<std::int64_t>& parents,
                     const DirNodeRowFn& row, const QString& source)
{
    const QString columns = DirRegistrationReader().GetColumns();
    return ReadInGroups(db, parents, row, source, [&](int keys) {
        return DirChildrenStatement(db.GetDbType(), query, columns, keys);
    }, {QueryParam::Int64(query.relIndex)}, query.relIndex);
}

bool ReadDirRecords(CExtDatabase& db, const DirNodeQuery& query, const std::vector<std::int64_t>& records,
                    const DirNodeRowFn& row, const QString& source)
{
    const QString columns = DirRegistrationReader().GetColumns();
    return ReadInGroups(db, records, row, source, [&](int keys) {
        return DirRecordsStatement(db.GetDbType(), query, columns, keys);
    }, {}, query.relIndex);
}

CDAOTabRegistration& DirRegistrationReader()
{
    if (CDynDatabase* facade = FacadeDatabase())
        return facade->m_tabRegistration;
    static CDAOTabRegistration own(nullptr);
    return own;
}

void ReadRegistrationColumns(CRecordsetU& rs, int& column, s_Registration& out)
{
    DirRegistrationReader().DB2Row(out, rs, column);
}

bool ReadHasChildColumn(CRecordsetU& rs, int& column)
{
    return zq::catalogue::ReadBoolValue(rs, column) > 0;
}

bool HasChild(CExtDatabase& db, std::int64_t rID, std::int64_t relIndex, int direction)
{
    QString sql;
    switch (db.GetDbType()) {
    case CExtDatabase::SqlAnywhere:
        sql = QStringLiteral("SELECT HASCHILD(?, ?, %1)").arg(direction ? 1 : 0);
        break;
    case CExtDatabase::Firebird:
        sql = QStringLiteral("SELECT RET FROM HASCHILD(?, ?, %1)").arg(direction ? 1 : 0);
        break;
    default:
        AppMessageBox(QStringLiteral("TODO"), MB_OK);
        return false;
    }
    return db.SQL(sql, false, {QueryParam::Int64(rID), QueryParam::Int64(relIndex)}) > 0;
}

} // namespace zq::frames
