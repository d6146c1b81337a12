// Timed program, in parts named on the command line (idle, latency,
// journal; all without one):
// (1) idle: what an idle refresh pass costs with every table of ATABLE
//     registered (statements and time per pass), against reading one
//     counter per table;
// (2) latency: how long each of 40 account renames committed by client A
//     takes to show in client B's list, with the product's 3,000 ms tick,
//     while 20 more clients stay connected and idle. What counts is what the
//     list shows: at each notice it reads the account from B's table object
//     (its cache first, as the accounts list does), half of the accounts
//     held there before the change and half not; a rename that never shows
//     counts as lost, however many notices came;
// (3) journal: what an idle pass costs after 100,000 changes from 50
//     connections, before and after the journal's upkeep. Its reference is
//     a client of a fresh database of the same schema: the passes of the
//     two are taken in turns (ABAB...), and the median of the pairs' ratios
//     is reported, so that a machine's noise hits both alike.
// Needs the local Firebird server.
#include "../tests/AccountNames.h"
#include "../tests/TestHost.h"
#include "facade/SystemStartCache.h"

#include "catalogue/RowReader.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"

#include "tests/support/BenchSmoke.h"
#include "tests/support/ScratchDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <string>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A module table as the refresh sees it: ID and the two times.
struct s_ModuleRow {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
};

class ModuleTable : public CDAODynamicTable<s_ModuleRow>
{
public:
    ModuleTable(QString name, std::int64_t id) : m_name(std::move(name)), m_id(id) {}
    QString GetColumns() const override { return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\""); }
    QString GetTableName() const override { return m_name; }
    std::int64_t GetTableID() const override { return m_id; }
    CSegmentedText GetDisplayValue(CExtDatabase&, std::int64_t, std::int64_t, int) override { return {}; }
    void DB2Row(s_ModuleRow& row, CRecordsetU& rs, int& column) override
    {
        row.ID = zq::catalogue::ReadNumber(rs, column);
        row.CREATE_TIME = zq::catalogue::ReadTime(rs, column);
        row.UPDATE_TIME = zq::catalogue::ReadTime(rs, column);
    }

private:
    QString m_name;
    std::int64_t m_id;
};

