// Reads 100,000 REGISTRATION rows (17 columns: IDs, texts, timestamps,
// numbers) through CRecordsetU in rowsets of 500, and the same rowsets
// directly through ODBC with the same bindings, in one run. Prints the best
// of three times of each and the ratios; the target is at most 1.5.
#include "core/db/CExtDatabase.h"
#include "core/db/CRecordsetU.h"

#include "tests/support/BenchSmoke.h"
#include "tests/support/ScratchDatabase.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Fills a scratch Firebird database and times three ways of reading it with one query: plain ODBC,
// a recordset that only moves from row to row, and a recordset whose fields are read as well. The
// query and the rowset size are shared, so the ratios compare the same rows fetched in the same
// portions. The plain ODBC time is the divisor of both ratios. Each way returns a sum over what it
// read, and main turns two of these sums into the exit code.
const int kRows = zq::test::BenchSize(100000, 2000);
constexpr SQLULEN kRowset = 500;
const char* const kQuery =
    "SELECT ID, CREATE_TIME, UPDATE_TIME, REG_ID, LINK_REG_ID, DATA_CHANGE, \"TABLE\", DEFAULT_LANGUAGE, OWNER, "
    "OWNER_PENDING, OTYPE, OID, CREATOR, OWNERU, OWNERG, UMASK, \"TYPE\" FROM REGISTRATION WHERE ID > 100000000";

// One block run on the server inserts all rows, which saves a round trip for each. IDs start just
// above the bound in kQuery: I = 1 gives ID 100000001, REG_ID '9100000001' and OID 8.
void fill(zq::fb::FbSession& s)
{
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kRows) + ") DO BEGIN "
              "INSERT INTO REGISTRATION (ID, REG_ID, LINK_REG_ID, DATA_CHANGE, \"TABLE\", DEFAULT_LANGUAGE, OWNER, "
              "OWNER_PENDING, OTYPE, OID, CREATOR, OWNERU, OWNERG, UMASK, \"TYPE\") VALUES (100000000 + :I, "
              "'9' || (100000000 + :I), NULL, CURRENT_TIMESTAMP, 'TASK', 4, 1, NULL, 14, :I + 7, 1, 1, NULL, 504, 0); "
              "I = I + 1; END END");
}

double seconds(const std::function<long long()>& run, long long& check)
{
    // Starts far above any real run, so the first time measured replaces it. The minimum is kept
    // because other load on the machine can only make a run slower.
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        check = run();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        best = std::min(best, d.count());
    }
    return best;
}

// The same rowset bindings CRecordsetU makes, straight on ODBC: reads
// every value from the buffers.
long long direct(CDatabase& db)
{
    SQLHSTMT h = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, db.m_hdbc, &h);
    SQLULEN fetched = 0;
    std::vector<SQLUSMALLINT> status(kRowset);
    // Binding by column gives each column an array of its own, in which row r of the rowset is
    // element r.
    SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_BIND_BY_COLUMN)), 0);
    SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRowset), 0);
    // The driver writes the row count here at each fetch; the summing loop stops at it, so a short
    // last rowset does not count old rows again.
    SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLSetStmtAttr(h, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0);
    SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kQuery)), SQL_NTS);
    SQLSMALLINT cols = 0;
    SQLNumResultCols(h, &cols);
    struct Col {
        SQLSMALLINT type;
        SQLULEN size;
        std::vector<char> data;
        std::vector<SQLLEN> len;
    };
    // Sized once before any binding: the driver keeps the addresses of the data and length arrays,
    // which must not move until the last fetch.
    std::vector<Col> c(static_cast<size_t>(cols));
    for (SQLSMALLINT i = 0; i < cols; ++i) {
        SQLCHAR name[64];
        SQLSMALLINT nl, scale, nullable;
        Col& col = c[size_t(i)];
        SQLDescribeCol(h, SQLUSMALLINT(i + 1), name, sizeof name, &nl, &col.type, &col.size, &scale, &nullable);
        col.len.resize(kRowset);
        SQLSMALLINT ctype;
        size_t elem;
        switch (col.type) {
        case SQL_NUMERIC: ctype = SQL_C_DOUBLE; elem = 8; break;
        case SQL_INTEGER: case SQL_SMALLINT: ctype = SQL_C_SLONG; elem = 4; break;
        case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: ctype = SQL_C_TYPE_TIMESTAMP; elem = 16; break;
        // Text elements get 4 bytes more than the column size, which leaves room for the
        // terminating zero.
        default: ctype = SQL_C_CHAR; elem = col.size + 4; break;
        }
        col.size = elem;
        col.data.resize(elem * kRowset);
        SQLBindCol(h, SQLUSMALLINT(i + 1), ctype, col.data.data(), SQLLEN(elem), col.len.data());
    }
    long long sum = 0;
    while (SQL_SUCCEEDED(SQLFetchScroll(h, SQL_FETCH_NEXT, 0)))
        for (SQLULEN r = 0; r < fetched; ++r)
            for (const Col& col : c)
                if (col.len[r] != SQL_NULL_DATA)
                    sum += col.type == SQL_NUMERIC ? (long long)reinterpret_cast<const double*>(col.data.data())[r] : 1;
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return sum;
}

