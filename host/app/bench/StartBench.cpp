// Start to connected: the whole program (zqDesk offscreen) from its start
// through the login, autoexec.cmd (module loading), the connection, the
// cache refresh, phase 3, the watchdog, dbconnect.cmd and the menus, to the
// `quit` at the end of dbconnect.cmd, on an embedded database. A second
// series adds the fixture modules (feature and menu) to the start script.
#include "host/tests/app/AppTestSupport.h"
#include "tests/support/BenchmarkMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

void Run(benchmark::State& state, const QStringList& modules)
{
    zq::test::ScratchDatabase db;
    zq::apptest::Workspace ws(db);
    const QString autoexec = ws.Script(QStringLiteral("autoexec.cmd"), modules);
    const QString script = ws.Script(QStringLiteral("s.cmd"), {QStringLiteral("quit")});
    const QStringList args {QStringLiteral("-pfile"), ws.ProfileFile(), QStringLiteral("-autoexec"), autoexec,
                            QStringLiteral("-dbconnect"), script};
    for (auto _ : state) {
        const auto r = zq::apptest::RunProgram(ws, args);
        if (r.exitCode != 0) {
            state.SkipWithError("zqDesk did not end with 0");
            break;
        }
    }
}

void BM_StartToConnected(benchmark::State& state)
{
    Run(state, {QStringLiteral("dload libzqStartCache.so")});
}

void BM_StartToConnectedWithFixtureModules(benchmark::State& state)
{
    Run(state, {QStringLiteral("dload libzqStartCache.so"), QStringLiteral("dload libzqFixtureFeatures.so"),
                QStringLiteral("dload libzqFixtureMenu.so")});
}

BENCHMARK(BM_StartToConnected)->Unit(benchmark::kMillisecond)->Iterations(zq::test::BenchRuns(8));
BENCHMARK(BM_StartToConnectedWithFixtureModules)->Unit(benchmark::kMillisecond)->Iterations(zq::test::BenchRuns(8));

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return zq::test::RunBenchmarks(argc, argv);
}
