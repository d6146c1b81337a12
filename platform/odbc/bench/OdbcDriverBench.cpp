// What the driver costs over libfbclient: 100,000 rows of 10 columns fetched
// in rowsets of 500, and 10,000 inserts with bound parameters, each done
// through unixODBC and the driver and the same way directly through
// libfbclient, embedded and (when it runs) on the local server. Prints the
// ratios driver / direct at the end (target: at most 1.3).
#include "platform/fbcreate/FbParamBlock.h"
#include "platform/odbc/FbApi.h"
#include "tests/support/BenchmarkMain.h"
#include "tests/support/ScratchDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using zq::test::ScratchDatabase;

namespace {

// Times one fetch and one insert workload on two paths, ODBC and plain libfbclient, and compares
// them. BM_Fetch and BM_Insert take the shared database for their kind, open an Odbc or Direct
// connection outside the timed loop, and run one whole pass per iteration. Both paths use the same
// SQL and much the same C types and buffer sizes, so a change to one side has to be made on the
// other or the ratio loses its meaning. RatioReporter stores the times by benchmark name, and main
// builds the same names again to pair them after the run.
const int kRows = zq::test::BenchSize(100000, 2000);
const int kInserts = zq::test::BenchSize(10000, 200);
constexpr SQLULEN kRowset = 500;
// Column order matters: directFetch picks columns by index and odbcFetch binds them by number,
// each with a fixed type.
const char* kSelect = "SELECT ID, NAME, N, T, AMOUNT, CODE, D, S, NOTE, REF FROM BENCH";
const char* kInsert = "INSERT INTO BENCH_IN (ID, NAME, N, T, AMOUNT, CODE, D, S, NOTE, REF) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// ---------------------------------------------------------------- fixture

struct Database {
    std::unique_ptr<ScratchDatabase> db;
    std::string connect;
};

// Builds the database on the first call for a kind and hands the same one out afterwards, so the
// table is filled once for both paths. The benchmarks call it before their timed loop. The
// returned reference stays valid when the other kind is added, because std::map does not move its
// elements.
Database& database(ScratchDatabase::Kind kind)
{
    static std::map<ScratchDatabase::Kind, Database> dbs;
    Database& d = dbs[kind];
    if (!d.db) {
        d.db = std::make_unique<ScratchDatabase>(kind);
        auto s = d.db->attach();
        const char* cols = "(ID NUMERIC(18,0), NAME VARCHAR(40), N INTEGER, T TIMESTAMP, AMOUNT NUMERIC(15,2), "
                           "CODE VARCHAR(10), D DOUBLE PRECISION, S SMALLINT, NOTE VARCHAR(100), REF NUMERIC(18,0))";
        s.execute(std::string("CREATE TABLE BENCH ") + cols);
        s.execute(std::string("CREATE TABLE BENCH_IN ") + cols);
        // One block fills the table inside the engine, without a client call per row. Row 100, for
        // example, gets ID 1000100, T 08:01:40, CODE 'C3' (100 mod 97), D 50 and REF 300. No
        // column is null, which is why the fetch loops do not look at the null indicators.
        s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(kRows) + ") DO BEGIN "
                  "INSERT INTO BENCH VALUES (:I + 1000000, 'name of row ' || :I, :I, "
                  "DATEADD(:I SECOND TO TIMESTAMP '2024-01-01 08:00:00'), :I / 7.0, 'C' || MOD(:I, 97), :I * 0.5, "
                  "MOD(:I, 1000), 'a note that is a bit longer than the name of row ' || :I, :I * 3); "
                  "I = I + 1; END END");
        const auto t = d.db->target();
        d.connect = zq::test::odbcConnectString(t.database, t.user, t.password);
    }
    return d;
}

// ------------------------------------------------------------ direct side

void fbCheck(const ISC_STATUS* st, const char* what)
{
    // A status vector reports an error when its first element is 1 and the second is a nonzero
    // code; a zero code means success.
    if (st[0] == 1 && st[1])
        throw std::runtime_error(std::string("libfbclient: ") + what);
}

