// The unsorted-records search over 100,000 REGISTRATION rows of the chosen
// kind (20 % of them without a parent of the parent kind) against a plain
// read of the same REGISTRATION rows (every column, the same rowsets), in one
// run on an embedded scratch database; and the per-row parent query that the
// one statement replaces, timed over the first 5,000 rows and scaled. Prints
// the times and the ratios (target for the search: at most 2).
#include "modules/codelists/UnsortedSearch.h"

#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"

#include "tests/support/BenchSmoke.h"
#include "tests/support/ScratchDatabase.h"

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

const int kRecords = zq::test::BenchSize(100000, 1000);
const int kPerRowSample = zq::test::BenchSize(5000, 50);

double Seconds(const std::function<void()>& run)
{
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    return d.count();
}

} // namespace

int main()
{
    zq::test::ScratchDatabase scratch;
    CExtDatabase db(CExtDatabase::Firebird);
    if (!db.OpenEx(QString::fromStdString(zq::test::odbcConnectString(scratch)))) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    // 100,000 accounts of owner 7; every fifth has no parent, the others sit below one of 100 notes.
    db.ExecuteSQL(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN "
        "WHILE (i < 100) DO BEGIN INSERT INTO REGISTRATION (ID, REG_ID, OTYPE, OID, OWNERU, \"TYPE\") "
        "VALUES (9000000 + :i, CAST(4000000000 + :i AS VARCHAR(40)), 1, 103, 7, 0); i = i + 1; END "
        "i = 0; WHILE (i < %1) DO BEGIN "
        "INSERT INTO REGISTRATION (ID, REG_ID, OTYPE, OID, OWNERU, \"TYPE\", DATA_CHANGE) "
        "VALUES (10000000 + :i, CAST(5000000000 + :i AS VARCHAR(40)), 1, 104, 7, 0, CURRENT_TIMESTAMP); "
        "IF (MOD(:i, 5) <> 0) THEN INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) "
        "VALUES (20000000 + :i, 9000000 + MOD(:i, 100), 10000000 + :i, 1); "
        "i = i + 1; END END").arg(kRecords), false);

    zq::codelists::s_RecordFilter filter;
    filter.types = {104};
    filter.parentTypes = {103};

    zq::codelists::s_UnsortedResult result;
    const double search = Seconds([&] {
        result = zq::codelists::RunUnsortedSearch(db, filter, 7, [] { return false; }, [](int, int, int) {});
    });

    int plainRows = 0;
    const double plain = Seconds([&] {
        CRecordsetU rs(&db);
        rs.SetRowsetSize(100);
        rs.SetQueryParams({zq::db::QueryParam::Int64(104), zq::db::QueryParam::Int64(7)});
        rs.Open(CRecordset::forwardOnly,
                QStringLiteral("SELECT ID, CREATE_TIME, UPDATE_TIME, REG_ID, LINK_REG_ID, DATA_CHANGE, \"TABLE\", "
                               "DEFAULT_LANGUAGE, OWNER, OWNER_PENDING, OTYPE, OID, CREATOR, OWNERU, OWNERG, UMASK, "
                               "\"TYPE\" FROM REGISTRATION r WHERE r.OID IN (?) AND BIN_AND(r.\"TYPE\", 1) = 0 "
                               "AND r.OWNERU = ?"),
                CRecordset::readOnly | CRecordset::useMultiRowFetch);
        while (!rs.IsEOF()) {
            ++plainRows;
            rs.MoveNext();
        }
        rs.Close();
    });

    int perRowPassed = 0;
    const double perRowSample = Seconds([&] {
        for (int i = 0; i < kPerRowSample; ++i)
            perRowPassed += zq::codelists::PassesParentTest(db, 10000000 + i, filter) ? 1 : 0;
    });
    const double perRow = perRowSample * kRecords / kPerRowSample;

    std::printf("rows of the kind: %d, read by the search: %d, found: %zu (plain read: %d rows)\n", result.total,
                result.read, result.found.size(), plainRows);
    std::printf("search (one statement, NOT EXISTS): %.3f s\n", search);
    std::printf("plain read of the same rows:        %.3f s\n", plain);
    std::printf("ratio search / plain read:          %.2f (target: at most 2)\n", search / plain);
    std::printf("per-row parent query: %.3f s for %d rows (%d passed), %.1f s scaled to %d rows: %.1f x the search\n",
                perRowSample, kPerRowSample, perRowPassed, perRow, kRecords, perRow / search);
    return result.found.size() == static_cast<std::size_t>(kRecords / 5) ? 0 : 1;
}
