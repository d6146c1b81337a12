// How much polling the pending-operation dialog costs a caller that tests it
// once per record: IsPressed and SetText on the user-interface thread (which
// also serve the window) and IsPressed from a worker thread.
#include "dialogs/CPendingDlgThr.h"
#include "platform/qtlayer/tests/QtBenchMain.h"

#include <benchmark/benchmark.h>

#include <thread>

static void BM_IsPressedOnUiThread(benchmark::State& state)
{
    CPendingDlgThr pending(3, 2, "working");
    for (auto _ : state)
        benchmark::DoNotOptimize(pending.IsPressed(2));
}
BENCHMARK(BM_IsPressedOnUiThread);

static void BM_SetTextPerRecord(benchmark::State& state)
{
    CPendingDlgThr pending(3, 2, "working");
    int i = 0;
    for (auto _ : state)
        pending.SetText(QStringLiteral("%1 / 10000\r\nrecord").arg(++i), QString(), -1);
}
BENCHMARK(BM_SetTextPerRecord);

static void BM_IsPressedFromWorker(benchmark::State& state)
{
    CPendingDlgThr pending(3, 2, "working");
    for (auto _ : state) {
        int seen = 0;
        std::thread worker([&] {
            for (int i = 0; i < 10000; ++i)
                seen |= pending.IsPressed(2);
        });
        worker.join();
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_IsPressedFromWorker)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return zq::test::runWidgetBenchmarks(argc, argv);
}
