// Loading 12 modules and broadcasting the 130 requests of an edition module
// (25 options, 5 commands, 41 views, 50 functions, 4 pages, 5 translators),
// then the disconnect; plus the hashed registry look-ups by ID and by name.
#include "host/HostContext.h"
#include "host/tests/fixtures/FixtureTables.h"

#include "core/CAppLog.h"
#include "tests/support/BenchmarkMain.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace zq::host;

namespace {

constexpr int ModuleCount = 12;

// Drops each log entry, so that writing the log adds no output cost to the timings.
int DropLog(const s_LogEntry*)
{
    return 1;
}

// Done once per process. The one fixture library is copied under twelve names, libfx0_0of12.so to
// libfx11_11of12.so, because the loader would take the same file loaded twice for one library.
struct Setup {
    Setup()
    {
        zq::RootLog().SetOutput(nullptr, DropLog, 100000);
        Services();
        Reg().options.SetDefaultFile(dir.filePath(QStringLiteral("zqDesk.ini")));
        for (int i = 0; i < ModuleCount; ++i) {
            const QString path = dir.filePath(QStringLiteral("libfx%1_%1of%2.so").arg(i).arg(ModuleCount));
            QFile::copy(QStringLiteral(ZQ_FIXTURE_MODULE), path);
            modules.push_back(path);
        }
    }
    QTemporaryDir dir;
    std::vector<QString> modules;
};

Setup& TheSetup()
{
    // Built at the first call. main makes that call before the benchmarks run, which keeps the
    // copying out of the measured time.
    static Setup setup;
    return setup;
}

void LoadAndBroadcast()
{
    for (const auto& path : TheSetup().modules)
        Reg().modules.Load(path);
    for (const auto& m : zq::fixture::Requests())
        Services()->Broadcast(&m);
}

void BM_Load12ModulesAndBroadcast130(benchmark::State& state)
{
    const auto requests = zq::fixture::Requests();
    for (auto _ : state) {
        LoadAndBroadcast();
        // The check and the unloading are not timed. ShutdownModules has to run in each round,
        // since the next one loads the same paths again and expects exactly ModuleCount modules.
        state.PauseTiming();
        if (Reg().views.GetSize() != zq::fixture::ViewCount || Reg().modules.GetSize() != ModuleCount)
            state.SkipWithError("registration incomplete");
        ShutdownModules();
        state.ResumeTiming();
    }
    state.counters["requests"] = static_cast<double>(requests.size());
}
BENCHMARK(BM_Load12ModulesAndBroadcast130)->Unit(benchmark::kMillisecond);

// Here the connect phase and the shutdown are part of the measured time, unlike in the benchmark
// above.
void BM_ConnectCycle(benchmark::State& state)
{
    for (auto _ : state) {
        LoadAndBroadcast();
        Reg().modules.SignalAll(DYNPHASE_CONNECT, true);
        ShutdownModules();
    }
}
BENCHMARK(BM_ConnectCycle)->Unit(benchmark::kMillisecond);

void BM_Lookups(benchmark::State& state)
{
    LoadAndBroadcast();
    int i = 0;
    for (auto _ : state) {
        // The IDs cycle through the view range: i = 0 gives FirstView, and i = ViewCount wraps
        // back to it.
        const int id = zq::fixture::FirstView + (i % zq::fixture::ViewCount);
        benchmark::DoNotOptimize(Reg().functions.Find(id));
        benchmark::DoNotOptimize(Reg().views.Find(id));
        benchmark::DoNotOptimize(Reg().options.Find(QStringLiteral("FXOPT07")));
        benchmark::DoNotOptimize(Reg().commands.Find(QStringLiteral("dlist")));
        benchmark::DoNotOptimize(Reg().translators.Find(QStringLiteral("fxtrans3")));
        ++i;
    }
    ShutdownModules();
}
BENCHMARK(BM_Lookups);

} // namespace

int main(int argc, char** argv)
{
    // Qt sees only the program name, which leaves the benchmark options to RunBenchmarks.
    // QApplication keeps a reference to this count, so the variable must outlive it.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    TheSetup();
    const int result = zq::test::RunBenchmarks(argc, argv);
    ShutdownModules();
    return result;
}
