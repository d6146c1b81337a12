// Cost per call of the server functions as the server calls them: IFNULL runs
// once per row of the account lists, with its log off (the default) and on.
#include "server/tests/ServerTestSupport.h"
#include "server/zqDbFiles.h"
#include "server/zqDbFuncs.h"
#include "tests/support/BenchmarkMain.h"

#include <cstdlib>
#include <string>

namespace {

// The tests' settings file, with its folder as the files base and the log there.
class BenchSettings : public zq::server::test::TempSettings {
public:
    explicit BenchSettings(const std::string& text)
    {
        write("files_base = " + dir().string() + "\nlog_file = " + (dir() / "server.log").string() + "\n" + text);
    }
};

void ifnullRows(benchmark::State& state, const char* settings)
{
    BenchSettings s(settings);
    static int handle;
    blobcallback blob{};
    blob.blob_handle = &handle;
    blob.blob_total_length = 4096;
    const int a = 0, b = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(IFNULL(&blob, &a, &b));
    state.SetItemsProcessed(state.iterations());
}

void BM_IfnullLogOff(benchmark::State& state) { ifnullRows(state, "log_ifnull = off\n"); }
void BM_IfnullLogOn(benchmark::State& state) { ifnullRows(state, "log_ifnull = on\n"); }

void BM_Numberformat(benchmark::State& state)
{
    for (auto _ : state)
        std::free(Numberformat("#,##0.00;(#,##0.00)", " -1234567.891 "));
}

void BM_Datetimeformat(benchmark::State& state)
{
    const ISC_TIMESTAMP ts{59000, 500000000u};
    for (auto _ : state)
        std::free(Datetimeformat("dddd, d mmmm yyyy hh:nn:ss", &ts));
}

void BM_Strformat(benchmark::State& state)
{
    for (auto _ : state)
        std::free(Strformat("Dear %n, your total is %t on %d", "Smith;10.50;2026-03-05", ";"));
}

void BM_FileWriteln(benchmark::State& state)
{
    BenchSettings s("");
    for (auto _ : state)
        benchmark::DoNotOptimize(File_writeln("bench.txt", "one line of text"));
}

} // namespace

BENCHMARK(BM_IfnullLogOff);
BENCHMARK(BM_IfnullLogOn);
BENCHMARK(BM_IfnullLogOff)->Threads(4);
BENCHMARK(BM_Numberformat);
BENCHMARK(BM_Datetimeformat);
BENCHMARK(BM_Strformat);
BENCHMARK(BM_FileWriteln);

int main(int argc, char** argv) { return zq::test::RunBenchmarks(argc, argv); }
