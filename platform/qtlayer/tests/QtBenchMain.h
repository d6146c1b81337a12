// The main function of a benchmark program that needs widgets: an
// application (offscreen unless the environment names a platform), then the
// registered benchmarks.
#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

namespace zq::test {

inline int runWidgetBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace zq::test
