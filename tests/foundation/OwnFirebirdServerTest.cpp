// The tests' own Firebird server: it serves its own SYSDBA and the logins
// made on it, stopped it keeps its process, a crash is seen as its end with
// its core kept where the system allows, it restarts with its databases,
// and it goes with its folder.
#include "tests/support/OwnFirebirdServer.h"
#include "tests/support/WaitFor.h"

#include "platform/fbcreate/FbSession.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

using zq::fb::FbSession;
using zq::fb::Target;
using zq::test::OwnFirebirdServer;

// Each test starts an OwnFirebirdServer, creates office.fdb on it through FbSession and then
// checks one part of the server's life: logins, a pause, a crash with a restart, or removal. No
// state passes between the tests, as each server is a local object that ends with its test. The
// database must be created before anything attaches to it.
TEST(OwnFirebirdServer, ServesItsOwnSysdbaAndTheLoginsMadeOnIt)
{
    OwnFirebirdServer server;
    FbSession::create(server.sysdba("office.fdb"));
    server.makeLogin("KIM", "kims-secret");
    const Target kim{server.database("office.fdb"), "KIM", "kims-secret"};
    EXPECT_EQ(FbSession::attach(kim).queryValue("SELECT CURRENT_USER FROM RDB$DATABASE"), "KIM");
    // The prefix makes the password differ from the real one whatever that is, so the attach has
    // to fail on the password alone.
    Target stranger = server.sysdba("office.fdb");
    stranger.password = "not-" + stranger.password;
    EXPECT_THROW(FbSession::attach(stranger), zq::fb::FbError);
    std::ifstream file(server.sysdbaPasswordFile());
    std::string password;
    std::getline(file, password);
    EXPECT_EQ(password, server.sysdba("office.fdb").password);
}

TEST(OwnFirebirdServer, StoppedItLivesAndResumedItAnswers)
{
    OwnFirebirdServer server;
    auto session = FbSession::create(server.sysdba("office.fdb"));
    server.stop();
    EXPECT_TRUE(server.alive());
    server.resume();
    // The session was opened before the stop, so the answer shows that its connection outlived the
    // pause.
    EXPECT_EQ(session.queryValue("SELECT 1 FROM RDB$DATABASE"), "1");
    EXPECT_FALSE(server.crashed());
}

TEST(OwnFirebirdServer, ACrashIsItsEndAndARestartKeepsItsDatabases)
{
    OwnFirebirdServer server;
    FbSession::create(server.sysdba("office.fdb")).execute("CREATE TABLE KEPT (N INTEGER)");
    // The process id is kept because restart() brings up another process, and the two are compared
    // below.
    const pid_t first = server.pid();
    ::kill(first, SIGABRT);
    // kill() returns before the process has ended, so the end is waited for; without it the checks
    // on the crash and its status could run too early.
    ASSERT_TRUE(zq::test::WaitFor([&] { return !server.alive(); }));
    EXPECT_TRUE(server.crashed());
    EXPECT_TRUE(WIFSIGNALED(server.endStatus()) && WTERMSIG(server.endStatus()) == SIGABRT) << server.endStatus();
    if (OwnFirebirdServer::keepsCores()) {
        EXPECT_EQ(server.cores().size(), 1u);
    }
    server.restart();
    EXPECT_NE(server.pid(), first);
    EXPECT_TRUE(server.alive());
    EXPECT_FALSE(server.crashed());
    // The server's own catalogue is asked for the table made before the crash, so 1 means that its
    // committed definition survived.
    EXPECT_EQ(FbSession::attach(server.sysdba("office.fdb"))
                  .queryValue("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'KEPT'"),
              "1");
}

TEST(OwnFirebirdServer, GoesWithItsFolder)
{
    std::optional<OwnFirebirdServer> server(std::in_place);
    // The process id and folder are copied now, because reset() destroys the server object that
    // would tell them.
    const pid_t pid = server->pid();
    const std::filesystem::path folder = server->folder();
    FbSession::create(server->sysdba("office.fdb"));
    server.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
    // Signal 0 delivers nothing and only asks whether the process exists; ESRCH also rules out an
    // ended child that was never waited for.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}