struct Direct {
    // libfbclient wants the handle to be zero before attaching.
    isc_db_handle db = 0;
    explicit Direct(const zq::fb::Target& t)
    {
        // The parameter block starts with its version byte; the entries are appended behind it.
        std::vector<char> dpb{isc_dpb_version1};
        zq::fb::addParam(dpb, isc_dpb_user_name, t.user);
        if (!t.password.empty())
            zq::fb::addParam(dpb, isc_dpb_password, t.password);
        // With NONE the text is passed without conversion between character sets.
        zq::fb::addParam(dpb, isc_dpb_lc_ctype, "NONE");
        ISC_STATUS_ARRAY st;
        isc_attach_database(st, 0, t.database.c_str(), &db, static_cast<short>(dpb.size()), dpb.data());
        // If this throws, the destructor does not run, as the object was never completed.
        fbCheck(st, "attach");
    }
    ~Direct()
    {
        ISC_STATUS_ARRAY st;
        isc_detach_database(st, &db);
    }
    isc_tr_handle begin()
    {
        // Read committed with record versions reads the latest committed version of a row instead
        // of waiting for another transaction's pending change. The caller has to end the
        // transaction it gets.
        static char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                             isc_tpb_wait};
        isc_tr_handle tr = 0;
        ISC_STATUS_ARRAY st;
        isc_start_transaction(st, &tr, 1, &db, sizeof tpb, tpb);
        fbCheck(st, "start");
        return tr;
    }
};

struct Sqlda {
    // XSQLDA ends in an array whose length is chosen at run time, so the structure lives in raw
    // bytes sized by XSQLDA_LENGTH. Its variables point into data and nulls, so neither vector may
    // be resized once those pointers are set.
    std::vector<char> mem;
    std::vector<char> data;
    std::vector<short> nulls;
    XSQLDA* get() { return reinterpret_cast<XSQLDA*>(mem.data()); }
    explicit Sqlda(int n) : mem(XSQLDA_LENGTH(n)), nulls(static_cast<size_t>(n))
    {
        get()->version = SQLDA_VERSION1;
        get()->sqln = static_cast<short>(n);
    }
};

// A row as an application keeps it: the same C types the ODBC side binds.
struct AppRow {
    double id, amount, d, ref;
    // The columns' 40, 10 and 100 characters plus a terminator, rounded up; odbcFetch binds the
    // same 44, 14 and 104.
    char name[44], code[14], note[104];
    int n, s;
    SQL_TIMESTAMP_STRUCT t;
};

