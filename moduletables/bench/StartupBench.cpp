// The start of a client (connect, then the cache's first load) over a server
// database whose TASK and NOTE tables hold 450,000 rows each, against the
// same start over a database whose module tables are empty. The reference
// is the very same start: same tables registered with the cache types and
// sizes of the program's caching start set, same server, the two databases
// started in alternation (ABAB...). Tables not loaded whole must not make
// the start grow: the ratio should stay within 1.5. Prints the figures;
// asserts nothing.
#include "tests/support/BenchSmoke.h"
#include "tests/support/ScratchDatabase.h"

#include "moduletables/CDAOTabNote.h"
#include "moduletables/CDAOTabTask.h"

#include "facade/CDynDatabase.h"
#include "facade/SystemStartCache.h"
#include "platform/fbcreate/FbSession.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const int Rows = zq::test::BenchSize(450000, 2000);
const int Rounds = zq::test::BenchRuns(5);

void Seed(zq::fb::FbSession& s)
{
    s.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(Rows)
              + ") DO BEGIN "
                "INSERT INTO TASK (ID, SUBJECT, PRIORITY) VALUES (10000000 + :I, 'Task ' || :I, 3); "
                "INSERT INTO NOTE (ID, SUBJECT, SET0) VALUES (20000000 + :I, 'Note ' || :I, 2); "
                "I = I + 1; END END");
}

// Connects a new facade to the database the way the program starts: the
// system tables, then TASK and NOTE as the caching start set registers them
// (cache type 3, no size given). Milliseconds from connect to a loaded cache.
double StartMs(const zq::test::ScratchDatabase& scratch)
{
    auto facade = std::make_unique<CDynDatabase>(CExtDatabase::Firebird);
    zq::facade::RegisterSystemStartCache(*facade);
    facade->m_updater.Add(facade->m_database, std::make_unique<CDAOTabTask>(&facade->m_tableList), 3, 0, 500);
    facade->m_updater.Add(facade->m_database, std::make_unique<CDAOTabNote>(&facade->m_tableList), 3, 0, 500);
    QElapsedTimer timer;
    timer.start();
    facade->Connect(QString::fromStdString(zq::test::odbcConnectString(scratch)));
    facade->m_updater.Init(facade->m_database);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    facade->m_tableList.Reset(true);
    return ms;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zq::test::ScratchDatabase empty(zq::test::ScratchDatabase::Kind::Server);
    // The large database is kept between runs: made and seeded once.
    std::printf("Seeding %d tasks and %d notes (once: the database is kept) ...\n", Rows, Rows);
    std::fflush(stdout);
    const zq::test::ScratchDatabase large("startup-tasks-notes-" + std::to_string(Rows), Seed);
    StartMs(empty);  // warms the server and the driver
    StartMs(large);
    std::vector<double> emptyMs, largeMs;
    for (int i = 0; i < Rounds; ++i) {
        emptyMs.push_back(StartMs(empty));
        largeMs.push_back(StartMs(large));
    }
    const double e = Median(emptyMs), l = Median(largeMs);
    std::printf("start over empty tables          %8.1f ms (median of %d)\n", e, Rounds);
    std::printf("start over %7d tasks, notes  %8.1f ms (median of %d)\n", Rows, l, Rounds);
    std::printf("ratio large / empty              %8.2f (bound 1.5)\n", l / e);
    return 0;
}
