// The one-statement search for unsorted records and the parent test.
#include "modules/codelists/UnsortedSearch.h"

#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"
#include "catalogue/RowReader.h"

#include <QStringList>

namespace zq::codelists {

namespace {

using zq::db::QueryParam;
using zq::db::QueryParams;

// "?,?,?" for the kinds, their values appended to `params`.
QString BoundList(const CArrayEx<std::int64_t, std::int64_t>& kinds, QueryParams& params)
{
    // Markers are bound by position, so callers must append to `params` in the order the markers
    // stand in the finished statement.
    QStringList marks;
    for (const std::int64_t kind : kinds) {
        marks.push_back(QStringLiteral("?"));
        params.push_back(QueryParam::Int64(kind));
    }
    return marks.join(u',');
}

// The live records of the kinds: "TYPE" bit 0 marks a deleted registration.
QString LiveOfKinds(const s_RecordFilter& filter, QueryParams& params)
{
    return QStringLiteral("r.OID IN (%1) AND BIN_AND(r.\"TYPE\", 1) = 0").arg(BoundList(filter.types, params));
}

// "o.LINK_REG_ID = <record>" rows whose holder is of a parent kind.
QString ParentLinks(const QString& record, const s_RecordFilter& filter, QueryParams& params)
{
    // `record` is either the outer column r.ID or a "?"; for the latter the caller puts the value
    // into `params` beforehand, as its marker precedes those of the kinds.
    return QStringLiteral("SELECT o.ID FROM OBJECT_RELATION2 o JOIN REGISTRATION p ON p.ID = o.REG_ID "
                          "WHERE o.LINK_REG_ID = %1 AND p.OID IN (%2)")
        .arg(record, BoundList(filter.parentTypes, params));
}

constexpr int RowsetRows = 100;
constexpr int ProgressEvery = 100;

} // namespace

s_UnsortedStatement UnsortedCountStatement(const s_RecordFilter& filter)
{
    s_UnsortedStatement s;
    s.sql = QStringLiteral("SELECT COUNT(*) FROM REGISTRATION r WHERE ") + LiveOfKinds(filter, s.params);
    return s;
}

s_UnsortedStatement UnsortedSearchStatement(const s_RecordFilter& filter, std::int64_t owner, const QString& columns)
{
    s_UnsortedStatement s;
    // Without parent kinds the constant 1 lets every row pass and avoids an empty IN list.
    QString passes = QStringLiteral("1");
    QueryParams parentParams;
    if (!filter.parentTypes.empty())
        passes = QStringLiteral("CASE WHEN NOT EXISTS (%1) THEN 1 ELSE 0 END")
                     .arg(ParentLinks(QStringLiteral("r.ID"), filter, parentParams));
    // The select list's markers come first in the statement.
    s.params = parentParams;
    // For parent kind 17, types 104 and 67 and owner 90001, the bound values run 17, 104, 67,
    // 90001. `columns` goes in as text, so it must not bring markers of its own.
    s.sql = QStringLiteral("SELECT r.ID, %1%2 FROM REGISTRATION r WHERE ")
                .arg(passes, columns.isEmpty() ? QString() : u',' + columns)
        + LiveOfKinds(filter, s.params);
    // Only 0 leaves the condition out; the -1 of GetOwnerID is bound like any other owner and does
    // not widen the search to everybody.
    if (owner != 0) {
        s.sql += QStringLiteral(" AND r.OWNERU = ?");
        s.params.push_back(QueryParam::Int64(owner));
    }
    return s;
}

bool PassesParentTest(CExtDatabase& db, std::int64_t rID, const s_RecordFilter& filter)
{
    if (filter.parentTypes.empty())
        return true;
    QueryParams params {QueryParam::Int64(rID)};
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(ParentLinks(QStringLiteral("?"), filter, params));
    return db.SQL(sql, true, params) == 0;
}

s_UnsortedResult RunUnsortedSearch(CExtDatabase& db, const s_RecordFilter& filter, std::int64_t owner,
                                   const UnsortedCancelFn& cancelled, const UnsortedProgressFn& progress)
{
    s_UnsortedResult result;
    // The count takes no owner, so with one given `read` can end below `total`.
    const s_UnsortedStatement count = UnsortedCountStatement(filter);
    result.total = static_cast<int>(db.SQL(count.sql, true, count.params));

    const s_UnsortedStatement search = UnsortedSearchStatement(filter, owner);
    CRecordsetU rs(&db);
    rs.SetRowsetSize(RowsetRows);
    rs.SetQueryParams(search.params);
    rs.Open(CRecordset::forwardOnly, search.sql, CRecordset::readOnly | CRecordset::useMultiRowFetch);
    while (!rs.IsEOF()) {
        // Asked before the row is counted, so a cancelled result keeps the rows handled so far and
        // what they found.
        if (cancelled && cancelled()) {
            result.cancelled = true;
            break;
        }
        ++result.read;
        // Reported before the current row is judged: at read = 100, the found figure covers the
        // first 99 rows.
        if (progress && result.read % ProgressEvery == 0)
            progress(result.read, result.total, static_cast<int>(result.found.size()));
        int column = 0;
        const std::int64_t rID = zq::catalogue::ReadNumber(rs, column);
        // Failing records are fetched too, with 0 here, rather than filtered out by the WHERE
        // clause; this way `read` and the progress count every record searched. ID and passes are
        // read in select order through the shared `column`.
        if (zq::catalogue::ReadNumber(rs, column) != 0)
            result.found.push_back(rID);
        rs.MoveNext();
    }
    rs.Close();
    return result;
}

} // namespace zq::codelists
