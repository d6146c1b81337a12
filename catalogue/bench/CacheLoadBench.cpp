// The first load of 100,000 REGISTRATION rows into a type-1 cache (rowsets of
// 500, each row through the table's reader into its map) against reading the
// same rows through CRecordsetU alone, in one run. Prints the best of three
// times, the ratio (target: at most 2) and the memory the cache holds per row
// against the row's column bytes (target: at most 3 times).
#include "catalogue/CDAOTabRegistration.h"
#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/RowReader.h"

#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"

#include "tests/support/BenchSmoke.h"
#include "tests/support/ScratchDatabase.h"

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace {

const int kRows = zq::test::BenchSize(100000, 2000);
constexpr SQLULEN kRowset = 500;

void Fill(zq::fb::FbSession& s)
{
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kRows) + ") DO BEGIN "
              "INSERT INTO REGISTRATION (ID, REG_ID, LINK_REG_ID, DATA_CHANGE, \"TABLE\", DEFAULT_LANGUAGE, OWNER, "
              "OWNER_PENDING, OTYPE, OID, CREATOR, OWNERU, OWNERG, UMASK, \"TYPE\") VALUES (100000000 + :I, "
              "'9' || (100000000 + :I), NULL, CURRENT_TIMESTAMP, 'TASK', 4, 1, NULL, 14, 35, 1, 1, NULL, 504, 0); "
              "I = I + 1; END END");
}

QString Query(const CDAOTabRegistration& t)
{
    // What the cache refresh runs for a first load: ID and UPDATE_TIME first.
    return QStringLiteral("SELECT ID, UPDATE_TIME, %1 FROM \"REGISTRATION\" WHERE ID > 100000000").arg(t.GetColumns());
}

double Best(const std::function<long long()>& run, long long& check)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        check = run();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        best = std::min(best, d.count());
    }
    return best;
}

// Every column of every row read into a variant, nothing kept.
long long ReadOnly(CExtDatabase& db, const QString& sql)
{
    CRecordsetU rs(&db);
    rs.SetRowsetSize(kRowset);
    rs.Open(CRecordset::useDefaultType, sql, CRecordset::useMultiRowFetch);
    long long rows = 0;
    CDBVariant v;
    const short columns = rs.GetFieldCount();
    while (!rs.IsEOF()) {
        for (short c = 0; c < columns; ++c)
            rs.GetFieldValue(c, v);
        ++rows;
        rs.MoveNext();
    }
    return rows;
}

long long LoadCache(CExtDatabase& db, CDAOTabRegistration& t, const QString& sql)
{
    t.SetCacheType(1, 1314);
    CRecordsetU rs(&db);
    rs.SetRowsetSize(kRowset);
    rs.Open(CRecordset::useDefaultType, sql, CRecordset::useMultiRowFetch);
    CDBVariant v;
    while (!rs.IsEOF()) {
        rs.GetFieldValue(0, v);
        t.DB2Cache(zq::catalogue::VariantToInt64(v), rs, 2);
        rs.MoveNext();
    }
    return t.GetCachedCount();
}

} // namespace

int main()
{
    try {
        zq::test::ScratchDatabase scratch;
        {
            auto s = scratch.attach();
            Fill(s);
        }
        const zq::fb::Target target = scratch.target();
        CExtDatabase db(CExtDatabase::Firebird);
        if (!db.OpenEx(QString::fromStdString(zq::test::odbcConnectString(scratch)))) {
            std::fprintf(stderr, "cannot connect\n");
            return 1;
        }
        CDAODynamicTableList list;
        CDAOTabRegistration reg(&list);
        const QString sql = Query(reg);

        long long readRows = 0, cachedRows = 0;
        const double tRead = Best([&] { return ReadOnly(db, sql); }, readRows);
        const double tLoad = Best([&] { return LoadCache(db, reg, sql); }, cachedRows);

        // Memory the cache holds: the heap in use with the rows cached, less
        // the heap in use once the cache is emptied.
        LoadCache(db, reg, sql);
        const std::size_t with = mallinfo2().uordblks;
        reg.SetCacheType(1, 1);
        malloc_trim(0);
        const std::size_t without = mallinfo2().uordblks;
        const double perRow = double(with - without) / double(cachedRows);
        // The row's column bytes as stored: 12 eight-byte numbers and times,
        // 3 four-byte numbers, the RID (10 characters) and the table name (4).
        const double columnBytes = 12 * 8 + 3 * 4 + 10 + 4;

        std::printf("rows: read %lld, cached %lld\n", readRows, cachedRows);
        std::printf("CRecordsetU alone:        %.3f s (%.2f us per row)\n", tRead, tRead * 1e6 / double(readRows));
        std::printf("first load into type 1:   %.3f s (%.2f us per row)\n", tLoad, tLoad * 1e6 / double(cachedRows));
        std::printf("time ratio load/read:     %.2f (target <= 2.00)\n", tLoad / tRead);
        std::printf("memory per cached row:    %.0f bytes; column bytes %.0f; ratio %.2f (target <= 3.00)\n", perRow,
                    columnBytes, perRow / columnBytes);
        // As declared: 7 NUMERIC(18,0) and 4 TIMESTAMP of 8 bytes, 3 INTEGER,
        // VARCHAR(40), VARCHAR(40) and VARCHAR(63) with their 2 length bytes.
        const double declaredBytes = 7 * 8 + 4 * 8 + 3 * 4 + 42 + 42 + 65;
        std::printf("against declared bytes:   %.0f; ratio %.2f\n", declaredBytes, perRow / declaredBytes);
        std::printf("row record size:          %zu bytes\n", sizeof(s_Registration));
        return (readRows == kRows && cachedRows == kRows) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
}