QString ConnectString(const zq::test::ScratchDatabase& scratch)
{
    const zq::fb::Target t = scratch.target();
    return QString::fromStdString(zq::test::odbcConnectString(scratch));
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void IdleTick(const zq::test::ScratchDatabase& scratch)
{
    std::printf("Idle refresh pass (nothing changed), local server:\n");
    std::printf("%8s %16s %14s %22s %10s\n", "tables", "queries/pass", "ms/pass", "per-table counters ms", "ratio");
    // The module tables of ATABLE, as the edition module would hand them over.
    const std::pair<const char*, int> modules[] = {{"TASK", 35}, {"OPPORTUNITY", 37}, {"OPPORTUNITY_PRODUCT", 41},
                                                   {"PRODUCT_CLS", 45}, {"GEOGRAPHIC_CLASSIFICATION", 81},
                                                   {"JFILE3", 101}, {"NOTE", 103}, {"ACCOUNT", 104},
                                                   {"TASK_RECURRENCE", 117}};
    for (const int wanted : {10, 20, 39}) {
        CDynDatabase f(CExtDatabase::Firebird);
        int registered = 0;
        for (const auto& e : zq::facade::SystemStartCache(f)) {
            if (registered == wanted)
                break;
            f.m_updater.Add(f.m_database, e.table, e.cacheType == 5 ? 5 : e.cacheType, e.hashSize, e.rowsetSize, false);
            ++registered;
        }
        for (CDataAccessObjectBase* t : {static_cast<CDataAccessObjectBase*>(&f.m_tabTranslationContext),
                                         static_cast<CDataAccessObjectBase*>(&f.m_tabTranslation),
                                         static_cast<CDataAccessObjectBase*>(&f.m_tabRIDTranslation),
                                         static_cast<CDataAccessObjectBase*>(&f.m_tabTranslationLocal),
                                         static_cast<CDataAccessObjectBase*>(&f.m_tabExportColumn),
                                         static_cast<CDataAccessObjectBase*>(&f.m_tabTransferImport)}) {
            if (registered == wanted)
                break;
            f.m_updater.Add(f.m_database, t, 3, 0, 0, false);
            ++registered;
        }
        for (const auto& [name, id] : modules) {
            if (registered == wanted)
                break;
            f.m_updater.Add(f.m_database, std::make_unique<ModuleTable>(name, id), 3, 0, 0);
            ++registered;
        }
        f.Connect(ConnectString(scratch));
        f.m_updater.Init(f.m_database);
        f.m_updater.RefreshBlocking(f.m_database);

        const int passes = zq::test::BenchSize(50, 3);
        const auto q0 = f.m_updater.QueryCount();
        const auto t0 = Clock::now();
        for (int i = 0; i < passes; ++i)
            f.m_updater.RefreshBlocking(f.m_database);
        const double perPass = Ms(Clock::now() - t0) / passes;
        const double queries = double(f.m_updater.QueryCount() - q0) / passes;

        // The same question asked one table at a time, as a counter per table.
        const auto t1 = Clock::now();
        for (int i = 0; i < passes; ++i) {
            for (const auto& e : f.m_updater.entries)
                f.m_database.SQL(QStringLiteral("SELECT CHANGE_ID FROM JTABLE WHERE ATABLE_ID = ?"), true,
                                 {zq::db::QueryParam::Int64(e.tableID)});
            f.m_database.SQL(QStringLiteral("SELECT COUNT(*) FROM JDELETE WHERE ID > ?"), true,
                             {zq::db::QueryParam::Int64(f.m_updater.deletePosition)});
        }
        const double perTable = Ms(Clock::now() - t1) / passes;
        std::printf("%8d %16.1f %14.2f %22.2f %9.1fx\n", registered, queries, perPass, perTable, perTable / perPass);
        f.Disconnect();
    }
}

// 40 account renames committed by client A at random moments, each timed
// until client B's list shows the new name, while 20 more clients stay
// connected and idle (each with its watchdog ticking over its own
// connection). False when a client could not connect or a rename was not
// shown.
bool Latency(const zq::test::ScratchDatabase& scratch)
{
    const int IdleClients = zq::test::BenchSize(20, 2);
    const int Changes = zq::test::BenchSize(40, 2);
    constexpr int GiveUpMs = 10000;
    zq::facadetest::TestHost a(ConnectString(scratch), CDBThread::DefaultTickMs);
    zq::facadetest::TestHost b(ConnectString(scratch), CDBThread::DefaultTickMs);
    // B's accounts come after its start cache, REGISTRATION among it, as the
    // program registers them.
    auto accountsOfB = std::make_unique<zq::facadetest::AccountNames>();
    zq::facadetest::AccountNames& accounts = *accountsOfB;
    b.moduleTables.push_back(std::move(accountsOfB));
    b.moduleCacheTypes.push_back(3);
    if (!a.Connect()) {
        std::printf("latency: connecting failed\n");
        return false;
    }
    // The accounts A renames: registration and row, written before B starts.
    CExtDatabase& db = a.Facade().m_database;
    std::vector<std::pair<std::int64_t, std::int64_t>> renamed; // rID, ACCOUNT ID
    for (int i = 0; i < Changes; ++i) {
        const std::int64_t rID = db.GenerateID("REGISTRATION");
        const std::int64_t id = db.GenerateID("ACCOUNT");
        db.ExecuteSQL(QStringLiteral("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") "
                                     "VALUES (%1, '%2', 'ACCOUNT', 1, 2, 104, 1, 0)").arg(rID).arg(1000000000LL + rID));
        db.ExecuteSQL(QStringLiteral("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (%1, %2, 'Account %3')").arg(id).arg(rID).arg(i));
        renamed.emplace_back(rID, id);
    }
    if (!b.Connect()) {
        std::printf("latency: connecting failed\n");
        return false;
    }
    std::vector<std::unique_ptr<zq::facadetest::TestHost>> idle;
    for (int i = 0; i < IdleClients; ++i) {
        idle.push_back(std::make_unique<zq::facadetest::TestHost>(ConnectString(scratch), CDBThread::DefaultTickMs));
        if (!idle.back()->Connect()) {
            std::printf("latency: an idle client could not connect\n");
            return false;
        }
    }
    // Every other account is held by B's table before its rename (a list or
    // window showed it); the others are read at their first notice.
    for (int i = 1; i < Changes; i += 2) {
        zq::facadetest::s_AccountName row;
        accounts.GetElement(b.Facade().m_database, renamed[i].second, row);
    }
    // B's list: at each notice of the account it reads the row and shows it.
    std::pair<std::int64_t, std::int64_t> watched;
    QString expected;
    bool shown = false;
    QObject::connect(&b.Notifier(), &zq::facade::RecordChangeNotifier::recordChanged, [&](qint64 rID) {
        if (rID != watched.first)
            return;
        zq::facadetest::s_AccountName row;
        accounts.GetElement(b.Facade().m_database, watched.second, row);
        shown = row.NAME == expected;
    });
    std::vector<double> heldSamples, readSamples;
    int lost = 0;
    std::mt19937 random(7);
    for (int i = 0; i < Changes; ++i) {
        // Commit at a random moment of B's tick.
        zq::facadetest::ProcessEventsUntil([] { return false; },
                                           std::uniform_int_distribution<int>(0, CDBThread::DefaultTickMs)(random));
        watched = renamed[i];
        expected = QStringLiteral("Renamed %1").arg(i);
        shown = false;
        db.ExecuteSQL(QStringLiteral("UPDATE ACCOUNT SET NAME = '%1' WHERE ID = %2").arg(expected).arg(renamed[i].second));
        const auto committed = Clock::now();
        if (zq::facadetest::ProcessEventsUntil([&] { return shown; }, GiveUpMs))
            (i % 2 ? heldSamples : readSamples).push_back(Ms(Clock::now() - committed));
        else
            ++lost;
    }
    const auto report = [](const char* what, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        if (v.empty()) {
            std::printf("  %-34s none shown\n", what);
            return;
        }
        std::printf("  %-34s %2zu shown: min %.0f ms, median %.0f ms, max %.0f ms\n", what, v.size(), v.front(),
                    v[v.size() / 2], v.back());
    };
    std::printf("\nRename-to-list latency, client A to client B's list, %d idle clients more (tick %d ms, %d renames):\n",
                IdleClients, CDBThread::DefaultTickMs, Changes);
    report("accounts B's table held:", heldSamples);
    report("accounts B's table had not read:", readSamples);
    std::printf("  shown %zu of %d, lost %d (not shown within %d ms); B had %d notices handed out\n",
                heldSamples.size() + readSamples.size(), Changes, lost, GiveUpMs, b.TotalNotices());
    std::printf("  B's watchdog: %d ticks, %d passes, %d skipped, %d errors\n", b.Watchdog()->TickCount(),
                b.Watchdog()->RefreshCount(), b.Watchdog()->SkippedCount(), b.Watchdog()->ErrorCount());
    return lost == 0;
}

