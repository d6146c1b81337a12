// Ten idle clients: ten whole programs (zqDesk offscreen, the modules the
// build ships, connected to one database on the local server, the main
// frame with its bars) started side by side and left alone for two minutes.
// Prints each program's processor time over those minutes as a share of one
// core (the time each of its threads ran, /proc/<pid>/task/*/schedstat,
// against the wall clock), the least, the median and the most; the target
// is at most 0.1 % each. (The utime and stime of /proc/<pid>/stat charge a
// whole clock tick to a thread that a timer woke, and so overstate work of
// a millisecond every few seconds several times over.) Exits
// non-zero when a program did not come up connected, ended while measured,
// or its time could not be read. Smoke: two programs for ten seconds.
#include "tests/support/BenchSmoke.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TestProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const int Clients = zq::test::BenchSize(10, 2);
const int IdleSeconds = zq::test::BenchSize(120, 10);
constexpr int StartLimitMs = 180000;

// Nanoseconds the process's threads have run, none when unreadable.
std::optional<long long> CpuNs(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty())
        return std::nullopt;
    long long ns = 0;
    for (const QString& thread : threads) {
        QFile stat(tasks.filePath(thread + QStringLiteral("/schedstat")));
        if (!stat.open(QIODevice::ReadOnly))
            return std::nullopt;
        // The time on a processor, the time waiting for one, the periods run.
        ns += stat.readAll().split(' ').value(0).toLongLong();
    }
    return ns;
}

struct Client {
    std::unique_ptr<zq::test::Workspace> workspace;
    std::unique_ptr<QProcess> process;
    long long nsAtStart = 0;
};

bool Connected(const Client& c)
{
    return c.workspace->ReadLog().contains(QStringLiteral("Updating application GUI"));
}

} // namespace

int main(int argc, char** argv)
{
    // A home of its own, which the programs share: nothing outside it is touched.
    static zq::test::TestProcess process;
    QCoreApplication app(argc, argv);
    std::string why;
    if (!zq::test::serverAvailable(&why)) {
        std::printf("no database server answers (%s): nothing measured\n", why.c_str());
        return 1;
    }
    zq::test::ScratchDatabase db(zq::test::ScratchDatabase::Kind::Server);
    std::vector<Client> clients(static_cast<std::size_t>(Clients));
    for (Client& c : clients) {
        c.workspace = std::make_unique<zq::test::Workspace>(db);
        // Connected, the connect script run, then left alone.
        const QString script = c.workspace->Script(QStringLiteral("s.cmd"), {QStringLiteral("info")});
        c.process = zq::test::StartProgram(*c.workspace, zq::test::ProgramArgs(*c.workspace, script));
    }
    QElapsedTimer starting;
    starting.start();
    const auto allUp = [&] {
        return std::all_of(clients.begin(), clients.end(), [](const Client& c) { return Connected(c); });
    };
    while (!allUp() && starting.elapsed() < StartLimitMs)
        QThread::msleep(200);
    bool measured = allUp();
    if (!measured)
        std::printf("not every program came up connected in %d s\n", StartLimitMs / 1000);

    std::vector<double> shares;
    if (measured) {
        for (Client& c : clients) {
            const std::optional<long long> ns = CpuNs(c.process->processId());
            measured = measured && ns.has_value();
            c.nsAtStart = ns.value_or(0);
        }
        QElapsedTimer idle;
        idle.start();
        QThread::sleep(static_cast<unsigned long>(IdleSeconds));
        const double seconds = static_cast<double>(idle.nsecsElapsed()) / 1e9;
        for (Client& c : clients) {
            const std::optional<long long> ns = CpuNs(c.process->processId());
            if (!ns || c.process->state() != QProcess::Running) {
                std::printf("a program ended or could not be read while measured\n");
                measured = false;
                continue;
            }
            shares.push_back(100.0 * static_cast<double>(*ns - c.nsAtStart) / 1e9 / seconds);
        }
    }
    for (Client& c : clients) {
        c.process->terminate();
        if (!c.process->waitForFinished(30000))
            c.process->kill();
        c.process->waitForFinished(10000);
    }
    if (!measured || shares.empty())
        return 1;
    std::sort(shares.begin(), shares.end());
    std::printf("%d idle programs for %d s: processor time %.3f / %.3f / %.3f %% of a core (min/median/max)\n",
                Clients, IdleSeconds, shares.front(), shares[shares.size() / 2], shares.back());
    return 0;
}
