// The main function of a benchmark program that needs widgets: an
// application (offscreen unless the environment names a platform), then the
// registered benchmarks (RunBenchmarks: the smoke mode, non-zero when one
// did not measure).
#pragma once

#include "tests/support/BenchmarkMain.h"

#include <QApplication>

namespace zq::test {

inline int runWidgetBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}

} // namespace zq::test
