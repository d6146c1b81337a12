// What the module benchmarks measure their calls with: the mean time of a
// call, and a statement read with the recordset alone (the yardstick a
// module's own reading is set against). Header-only; figures, never asserts.
#pragma once

#include "core/db/CDBVariant.h"
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace zq::test {

// The mean time of one call in milliseconds, after one call to warm the
// caches and the server.
inline double MeanMs(const std::function<void()>& call, int runs)
{
    call();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        call();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6 / runs;
}

// The median time of `runs` calls in milliseconds (noise of a busy machine
// moves a median less than a mean).
inline double MedianMs(const std::function<void()>& call, int runs)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        call();
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Opens the statement and reads every column of every row as the recordset
// gives it, 25 rows a fetch; stops after `limit` rows (0: all). The rows read.
inline int ReadAlone(CExtDatabase& db, const QString& sql, zq::db::QueryParams params = {}, int limit = 0)
{
    CRecordsetU rs(&db);
    rs.SetQueryParams(std::move(params));
    rs.SetRowsetSize(25);
    rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly | CRecordset::useMultiRowFetch);
    const short columns = rs.GetFieldCount();
    int rows = 0;
    CDBVariant value;
    while (!rs.IsEOF()) {
        for (short c = 0; c < columns; ++c)
            rs.GetFieldValue(c, value);
        ++rows;
        if (limit > 0 && rows >= limit)
            break;
        rs.MoveNext();
    }
    return rows;
}

// The statement's first `limit` rows (0: all) read as a list reads them,
// with the same bindings: `read(rs)` reads the current row into the list's
// records (the table objects' DB2Row); nothing is listed or shown. The rows
// read. The reference of the manager lists' benchmarks.
inline int ReadRows(CExtDatabase& db, const QString& sql, zq::db::QueryParams params, int limit,
                    const std::function<void(CRecordsetU&)>& read)
{
    CRecordsetU rs(&db);
    rs.SetQueryParams(std::move(params));
    rs.SetRowsetSize(25);
    rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly | CRecordset::useMultiRowFetch);
    int rows = 0;
    while (!rs.IsEOF() && (limit <= 0 || rows < limit)) {
        read(rs);
        ++rows;
        rs.MoveNext();
    }
    return rows;
}

// The size of the rows' texts: every column of every row of the statement
// as the text it shows, two bytes a character (as the program holds its
// texts): strings as they are, numbers and times as written out, binary
// values by their bytes.
inline long long TextBytes(CExtDatabase& db, const QString& sql, zq::db::QueryParams params = {})
{
    CRecordsetU rs(&db);
    rs.SetQueryParams(std::move(params));
    rs.SetRowsetSize(25);
    rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly | CRecordset::useMultiRowFetch);
    const short columns = rs.GetFieldCount();
    long long bytes = 0;
    CDBVariant value;
    while (!rs.IsEOF()) {
        for (short c = 0; c < columns; ++c) {
            rs.GetFieldValue(c, value);
            using Kind = CDBVariant::Kind;
            switch (value.m_kind) {
            case Kind::Null: break;
            case Kind::String: bytes += 2 * static_cast<long long>(value.m_strVal.size()); break;
            case Kind::Binary: bytes += value.BinaryBytes().size(); break;
            case Kind::Date: bytes += 2 * 19; break;  // yyyy-mm-dd hh:mm:ss
            case Kind::Double: bytes += 2 * QString::number(value.m_dblVal).size(); break;
            case Kind::Single: bytes += 2 * QString::number(value.m_fltVal).size(); break;
            default: bytes += 2 * QString::number(zq::db::VariantToInt64(value)).size(); break;
            }
        }
        rs.MoveNext();
    }
    return bytes;
}

} // namespace zq::test
