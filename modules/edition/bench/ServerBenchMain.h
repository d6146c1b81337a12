// The main of the edition's benchmarks on the server: the application object
// the facade needs, no measurement without a server, and an error printed
// (and the program failing) instead of an exception ending it. Header-only.
#pragma once

#include "core/CException.h"

#include "tests/support/ScratchDatabase.h"

#include <QApplication>

#include <cstdio>

namespace zq::editiontest {

template <class Run>
int ServerBenchMain(int argc, char** argv, const Run& run)
{
    QApplication app(argc, argv);
    if (!zq::test::serverAvailable()) {
        std::printf("no Firebird server: nothing measured\n");
        return 1;
    }
    try {
        return run();
    } catch (const CException& e) {
        std::printf("error: %s\n", e.GetMessage().toUtf8().constData());
        return 1;
    }
}

} // namespace zq::editiontest
