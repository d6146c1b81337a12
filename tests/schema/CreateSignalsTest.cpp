// zqCreateDb making a new database, stopped as a user stops it: Ctrl+C
// (SIGINT), SIGTERM or SIGHUP (a closed terminal) at moments through its
// first two seconds, embedded and on the server with a new administrator's
// login. It ends by itself with exit 1 and the interruption said once; where
// it says nothing was left behind, neither the database nor the login is
// there, and the same command then makes the database. Every signal that
// ends the password prompt on a terminal puts the terminal's echo back. A
// second signal ends it at once, in one line that says what may be left and
// how to remove it.
#include "tests/schema/StartedCommand.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include "platform/fbcreate/FbSession.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using zq::fb::FbSession;
using zq::fb::Target;
using zq::test::Count;
using zq::test::CreateDbCommand;
using zq::test::SignalWords;
using zq::test::Started;
using zq::test::TempDir;

namespace {

struct Moment {
    int afterMs;
    int signalNumber;
};

// After the program has started (the system has loaded it): from before
// its first statement to well into the scripts (a whole creation takes
// several seconds); on the server the first ones make the login.
const Moment Moments[] = {{5, SIGTERM},   {30, SIGINT},   {80, SIGHUP},    {150, SIGTERM}, {300, SIGINT},
                          {500, SIGHUP},  {800, SIGTERM}, {1200, SIGINT},  {2000, SIGHUP}};

// What a creation would leave: its database and, on the server, the login
// it makes.
struct Creations {
    // The command for the creation of the n-th database.
    std::function<std::vector<std::string>(int n)> command;
    std::function<std::filesystem::path(int n)> file;
    // Whether the administrator's login is there; false without one.
    std::function<bool()> loginThere;
    // Removes the database made by a run that finished (and its login).
    std::function<void(int n)> remove;
};

void InterruptedAtMoments(const Creations& creations, const std::filesystem::path& work)
{
    int lastInterrupted = -1;
    for (std::size_t n = 0; n < std::size(Moments); ++n) {
        const Moment& moment = Moments[n];
        const int i = static_cast<int>(n);
        SCOPED_TRACE(SignalWords(moment.signalNumber) + " after " + std::to_string(moment.afterMs) + " ms");
        Started run(creations.command(i), work / "run.txt");
        ASSERT_TRUE(run.Running());
        ASSERT_TRUE(zq::test::WaitFor([&] { return run.Blocks(moment.signalNumber); }));  // started
        std::this_thread::sleep_for(std::chrono::milliseconds(moment.afterMs));  // the moment, not a wait for a state
        run.Signal(moment.signalNumber);
        ASSERT_TRUE(run.Ended());
        const std::string said = run.Output();
        ASSERT_TRUE(WIFEXITED(run.Status())) << "ended by signal " << WTERMSIG(run.Status()) << ": " << said;
        if (run.Succeeded()) {
            EXPECT_NE(said.find("Created "), std::string::npos) << said;  // it had finished
            creations.remove(i);
            continue;
        }
        EXPECT_TRUE(run.Failed()) << said;
        EXPECT_EQ(Count(said, "interrupted by " + SignalWords(moment.signalNumber)), 1u) << said;
        EXPECT_NE(said.find(creations.file(i).filename().string() + " was not made; nothing was left behind"),
                  std::string::npos)
            << said;
        EXPECT_FALSE(std::filesystem::exists(creations.file(i))) << said;
        EXPECT_FALSE(creations.loginThere()) << said;
        lastInterrupted = i;
    }
    ASSERT_GE(lastInterrupted, 0);
    // The same command again makes the database.
    Started again(creations.command(lastInterrupted), work / "again.txt");
    ASSERT_TRUE(again.Ended());
    EXPECT_TRUE(again.Succeeded()) << again.Output();
    EXPECT_NE(again.Output().find("Created "), std::string::npos) << again.Output();
    EXPECT_TRUE(std::filesystem::exists(creations.file(lastInterrupted)));
    creations.remove(lastInterrupted);
}

TEST(CreateSignals, TheSignalsEndAnEmbeddedCreationLeavingNothing)
{
    TempDir work(std::filesystem::temp_directory_path(), "zqcreatesignal");
    const auto file = [&](int n) { return work.path() / ("db" + std::to_string(n) + ".fdb"); };
    Creations creations{
        [&](int n) { return std::vector<std::string>{CreateDbCommand().string(), "--admin", "chief", file(n).string()}; },
        file, [] { return false; },
        [&](int n) { FbSession::attach(Target{file(n).string(), "CHIEF", ""}).dropDatabase(); }};
    InterruptedAtMoments(creations, work.path());
}

// The server's logins, looked at and removed through a database of SYSDBA's
// own; the login a test makes is removed when it ends, whatever it left.
class ServerLogins {
public:
    ServerLogins(const std::filesystem::path& folder, std::string login)
        : m_login(std::move(login)),
          m_look(FbSession::create(
              Target{"localhost:" + (folder / "look.fdb").string(), "SYSDBA", zq::test::serverAdminPassword()}))
    {
    }
    ~ServerLogins()
    {
        try {
            if (There())
                m_look.executeLoginStatement("DROP USER \"" + m_login + "\"", "removing the test's login");
            m_look.dropDatabase();
        } catch (const zq::fb::FbError& e) {
            ADD_FAILURE() << "cleanup: " << e.what();
        }
    }
    ServerLogins(const ServerLogins&) = delete;
    ServerLogins& operator=(const ServerLogins&) = delete;