long long throughRecordset(CExtDatabase& db, bool readValues)
{
    CRecordsetU rs(&db);
    // Set before Open, so that the recordset is opened with the same 500 rows a fetch as the
    // direct run.
    rs.SetRowsetSize(kRowset);
    rs.Open(CRecordset::useDefaultType, kQuery, CRecordset::useMultiRowFetch | CRecordset::readOnly);
    const short cols = rs.GetFieldCount();
    long long sum = 0;
    CDBVariant v;
    while (!rs.IsEOF()) {
        if (readValues)
            for (short i = 0; i < cols; ++i) {
                rs.GetFieldValue(i, v);
                // Only the first column adds its value and other non-NULL fields add 1, whereas
                // the direct run adds every NUMERIC value. The sums therefore differ and are only
                // tested for being above zero.
                if (!v.IsNull())
                    sum += v.m_kind == CDBVariant::Kind::String && i == 0 ? v.m_strVal.toLongLong() : 1;
            }
        rs.MoveNext();
    }
    return sum;
}

} // namespace

int main()
{
    // The last argument 0 keeps a value already set in the environment. This has to come before
    // the first ODBC call, as the driver manager looks there for its configuration.
    setenv("ODBCSYSINI", ZQ_BENCH_ODBCSYSINI, 0);
    zq::test::ScratchDatabase scratch;
    {
        auto s = scratch.attach();
        fill(s);
    }
    const zq::fb::Target t = scratch.target();
    CExtDatabase db(CExtDatabase::Firebird);
    db.OpenEx(QString::fromStdString(zq::test::odbcConnectString(scratch)));

    long long a = 0, b = 0, c = 0;
    const double tDirect = seconds([&] { return direct(db); }, a);
    const double tFetch = seconds([&] { return throughRecordset(db, false); }, b);
    const double tRead = seconds([&] { return throughRecordset(db, true); }, c);
    std::printf("rows %d, rowset %lu, best of 3\n", kRows, static_cast<unsigned long>(kRowset));
    std::printf("direct ODBC fetch                 %8.1f ms\n", tDirect * 1000);
    std::printf("CRecordsetU fetch                 %8.1f ms  ratio %.2f\n", tFetch * 1000, tFetch / tDirect);
    std::printf("CRecordsetU fetch + GetFieldValue %8.1f ms  ratio %.2f (target <= 1.5)\n", tRead * 1000,
                tRead / tDirect);
    (void)b;
    // The run without field reads always sums to 0, so it has no part in the result. A ratio above
    // the target is printed but does not change the exit code.
    return (a > 0 && c > 0) ? 0 : 1;
}
