// Splitting a large schema script: the creation step runs this on every new database.
#include "platform/fbcreate/FbScript.h"
#include "tests/support/BenchmarkMain.h"

static void BM_SplitScript(benchmark::State& state)
{
    std::string script = "SET TERM ^ ;\n";
    for (int i = 0; i < state.range(0); ++i)
        script += "CREATE TRIGGER T" + std::to_string(i) + " FOR X BEFORE INSERT AS BEGIN NEW.A = 'x;y'; END^\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(zq::fb::splitScript(script));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script.size()));
}
BENCHMARK(BM_SplitScript)->Arg(100)->Arg(zq::test::BenchSize(1000, 100));

int main(int argc, char** argv) { return zq::test::RunBenchmarks(argc, argv); }
