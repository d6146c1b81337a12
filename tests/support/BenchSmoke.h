// The benchmarks' smoke mode: with ZQ_BENCH_SMOKE=1 every benchmark runs once
// on its smallest size (scripts/bench-smoke.sh, which scripts/test.sh runs
// after the tests), so a benchmark that no longer measures is seen at once.
// A benchmark takes its sizes and repetitions from here. Header-only.
#pragma once

#include <cstdlib>
#include <cstring>

namespace zq::test {

inline bool BenchSmoke()
{
    const char* value = std::getenv("ZQ_BENCH_SMOKE");
    return value && *value && std::strcmp(value, "0") != 0;
}

// A size (records, rows, bytes ...): `full` when measuring, `smoke` in the
// smoke mode.
template <class T>
T BenchSize(T full, T smoke)
{
    return BenchSmoke() ? smoke : full;
}

// Repetitions of a measurement: one in the smoke mode.
inline int BenchRuns(int full) { return BenchSmoke() ? 1 : full; }

} // namespace zq::test