void directFetch(Direct& c, benchmark::State& state)
{
    ISC_STATUS_ARRAY st;
    isc_tr_handle tr = c.begin();
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(st, &c.db, &stmt);
    Sqlda out(10);
    // The 3 is the SQL dialect. Passing the descriptor here has prepare fill in the type, scale
    // and length of the ten columns, which the layout below relies on.
    isc_dsql_prepare(st, &tr, &stmt, 0, kSelect, 3, out.get());
    fbCheck(st, "prepare");
    size_t total = 0;
    std::vector<size_t> off;
    for (int i = 0; i < 10; ++i) {
        XSQLVAR& v = out.get()->sqlvar[i];
        off.push_back(total);
        // A VARCHAR needs two more bytes for its length prefix, and each slot is rounded up to 8
        // so the next one starts aligned: 40 + 2 becomes 48.
        total += (((v.sqltype & ~1) == SQL_VARYING ? v.sqllen + 2 : v.sqllen) + 7) & ~7;
    }
    // All offsets are summed up first and pointers are taken only after this resize, which may
    // move the storage.
    out.data.resize(total);
    for (int i = 0; i < 10; ++i) {
        out.get()->sqlvar[i].sqldata = out.data.data() + off[static_cast<size_t>(i)];
        out.get()->sqlvar[i].sqlind = &out.nulls[static_cast<size_t>(i)];
    }
    isc_dsql_execute(st, &tr, &stmt, 1, nullptr);
    fbCheck(st, "execute");
    std::vector<AppRow> rows(kRowset);
    size_t r = 0, count = 0;
    // Reads a 64-bit integer and divides by ten once per decimal place: 12345 with scale -2
    // becomes 123.45. This fits ID, AMOUNT and REF, whose precision of 15 or 18 digits is stored
    // in 64 bits.
    auto scaled = [](const XSQLVAR& v) {
        int64_t x;
        std::memcpy(&x, v.sqldata, 8);
        double d = static_cast<double>(x);
        for (int k = v.sqlscale; k < 0; ++k)
            d /= 10;
        return d;
    };
    // The data is a 2-byte length followed by the characters without a terminator. The copy stops
    // at cap - 1 to leave room for the zero, so longer text is cut.
    auto varchar = [](const XSQLVAR& v, char* dst, size_t cap) {
        unsigned short len;
        std::memcpy(&len, v.sqldata, 2);
        const size_t n = std::min<size_t>(len, cap - 1);
        std::memcpy(dst, v.sqldata + 2, n);
        dst[n] = 0;
    };
    // Zero means a row was delivered. The end of the rows and an error both leave the loop; the
    // row count checked at the end tells a broken-off fetch from a full one.
    while (isc_dsql_fetch(st, &stmt, 1, out.get()) == 0) {
        XSQLVAR* v = out.get()->sqlvar;
        AppRow& row = rows[r];
        row.id = scaled(v[0]);
        varchar(v[1], row.name, sizeof row.name);
        std::memcpy(&row.n, v[2].sqldata, 4);
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, v[3].sqldata, 8);
        struct tm tm;
        isc_decode_timestamp(&ts, &tm);
        // struct tm counts years from 1900 and months from 0. The time is in ten-thousandths of a
        // second and ODBC's fraction in nanoseconds: a remainder of 5000 becomes 500,000,000.
        row.t = {static_cast<SQLSMALLINT>(tm.tm_year + 1900), static_cast<SQLUSMALLINT>(tm.tm_mon + 1),
                 static_cast<SQLUSMALLINT>(tm.tm_mday), static_cast<SQLUSMALLINT>(tm.tm_hour),
                 static_cast<SQLUSMALLINT>(tm.tm_min), static_cast<SQLUSMALLINT>(tm.tm_sec),
                 (ts.timestamp_time % 10000) * 100000u};
        row.amount = scaled(v[4]);
        varchar(v[5], row.code, sizeof row.code);
        std::memcpy(&row.d, v[6].sqldata, 8);
        short sm;
        std::memcpy(&sm, v[7].sqldata, 2);
        row.s = sm;
        varchar(v[8], row.note, sizeof row.note);
        row.ref = scaled(v[9]);
        // Starts again at the front after 500 rows, so memory use matches a rowset that is filled
        // over and over.
        if (++r == kRowset)
            r = 0;
        ++count;
    }
    // Keeps the compiler from dropping the row copies, whose results nobody reads.
    benchmark::DoNotOptimize(rows.data());
    isc_dsql_free_statement(st, &stmt, DSQL_drop);
    isc_commit_transaction(st, &tr);
    if (count != kRows)
        state.SkipWithError("direct fetch: wrong row count");
}