    bool There() { return m_look.queryValue("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = '" + m_login + "'") != "0"; }
    void Remove() { m_look.executeLoginStatement("DROP USER \"" + m_login + "\"", "removing the test's login"); }

private:
    std::string m_login;
    FbSession m_look;
};

std::filesystem::path WriteSecret(const std::filesystem::path& file, const std::string& secret)
{
    std::ofstream(file) << secret << '\n';
    ::chmod(file.c_str(), 0600);
    return file;
}

TEST(CreateSignals, TheSignalsEndAServerCreationLeavingNeitherDatabaseNorLogin)
{
    ZQ_REQUIRE_SERVER();
    TempDir work(std::filesystem::temp_directory_path(), "zqcreatesignal");
    TempDir shared("/var/tmp/zqdesk-fb", "zqcreatesignal", TempDir::Access::Everyone);
    const std::string login = "ZQT_SIG_" + std::to_string(::getpid());
    const auto adminPassword = WriteSecret(work.path() / "admin", "Sig" + std::to_string(::getpid()));
    const auto serverPassword = WriteSecret(work.path() / "sysdba", zq::test::serverAdminPassword());
    ServerLogins logins(shared.path(), login);
    const auto file = [&](int n) { return shared.path() / ("db" + std::to_string(n) + ".fdb"); };
    Creations creations{[&](int n) {
                            return std::vector<std::string>{CreateDbCommand().string(), "--admin", login,
                                                            "--password-file", adminPassword.string(),
                                                            "--server-password-file", serverPassword.string(),
                                                            "localhost:" + file(n).string()};
                        },
                        file, [&] { return logins.There(); },
                        [&](int n) {
                            FbSession::attach(Target{"localhost:" + file(n).string(), "SYSDBA",
                                                     zq::test::serverAdminPassword()})
                                .dropDatabase();
                            logins.Remove();
                        }};
    InterruptedAtMoments(creations, work.path());
}

// A pseudo-terminal as a user's: the command's terminal, its settings read
// back here through a descriptor of the test's own, which keeps it after
// the command has ended.
class Terminal {
public:
    Terminal()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        m_name = ::ptsname(m_master);
        m_slave = ::open(m_name.c_str(), O_RDWR | O_NOCTTY);
    }
    ~Terminal()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool Open() const { return m_slave >= 0; }
    const std::string& Name() const { return m_name; }
    bool Echoes() const
    {
        termios settings{};
        return ::tcgetattr(m_slave, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    }
    // What the command wrote to it so far.
    std::string Written()
    {
        pollfd readable{m_master, POLLIN, 0};
        while (::poll(&readable, 1, 0) > 0 && (readable.revents & POLLIN)) {
            char buffer[512];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            m_written.append(buffer, static_cast<std::size_t>(n));
        }
        return m_written;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_name;
    std::string m_written;
};

TEST(CreateSignals, EverySignalThatEndsThePasswordPromptPutsTheEchoBack)
{
    for (const int signalNumber : {SIGHUP, SIGQUIT, SIGINT, SIGTERM}) {
        SCOPED_TRACE(SignalWords(signalNumber));
        Terminal terminal;
        ASSERT_TRUE(terminal.Open());
        ASSERT_TRUE(terminal.Echoes());
        // The server's password is asked before any server is reached.
        Started asking({CreateDbCommand().string(), "--admin", "chief", "127.0.0.1/1:/tmp/zq-none.fdb"},
                       Started::Options{{}, {}, {}, terminal.Name()});
        ASSERT_TRUE(asking.Running());
        ASSERT_TRUE(zq::test::WaitFor([&] { return !terminal.Echoes(); })) << terminal.Written();
        asking.Signal(signalNumber);
        ASSERT_TRUE(asking.Ended(std::chrono::seconds(60)));
        EXPECT_TRUE(asking.Failed()) << terminal.Written();
        EXPECT_TRUE(terminal.Echoes());
        const std::string written = terminal.Written();
        EXPECT_NE(written.find("Password of the server account SYSDBA: "), std::string::npos) << written;
        EXPECT_NE(written.find("interrupted by " + SignalWords(signalNumber) + "; nothing was done"), std::string::npos)
            << written;
    }
}

// Two signals in a row: the second ends the creation at once, saying in one
// line what it may leave and how to remove it.
TEST(CreateSignals, ASecondSignalEndsItAtOnceInOneLine)
{
    TempDir work(std::filesystem::temp_directory_path(), "zqcreatesignal");
    const auto file = work.path() / "db.fdb";
    Started run({CreateDbCommand().string(), "--admin", "chief", file.string()}, work.path() / "run.txt");
    ASSERT_TRUE(zq::test::WaitFor([&] { return run.Blocks(SIGTERM) && run.Blocks(SIGINT); }));  // started
    std::string said;
    ASSERT_NO_FATAL_FAILURE(zq::test::SignalledTwice(run, std::chrono::milliseconds(300), said));
    EXPECT_NE(said.find("what it made may be left: the database " + file.string() + " (remove the file "
                        + file.string() + "); then run the command again\n"),
              std::string::npos)
        << said;
}

} // namespace