// One idle pass of a client with the program's start cache: milliseconds
// and statements.
double IdlePass(CDynDatabase& f, double& queries)
{
    const auto q0 = f.m_updater.QueryCount();
    const auto t0 = Clock::now();
    f.m_updater.RefreshBlocking(f.m_database);
    queries += double(f.m_updater.QueryCount() - q0);
    return Ms(Clock::now() - t0);
}

// Passes of two clients taken in turns (ABAB...): the median of each, the
// median of the pairs' ratios (b / a), statements per pass.
struct PairedPasses {
    double medianA = 0;
    double medianB = 0;
    double medianRatio = 0;
    double queriesA = 0;
    double queriesB = 0;
};

PairedPasses Interleaved(CDynDatabase& a, CDynDatabase& b, int passes)
{
    std::vector<double> ta, tb, ratios;
    PairedPasses p;
    for (int i = 0; i < passes; ++i) {
        ta.push_back(IdlePass(a, p.queriesA));
        tb.push_back(IdlePass(b, p.queriesB));
        ratios.push_back(tb.back() / ta.back());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    p.medianA = median(ta);
    p.medianB = median(tb);
    p.medianRatio = median(ratios);
    p.queriesA /= passes;
    p.queriesB /= passes;
    return p;
}

std::string JournalRows(zq::fb::FbSession& s)
{
    return s.queryValue("SELECT (SELECT COUNT(*) FROM JCOUNT) || ' counter rows, ' || (SELECT COUNT(*) FROM JDELETE) || "
                        "' deletion rows' FROM RDB$DATABASE");
}

// A client of a database with the program's start cache, connected and
// caught up.
std::unique_ptr<CDynDatabase> StartClient(const zq::test::ScratchDatabase& scratch)
{
    auto f = std::make_unique<CDynDatabase>(CExtDatabase::Firebird);
    zq::facade::RegisterSystemStartCache(*f);
    f->Connect(ConnectString(scratch));
    f->m_updater.Init(f->m_database);
    f->m_updater.RefreshBlocking(f->m_database);
    return f;
}

// Idle passes over a database after 100,000 changes from 50 connections,
// before and after the journal's upkeep, each series taken in turns with
// the passes of a client of a fresh database (the reference). False when a
// writer failed.
bool JournalGrowth()
{
    const int connections = zq::test::BenchSize(50, 4);
    const int changesEach = zq::test::BenchSize(2000, 20); // 100,000 in all, each committed on its own
    const int passes = zq::test::BenchSize(200, 3);
    zq::test::ScratchDatabase freshScratch(zq::test::ScratchDatabase::Kind::Server);
    zq::test::ScratchDatabase scratch(zq::test::ScratchDatabase::Kind::Server);
    auto freshProbe = freshScratch.attach();
    auto probe = scratch.attach();
    std::unique_ptr<CDynDatabase> fresh = StartClient(freshScratch);
    std::unique_ptr<CDynDatabase> grownClient = StartClient(scratch);
    CDynDatabase& f = *grownClient;

    // 50 connections insert, change and delete rows of three tables.
    const auto w0 = Clock::now();
    std::vector<std::thread> writers;
    std::atomic<int> failures {0};
    for (int c = 0; c < connections; ++c) {
        writers.emplace_back([&scratch, &failures, c, changesEach] {
            try {
                auto s = scratch.attach();
                const std::string list = std::to_string(50000 + c);
                for (int i = 0; i < changesEach; ++i) {
                    const std::string n = std::to_string(i);
                    switch (i % 4) {
                    case 0:
                        s.execute("INSERT INTO LINDEX_ELEM (NAME, \"VALUE\", LINDEX) VALUES ('w', " + n + ", " + list + ")");
                        break;
                    case 1:
                        s.execute("UPDATE LINDEX_ELEM SET NOTE = 'n' WHERE LINDEX = " + list + " AND \"VALUE\" = " +
                                  std::to_string(i - 1));
                        break;
                    case 2:
                        s.execute("INSERT INTO AGROUP (NAME) VALUES ('g" + list + "_" + n + "')");
                        break;
                    default:
                        s.execute("DELETE FROM LINDEX_ELEM WHERE LINDEX = " + list + " AND \"VALUE\" = " +
                                  std::to_string(i - 3));
                        break;
                    }
                }
            } catch (const zq::fb::FbError&) {
                ++failures;
            }
        });
    }
    for (auto& w : writers)
        w.join();
    const double writing = Ms(Clock::now() - w0);
    const auto c0 = Clock::now();
    f.m_updater.RefreshBlocking(f.m_database); // catching up once
    const double catchUp = Ms(Clock::now() - c0);
    const std::string grownRows = JournalRows(probe);
    const PairedPasses grown = Interleaved(*fresh, f, passes);

    // The upkeep the watchdog runs (no delay here: no other client reads).
    f.m_updater.SetJournalFolding(0, 0);
    f.m_updater.SetOldestActiveInterval(0);
    f.m_updater.RefreshBlocking(f.m_database);
    f.m_updater.RefreshBlocking(f.m_database);
    const auto m0 = Clock::now();
    const int folded = f.m_updater.MaintainJournal(f.m_database);
    const double folding = Ms(Clock::now() - m0);
    f.m_updater.SetOldestActiveInterval(10000);
    const std::string foldedRows = JournalRows(probe);
    const PairedPasses after = Interleaved(*fresh, f, passes);

    std::printf("\nIdle pass after %d changes from %d connections (start cache of %zu tables), each series of %d\n"
                "passes taken in turns with a client of a fresh database (ABAB...):\n",
                connections * changesEach, connections, f.m_updater.entries.size(), passes);
    std::printf("  writing took %.0f ms (%d writers failed); the first pass after it took %.0f ms\n", writing,
                failures.load(), catchUp);
    std::printf("  %-28s %10s %14s %10s %14s %12s   %s\n", "", "median ms", "queries/pass", "fresh ms", "queries/pass",
                "median ratio", "journal");
    std::printf("  %-28s %10.2f %14.1f %10.2f %14.1f %11.2fx   %s\n", "after the changes", grown.medianB,
                grown.queriesB, grown.medianA, grown.queriesA, grown.medianRatio, grownRows.c_str());
    std::printf("  %-28s %10.2f %14.1f %10.2f %14.1f %11.2fx   %s\n", "after the journal's upkeep", after.medianB,
                after.queriesB, after.medianA, after.queriesA, after.medianRatio, foldedRows.c_str());
    std::printf("  fresh database's journal: %s\n", JournalRows(freshProbe).c_str());
    std::printf("  upkeep: %d journal rows folded or pruned in %.0f ms\n", folded, folding);
    fresh->Disconnect();
    f.Disconnect();
    return failures.load() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    zq::SetProcessAnswer(IDOK);
    std::string why;
    if (!zq::test::serverAvailable(&why)) {
        std::printf("no Firebird server: %s\n", why.c_str());
        return 1;
    }
    // Parts by name (idle, latency, journal); all without one.
    const auto wanted = [&](const char* part) {
        if (argc < 2)
            return true;
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]) == part)
                return true;
        return false;
    };
    zq::test::ScratchDatabase scratch(zq::test::ScratchDatabase::Kind::Server);
    bool measured = true;
    if (wanted("idle"))
        IdleTick(scratch);
    // A latency that cannot be measured is no figure.
    if (wanted("latency"))
        measured = Latency(scratch) && measured;
    if (wanted("journal"))
        measured = JournalGrowth() && measured;
    return measured ? 0 : 1;
}