// Inserts kInserts rows with IDs from base upwards, in a single transaction with one prepared
// statement. The commit is part of the measured pass, as it is in odbcInsert.
void directInsert(Direct& c, int base)
{
    ISC_STATUS_ARRAY st;
    isc_tr_handle tr = c.begin();
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(st, &c.db, &stmt);
    isc_dsql_prepare(st, &tr, &stmt, 0, kInsert, 3, nullptr);
    fbCheck(st, "prepare insert");
    Sqlda in(10);
    // Fills in the parameters' own types; text and typed then replace them with the types of the C
    // variables, and Firebird converts on execution.
    isc_dsql_describe_bind(st, &stmt, 1, in.get());
    // Values as the data layer sends them: IDs as text, the rest typed.
    char id[24], ref[24], name[44], code[12], note[104];
    int n;
    double amount, d;
    short s;
    ISC_TIMESTAMP t;
    // Declares the parameter as plain characters, whatever the column is. The scale and subtype
    // described for a NUMERIC column are cleared because they do not apply to text. The length is
    // left to the loop, since it changes with each row. The low type bit allows a null indicator,
    // which stays 0 for "not null".
    auto text = [&](int i, char* p) {
        XSQLVAR& v = in.get()->sqlvar[i];
        v.sqltype = SQL_TEXT | 1;
        v.sqldata = p;
        v.sqlscale = 0;
        v.sqlsubtype = 0;
        v.sqlind = &in.nulls[static_cast<size_t>(i)];
    };
    auto typed = [&](int i, short type, void* p, short len) {
        XSQLVAR& v = in.get()->sqlvar[i];
        v.sqltype = static_cast<short>(type | 1);
        v.sqldata = static_cast<char*>(p);
        v.sqllen = len;
        // The described scale of AMOUNT is -2, but the double bound to it already holds the real
        // value.
        v.sqlscale = 0;
        v.sqlind = &in.nulls[static_cast<size_t>(i)];
    };
    text(0, id);
    text(1, name);
    typed(2, SQL_LONG, &n, 4);
    typed(3, zq::odbc::fbtype::kTimestamp, &t, 8);
    typed(4, zq::odbc::fbtype::kDouble, &amount, 8);
    text(5, code);
    typed(6, zq::odbc::fbtype::kDouble, &d, 8);
    typed(7, SQL_SHORT, &s, 2);
    text(8, note);
    text(9, ref);
    XSQLVAR* v = in.get()->sqlvar;
    for (int i = 0; i < kInserts; ++i) {
        const int k = base + i;
        // snprintf returns the length without the terminator, which is what SQL_TEXT needs:
        // 10000005 gives 8.
        v[0].sqllen = static_cast<short>(std::snprintf(id, sizeof id, "%d", k));
        v[1].sqllen = static_cast<short>(std::snprintf(name, sizeof name, "inserted row %d", k));
        n = k;
        t.timestamp_date = 60000 + i % 1000;
        // Units are ten-thousandths of a second, so row i lies i seconds after midnight: i = 90
        // gives 900000, or 00:01:30.
        t.timestamp_time = static_cast<ISC_TIME>(i) * 10000;
        amount = k / 4.0;
        v[5].sqllen = static_cast<short>(std::snprintf(code, sizeof code, "K%d", k % 97));
        d = k * 0.25;
        s = static_cast<short>(k % 1000);
        v[8].sqllen = static_cast<short>(std::snprintf(note, sizeof note, "note for inserted row %d", k));
        v[9].sqllen = static_cast<short>(std::snprintf(ref, sizeof ref, "%d", k * 3));
        isc_dsql_execute(st, &tr, &stmt, 1, in.get());
        fbCheck(st, "insert");
    }
    isc_dsql_free_statement(st, &stmt, DSQL_drop);
    isc_commit_transaction(st, &tr);
    fbCheck(st, "commit");
}

// -------------------------------------------------------------- ODBC side

struct Odbc {
    SQLHENV env = SQL_NULL_HANDLE;
    SQLHDBC dbc = SQL_NULL_HANDLE;
    explicit Odbc(const std::string& cs)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        // The ODBC version has to be set before a connection handle can be allocated from the
        // environment.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        // NOPROMPT forbids a dialog, so the string must hold all that is needed to connect.
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)cs.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                            SQL_DRIVER_NOPROMPT)))
            throw std::runtime_error("ODBC connect failed");
    }
    ~Odbc()
    {
        // ODBC requires this order: disconnect, then free the connection, then the environment it
        // belongs to.
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

void odbcFetch(Odbc& c, benchmark::State& state)
{
    SQLHSTMT h;
    SQLAllocHandle(SQL_HANDLE_STMT, c.dbc, &h);
    SQLULEN fetched = 0;
    // Integer attributes travel in the pointer argument itself, so the cast passes the number 500
    // and not an address.
    SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRowset), 0);
    SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    std::vector<SQLUSMALLINT> status(kRowset);
    SQLSetStmtAttr(h, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0);
    SQLExecDirect(h, (SQLCHAR*)kSelect, SQL_NTS);
    std::vector<double> id(kRowset), amount(kRowset), d(kRowset), ref(kRowset);
    std::vector<SQLINTEGER> n(kRowset), s(kRowset);
    std::vector<SQL_TIMESTAMP_STRUCT> t(kRowset);
    // Columns are bound as separate arrays, and the buffer length given to SQLBindCol is the step
    // between rows: the name of row r starts at r * 44.
    std::vector<char> name(kRowset * 44), code(kRowset * 14), note(kRowset * 104);
    std::vector<std::vector<SQLLEN>> len(10, std::vector<SQLLEN>(kRowset));
    SQLBindCol(h, 1, SQL_C_DOUBLE, id.data(), 0, len[0].data());
    SQLBindCol(h, 2, SQL_C_CHAR, name.data(), 44, len[1].data());
    SQLBindCol(h, 3, SQL_C_LONG, n.data(), 0, len[2].data());
    SQLBindCol(h, 4, SQL_C_TYPE_TIMESTAMP, t.data(), 0, len[3].data());
    SQLBindCol(h, 5, SQL_C_DOUBLE, amount.data(), 0, len[4].data());
    SQLBindCol(h, 6, SQL_C_CHAR, code.data(), 14, len[5].data());
    SQLBindCol(h, 7, SQL_C_DOUBLE, d.data(), 0, len[6].data());
    SQLBindCol(h, 8, SQL_C_LONG, s.data(), 0, len[7].data());
    SQLBindCol(h, 9, SQL_C_CHAR, note.data(), 104, len[8].data());
    SQLBindCol(h, 10, SQL_C_DOUBLE, ref.data(), 0, len[9].data());
    size_t count = 0;
    // Each call fills up to 500 rows and puts their number in fetched, so 100,000 rows take 200
    // calls and one more that reports no data. An error ends the loop too and shows up as a wrong
    // count.
    while (SQL_SUCCEEDED(SQLFetchScroll(h, SQL_FETCH_NEXT, 0)))
        count += fetched;
    benchmark::DoNotOptimize(id.data());
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    if (count != kRows)
        state.SkipWithError("ODBC fetch: wrong row count");
}

