// The main of the Google Benchmark programs. In the smoke mode (BenchSmoke.h)
// every benchmark runs a single iteration (give ->Iterations(BenchRuns(n))
// where a benchmark fixes its count, and the smallest size by BenchSize). A
// benchmark that reports an error (SkipWithError), or none run at all,
// makes the program exit non-zero: it did not measure. Header-only.
#pragma once

#include "tests/support/BenchSmoke.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace zq::test {

class ErrorCountingReporter : public benchmark::ConsoleReporter
{
public:
    explicit ErrorCountingReporter(OutputOptions options = OO_Defaults) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.error_occurred)
                ++errors;
        ConsoleReporter::ReportRuns(runs);
    }
    int errors = 0;
};

// Runs the registered benchmarks, reported by `reporter`.
inline int RunBenchmarks(int argc, char** argv, ErrorCountingReporter& reporter)
{
    std::vector<char*> args(argv, argv + argc);
    // The first batch of one iteration already outlasts it.
    static char oneIteration[] = "--benchmark_min_time=0.000001";
    if (BenchSmoke())
        args.push_back(oneIteration);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return ran > 0 && reporter.errors == 0 ? 0 : 1;
}

inline int RunBenchmarks(int argc, char** argv)
{
    ErrorCountingReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}

} // namespace zq::test
