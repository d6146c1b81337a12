// The edition module's costs: its load and phase 1 (130 requests, 51 view
// places, 118 menu rows) behind the feature modules' stand-in, then the
// disconnect; and the classification look-ups from memory against the
// database over 2000 codes.
#include "catalogue/TableIds.h"
#include "moduletables/CDAOTabGeographicClassification.h"
#include "modules/edition/InitStartCache.h"

#include "host/HostContext.h"

#include "core/CAppLog.h"
#include "facade/CDynDatabase.h"

#include "tests/support/BenchmarkMain.h"
#include "tests/support/ScratchDatabase.h"

#include <QApplication>
#include <QTemporaryDir>

using namespace zq::host;

namespace {

// Log sink that ignores its entry, so messages written while modules load are not printed between
// the results.
int DropLog(const s_LogEntry*)
{
    return 1;
}

// Qt allows one QApplication per process, so it is built on the first call and shared. It holds
// argc by reference and uses argv for its whole life, which is why both are static too.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "editionbench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

void BM_LoadEditionPhase1(benchmark::State& state)
{
    App();
    zq::RootLog().SetOutput(nullptr, DropLog, 100000);
    Services();
    QTemporaryDir dir;
    Reg().options.SetDefaultFile(dir.filePath(QStringLiteral("zqDesk.ini")));
    for (auto _ : state) {
        Reg().options.Set(QStringLiteral("guipath"), dir.filePath(QStringLiteral("gui.ini")));
        if (!Reg().modules.Load(QStringLiteral(ZQ_STUB_MODULE)) || !Reg().modules.Load(QStringLiteral(ZQ_ADMIN_MODULE)))
            state.SkipWithError("the modules did not load");
        // Inside the timed loop, so each measured round covers loading and shutdown together.
        ShutdownModules();
    }
}
BENCHMARK(BM_LoadEditionPhase1)->Unit(benchmark::kMicrosecond);

// One facade over a scratch database with 2000 classification codes.
struct Geo {
    Geo()
    {
        App();
        auto s = scratch.attach();
        // Rows 0 to 19 get the two-digit codes 00 to 19, the rest four digits. Row 47 gives 47 mod
        // 20 = 07 and 47 / 20 = 02, so 0702. Each two-digit code thus has 99 longer ones below it.
        s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 2000) DO BEGIN "
                  "INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, CODE) VALUES (800000 + :I, "
                  "LPAD(MOD(:I, 20), 2, '0') || IIF(:I >= 20, LPAD(:I / 20, 2, '0'), '')); I = I + 1; END END");
        const zq::fb::Target t = scratch.target();
        // Creates and registers the classification table, which the Get at the end of this
        // constructor looks up in the table list.
        zq::edition::InitStartCache(facade, 0);
        facade.Connect(QString::fromStdString(zq::test::odbcConnectString(scratch)));
        facade.m_updater.Init(facade.m_database);
        table = facade.m_tableList.Get<CDAOTabGeographicClassification>(daoGEOGRAPHIC_CLASSIFICATION);
    }
    ~Geo() { facade.m_tableList.Reset(true); }
    // Declared before the facade, so it is destroyed after it and the database outlives the
    // connection.
    zq::test::ScratchDatabase scratch;
    CDynDatabase facade {CExtDatabase::Firebird};
    CDAOTabGeographicClassification* table = nullptr;
};

Geo& TheGeo()
{
    static Geo geo;
    return geo;
}

// Argument 1: memory (cache type 1); 0: the database.
Geo& GeoCachedAs(const benchmark::State& state)
{
    Geo& g = TheGeo();
    // All benchmarks share one table, which keeps the cache type of the previous run, so it is set
    // anew before each timed loop.
    g.table->SetCacheType(state.range(0) ? 1 : 0, 200);
    if (state.range(0))
        g.facade.m_updater.Init(g.facade.m_database);
    return g;
}

void BM_GeoLevelOne(benchmark::State& state)
{
    Geo& g = GeoCachedAs(state);
    for (auto _ : state) {
        CExtIDArray ids;
        g.table->GetIDsByLevel(g.facade.m_database, 2, ids);
        benchmark::DoNotOptimize(ids.size());
    }
}
BENCHMARK(BM_GeoLevelOne)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The fixture holds 100 codes that begin with 07: 07 itself and 0701 to 0799.
void BM_GeoPrefix(benchmark::State& state)
{
    Geo& g = GeoCachedAs(state);
    for (auto _ : state) {
        CExtIDArray ids;
        g.table->FindByPrefix(g.facade.m_database, QStringLiteral("07"), ids);
        benchmark::DoNotOptimize(ids.size());
    }
}
BENCHMARK(BM_GeoPrefix)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return zq::test::RunBenchmarks(argc, argv); }