void odbcInsert(Odbc& c, int base)
{
    // Without this each SQLExecute would commit on its own, while directInsert commits once for
    // the whole pass.
    SQLSetConnectAttr(c.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    SQLHSTMT h;
    SQLAllocHandle(SQL_HANDLE_STMT, c.dbc, &h);
    SQLPrepare(h, (SQLCHAR*)kInsert, SQL_NTS);
    char id[24], ref[24], name[44], code[12], note[104];
    SQLINTEGER n;
    double amount, d;
    SQLSMALLINT s;
    SQL_TIMESTAMP_STRUCT t{};
    // Length indicators shared by the parameters: SQL_NTS makes the driver find the end of each
    // string, and zero marks a fixed-size value as not null.
    SQLLEN nts = SQL_NTS, zero = 0;
    // Binding stores addresses only. SQLExecute reads the variables anew each time, so the loop
    // just overwrites them, and they must stay alive until the last execution.
    SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0, id, 0, &nts);
    SQLBindParameter(h, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, name, 0, &nts);
    SQLBindParameter(h, 3, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &n, 0, &zero);
    SQLBindParameter(h, 4, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 24, 4, &t, 0, &zero);
    SQLBindParameter(h, 5, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &amount, 0, &zero);
    SQLBindParameter(h, 6, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, code, 0, &nts);
    SQLBindParameter(h, 7, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &d, 0, &zero);
    SQLBindParameter(h, 8, SQL_PARAM_INPUT, SQL_C_SHORT, SQL_SMALLINT, 0, 0, &s, 0, &zero);
    SQLBindParameter(h, 9, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 100, 0, note, 0, &nts);
    SQLBindParameter(h, 10, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0, ref, 0, &nts);
    for (int i = 0; i < kInserts; ++i) {
        const int k = base + i;
        std::snprintf(id, sizeof id, "%d", k);
        std::snprintf(name, sizeof name, "inserted row %d", k);
        n = k;
        t.year = 2024;
        t.month = 1;
        // The day stays within 1 to 28 and the clock follows i: i = 3661 gives day 22 at 01:01:01.
        t.day = static_cast<SQLUSMALLINT>(1 + i % 28);
        t.hour = static_cast<SQLUSMALLINT>(i / 3600 % 24);
        t.minute = static_cast<SQLUSMALLINT>(i / 60 % 60);
        t.second = static_cast<SQLUSMALLINT>(i % 60);
        amount = k / 4.0;
        std::snprintf(code, sizeof code, "K%d", k % 97);
        d = k * 0.25;
        s = static_cast<SQLSMALLINT>(k % 1000);
        std::snprintf(note, sizeof note, "note for inserted row %d", k);
        std::snprintf(ref, sizeof ref, "%d", k * 3);
        if (!SQL_SUCCEEDED(SQLExecute(h)))
            throw std::runtime_error("ODBC insert failed");
    }
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    // Ends the transaction that auto-commit off has kept open since the first insert.
    SQLEndTran(SQL_HANDLE_DBC, c.dbc, SQL_COMMIT);
}

// ------------------------------------------------------------- benchmarks

bool ready(ScratchDatabase::Kind kind, benchmark::State& state)
{
    // Has to run before database(), which would otherwise try to create a database on a server
    // that is not there. The embedded kind needs no probe.
    if (kind == ScratchDatabase::Kind::Server && !zq::test::serverAvailable()) {
        state.SkipWithError("no Firebird server");
        return false;
    }
    return true;
}

