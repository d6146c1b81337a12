// Cost per call of the server functions as the server calls them: IFNULL runs
// once per row of the account lists, with its log off (the default) and on.
#include "server/ServerSettings.h"
#include "server/zqDbFiles.h"
#include "server/zqDbFuncs.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A settings file in a temporary folder, named through ZQ_SERVER_CONF.
class BenchSettings {
public:
    explicit BenchSettings(const std::string& text)
    {
        std::string templ = (fs::temp_directory_path() / "zqsrvbench-XXXXXX").string();
        if (!mkdtemp(templ.data()))
            std::abort();
        m_dir = templ;
        std::ofstream(m_dir / "server.conf") << "files_base = " << m_dir.string() << "\nlog_file = "
                                             << (m_dir / "server.log").string() << "\n" << text;
        ::setenv("ZQ_SERVER_CONF", (m_dir / "server.conf").c_str(), 1);
        zq::server::forgetSettings();
    }
    ~BenchSettings()
    {
        ::unsetenv("ZQ_SERVER_CONF");
        zq::server::forgetSettings();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

private:
    fs::path m_dir;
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

BENCHMARK_MAIN();
