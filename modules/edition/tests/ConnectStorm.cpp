// zqConnectStorm: a colleague's connect attempts in tight loops, as many
// programs starting and scripts trying again at once make them, for the
// upgrade's storm tests: threads attaching with the client library, threads
// connecting through ODBC as the program's connection does, and threads
// connecting as the program does at its start (its checks of the database
// too). It runs in a process of its own, so that a test outlives attempts
// that never return.
//
//   zqConnectStorm DATABASE LOGIN PASSWORD_FILE CLIENT ODBC PROGRAM
//
// It prints "started" once every thread has made an attempt, and on
// SIGTERM "connected N refused M" and ends.
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"
#include "core/db/DatabaseShut.h"
#include "core/CZQException.h"
#include "facade/CDynDatabase.h"
#include "facade/SchemaLevel.h"
#include "platform/fbcreate/FbSession.h"

#include "tests/support/ScratchDatabase.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<long> s_connected{0}, s_refused{0};
std::atomic<int> s_tried{0};

void Loop(const std::function<void()>& connect)
{
    bool first = true;
    for (;;) {
        try {
            connect();
            ++s_connected;
        } catch (const zq::fb::FbError&) {
            ++s_refused;
        } catch (const CDBException&) {
            ++s_refused;
        } catch (const CZQException&) {
            ++s_refused;
        }
        if (first)
            ++s_tried;
        first = false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: zqConnectStorm DATABASE LOGIN PASSWORD_FILE CLIENT ODBC PROGRAM\n");
        return 2;
    }
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, nullptr);  // for every thread: read below

    // Its two lines go to its standard output alone: whatever the libraries
    // say of each refusal goes nowhere, so no full pipe ever holds it up.
    const int report = ::dup(STDOUT_FILENO);
    const int nowhere = ::open("/dev/null", O_WRONLY);
    ::dup2(nowhere, STDOUT_FILENO);
    ::dup2(nowhere, STDERR_FILENO);

    QCoreApplication app(argc, argv);
    const zq::fb::Target login{argv[1], argv[2], [&] {
                                   std::string password;
                                   std::ifstream in(argv[3]);
                                   std::getline(in, password);
                                   return password;
                               }()};
    const QString odbc = QString::fromStdString(zq::test::odbcConnectString(login.database, login.user, login.password));
    const int counts[] = {std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])};
    const std::function<void()> ways[] = {
        [&] { zq::fb::FbSession::attach(login); },
        [&] {
            CExtDatabase connection(CExtDatabase::Firebird);
            if (!connection.OpenEx(odbc))
                throw zq::fb::FbError("refused");
            connection.Close();
        },
        [&] {
            CDynDatabase program(CExtDatabase::Firebird);
            program.Connect(odbc);
            zq::facade::CheckSchemaLevel(program.m_database);
            zq::db::RefuseDatabaseShutToOne(program.m_database);
        },
    };
    int threads = 0;
    for (int way = 0; way < 3; ++way)
        for (int i = 0; i < counts[way]; ++i, ++threads)
            std::thread(Loop, ways[way]).detach();
    while (s_tried < threads)
        std::this_thread::yield();
    ::dprintf(report, "started\n");
    int signalNumber = 0;
    sigwait(&term, &signalNumber);
    ::dprintf(report, "connected %ld refused %ld\n", s_connected.load(), s_refused.load());
    std::_Exit(0);  // attempts still under way are left to the end of the process
}