// First ID of the next insert pass. It moves on by kInserts after each pass on either path, so
// passes do not repeat IDs even though earlier rows stay in BENCH_IN.
int g_nextBase = 10000000;

void BM_Fetch(benchmark::State& state, ScratchDatabase::Kind kind, bool viaOdbc)
{
    if (!ready(kind, state))
        return;
    Database& d = database(kind);
    if (viaOdbc) {
        // Connecting happens before the loop and is therefore not timed; all iterations share this
        // connection.
        Odbc c(d.connect);
        for (auto _ : state)
            odbcFetch(c, state);
    } else {
        Direct c(d.db->target());
        for (auto _ : state)
            directFetch(c, state);
    }
    // Lets the library report rows per second next to the time.
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Insert(benchmark::State& state, ScratchDatabase::Kind kind, bool viaOdbc)
{
    if (!ready(kind, state))
        return;
    Database& d = database(kind);
    if (viaOdbc) {
        Odbc c(d.connect);
        for (auto _ : state) {
            // The base is advanced only after the pass has returned, so the rows of one pass are
            // numbered without a gap to the next.
            odbcInsert(c, g_nextBase);
            g_nextBase += kInserts;
        }
    } else {
        Direct c(d.db->target());
        for (auto _ : state) {
            directInsert(c, g_nextBase);
            g_nextBase += kInserts;
        }
    }
    state.SetItemsProcessed(state.iterations() * kInserts);
}

// Remembers each benchmark's time per iteration for the ratio lines.
class RatioReporter : public zq::test::ErrorCountingReporter {
public:
    RatioReporter() : ErrorCountingReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Failed runs and aggregates such as means are left out. The library appends the fixed
        // iteration count to the name, so "Fetch100k/Server/Odbc/iterations:5" is stored as
        // "Fetch100k/Server/Odbc", the key main looks for. A name without that suffix is kept
        // whole. The time is in the benchmark's own unit, milliseconds here.
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                times[r.benchmark_name().substr(0, r.benchmark_name().find("/iterations:"))] = r.GetAdjustedRealTime();
        ErrorCountingReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    using K = ScratchDatabase::Kind;
    const char* kinds[] = {"Embedded", "Server"};
    for (K kind : {K::Embedded, K::Server}) {
        // The comparison serves as an index, 0 for Embedded and 1 for Server, so kinds must keep
        // this order.
        const std::string k = kinds[kind == K::Server];
        for (bool odbc : {false, true}) {
            const std::string via = odbc ? "Odbc" : "Direct";
            // "100k" and "10k" are fixed parts of the names, whatever kRows and kInserts are. The
            // ratio loop below spells the same names, so both places must change together.
            benchmark::RegisterBenchmark(("Fetch100k/" + k + "/" + via).c_str(), BM_Fetch, kind, odbc)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(zq::test::BenchRuns(5));
            benchmark::RegisterBenchmark(("Insert10k/" + k + "/" + via).c_str(), BM_Insert, kind, odbc)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(zq::test::BenchRuns(3));
        }
    }
    RatioReporter reporter;
    const int result = zq::test::RunBenchmarks(argc, argv, reporter);
    std::printf("\nDriver cost (ODBC time / direct libfbclient time, target <= 1.30):\n");
    for (const char* work : {"Fetch100k", "Insert10k"})
        for (const char* k : kinds) {
            const std::string base = std::string(work) + "/" + k + "/";
            const auto direct = reporter.times.find(base + "Direct");
            const auto odbc = reporter.times.find(base + "Odbc");
            // A pair is left out when one side was skipped, failed or was not selected; the last
            // test avoids dividing by zero.
            if (direct == reporter.times.end() || odbc == reporter.times.end() || direct->second <= 0)
                continue;
            // Example: 120 ms through ODBC against 100 ms direct gives 1.20 and prints "ok".
            const double ratio = odbc->second / direct->second;
            std::printf("  %-20s %8.1f ms vs %8.1f ms  ratio %.2f  %s\n", (std::string(work) + "/" + k).c_str(),
                        odbc->second, direct->second, ratio, ratio <= 1.3 ? "ok" : "ABOVE TARGET");
        }
    // A ratio above the target is only printed; the exit code is the one from RunBenchmarks.
    return result;
}
