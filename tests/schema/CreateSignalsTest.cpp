// zqCreateDb making a new database, stopped as a user stops it: Ctrl+C
// (SIGINT), SIGTERM or SIGHUP (a closed terminal) at moments through its
// first two seconds, embedded and on the server with a new administrator's
// login. It ends by itself with exit 1 and the interruption said once; where
// it says nothing was left behind, neither the database nor the login is
// there, and the same command then makes the database. A terminal closed
// under it (its SIGHUPs, one event) stops it as cleanly: nothing under the
// name asked for unless whole, no login left. Every signal that ends the
// password prompt on a terminal puts the terminal's echo back. A second
// signal ends it at once, in one line that names what the run made and may
// leave (nothing where it made nothing), and how to remove it.
#include "tests/schema/StartedCommand.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include "platform/fbcreate/FbSession.h"
#include "platform/fbcreate/WholeDatabase.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
using zq::test::Terminal;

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
    // Whether the database there is a whole one.
    std::function<bool(int n)> whole;
};

bool Whole(const Target& target)
{
    return FbSession::attach(target).queryValue(zq::fb::wholenessQuery()) == "1";
}

// An empty database of the engine is some 1.5 MB; a whole new one several.
constexpr std::uintmax_t ThroughDatabaseSize = 2500 * 1024;

std::uintmax_t FileSize(const std::filesystem::path& file)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : size;
}

// The files an embedded creation makes its database under until it is whole.
std::vector<std::string> UnfinishedFiles(const std::filesystem::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".unfinished-") != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

// From before its first statement to after the end of a whole creation.
const int HangUpMoments[] = {20, 250, 700, 1500, 3000, 8000};

// The terminal the creation runs on closed under it at those moments: it
// ends by itself, the database is under its name only where whole, no
// unfinished file and no login is left where it stopped, and the same
// command then makes the database.
void HungUpAtMoments(const Creations& creations, const std::filesystem::path& work)
{
    int lastStopped = -1;
    for (std::size_t n = 0; n < std::size(HangUpMoments); ++n) {
        const int i = static_cast<int>(n);
        SCOPED_TRACE("terminal closed after " + std::to_string(HangUpMoments[n]) + " ms");
        Terminal terminal;
        ASSERT_TRUE(terminal.Open());
        Started run(creations.command(i), Started::Options{{}, {}, {}, terminal.Name()});
        ASSERT_TRUE(run.Running());
        ASSERT_TRUE(zq::test::WaitFor([&] { return run.Blocks(SIGHUP); }));  // started
        std::this_thread::sleep_for(std::chrono::milliseconds(HangUpMoments[n]));  // the moment, not a wait for a state
        terminal.Close(run);
        ASSERT_TRUE(run.Ended());
        ASSERT_TRUE(WIFEXITED(run.Status())) << "ended by signal " << WTERMSIG(run.Status());
        EXPECT_EQ(UnfinishedFiles(creations.file(i).parent_path()), std::vector<std::string>{});
        if (run.Succeeded()) {
            EXPECT_TRUE(creations.whole(i));  // it had finished
            creations.remove(i);
            continue;
        }
        EXPECT_TRUE(run.Failed());
        EXPECT_FALSE(std::filesystem::exists(creations.file(i)));
        EXPECT_FALSE(creations.loginThere());
        lastStopped = i;
    }
    ASSERT_GE(lastStopped, 0);
    Started again(creations.command(lastStopped), work / "again.txt");
    ASSERT_TRUE(again.Ended());
    EXPECT_TRUE(again.Succeeded()) << again.Output();
    EXPECT_TRUE(creations.whole(lastStopped));
    creations.remove(lastStopped);
}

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

// Embedded creations in `folder`, made by CHIEF.
Creations EmbeddedCreations(const std::filesystem::path& folder)
{
    const auto file = [folder](int n) { return folder / ("db" + std::to_string(n) + ".fdb"); };
    const auto target = [file](int n) { return Target{file(n).string(), "CHIEF", ""}; };
    return Creations{
        [file](int n) { return std::vector<std::string>{CreateDbCommand().string(), "--admin", "chief", file(n).string()}; },
        file, [] { return false; }, [target](int n) { FbSession::attach(target(n)).dropDatabase(); },
        [target](int n) { return Whole(target(n)); }};
}

TEST(CreateSignals, TheSignalsEndAnEmbeddedCreationLeavingNothing)
{
    TempDir work(std::filesystem::temp_directory_path(), "zqcreatesignal");
    InterruptedAtMoments(EmbeddedCreations(work.path()), work.path());
    EXPECT_EQ(UnfinishedFiles(work.path()), std::vector<std::string>{});
}

TEST(CreateSignals, AClosedTerminalEndsAnEmbeddedCreationLeavingNothing)
{
    TempDir work(std::filesystem::temp_directory_path(), "zqcreatehangup");
    HungUpAtMoments(EmbeddedCreations(work.path()), work.path());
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
    void Make(const std::string& password)
    {
        m_look.executeLoginStatement("CREATE USER \"" + m_login + "\" PASSWORD '" + password + "'", "making the test's login");
        m_look.executeLoginStatement("GRANT CREATE DATABASE TO USER \"" + m_login + "\"", "letting it make databases");
    }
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

// Creations on the server with a new administrator's login, in a folder
// the server writes to; the login is removed at the end, whatever a run left.
class ServerCreations {
public:
    ServerCreations()
        : m_work(std::filesystem::temp_directory_path(), "zqcreatesignal"),
          m_shared("/var/tmp/zqdesk-fb", "zqcreatesignal", TempDir::Access::Everyone),
          m_login("ZQT_SIG_" + std::to_string(::getpid())),
          m_adminPassword(WriteSecret(m_work.path() / "admin", "Sig" + std::to_string(::getpid()))),
          m_serverPassword(WriteSecret(m_work.path() / "sysdba", zq::test::serverAdminPassword())),
          m_logins(m_shared.path(), m_login)
    {
    }

    const std::filesystem::path& Work() const { return m_work.path(); }
    const std::string& Login() const { return m_login; }
    std::string AdminPassword() const { return "Sig" + std::to_string(::getpid()); }
    const std::filesystem::path& AdminPasswordFile() const { return m_adminPassword; }
    ServerLogins& Logins() { return m_logins; }
    std::filesystem::path File(int n) const { return m_shared.path() / ("db" + std::to_string(n) + ".fdb"); }
    Target Sysdba(int n) const { return Target{"localhost:" + File(n).string(), "SYSDBA", zq::test::serverAdminPassword()}; }
    // The database the logins are looked at through, as `login`.
    Target Look(const std::string& login, const std::string& password) const
    {
        return Target{"localhost:" + (m_shared.path() / "look.fdb").string(), login, password};
    }
    // The command for the n-th database, at `database` where one is given.
    std::vector<std::string> Command(int n, const std::string& database = {}) const
    {
        return {CreateDbCommand().string(), "--admin", m_login, "--password-file", m_adminPassword.string(),
                "--server-password-file", m_serverPassword.string(),
                database.empty() ? Sysdba(n).database : database};
    }
    Creations AsCreations()
    {
        return Creations{[this](int n) { return Command(n); }, [this](int n) { return File(n); },
                         [this] { return m_logins.There(); },
                         [this](int n) {
                             FbSession::attach(Sysdba(n)).dropDatabase();
                             m_logins.Remove();
                         },
                         [this](int n) { return Whole(Sysdba(n)); }};
    }

private:
    TempDir m_work;
    TempDir m_shared;
    std::string m_login;
    std::filesystem::path m_adminPassword;
    std::filesystem::path m_serverPassword;
    ServerLogins m_logins;
};

TEST(CreateSignals, TheSignalsEndAServerCreationLeavingNeitherDatabaseNorLogin)
{
    ZQ_REQUIRE_SERVER();
    ServerCreations server;
    InterruptedAtMoments(server.AsCreations(), server.Work());
}

TEST(CreateSignals, AClosedTerminalEndsAServerCreationLeavingNeitherDatabaseNorLogin)
{
    ZQ_REQUIRE_SERVER();
    ServerCreations server;
    HungUpAtMoments(server.AsCreations(), server.Work());
}

// The server account's login and password in the environment, where the
// client library takes them for an attach that names no password, while a
// test lives.
class ServerAccountInEnvironment {
public:
    ServerAccountInEnvironment()
    {
        ::setenv("ISC_USER", "SYSDBA", 1);
        ::setenv("ISC_PASSWORD", zq::test::serverAdminPassword().c_str(), 1);
    }
    ~ServerAccountInEnvironment()
    {
        ::unsetenv("ISC_USER");
        ::unsetenv("ISC_PASSWORD");
    }
};

// A creation made by an administrator's existing login (--existing-login)
// that fails, or that a signal or a second one stops at a moment, removes
// the database it made and never the login, which it did not make: also
// where the server account's login and password are in its environment
// (ISC_USER, ISC_PASSWORD), which the client library would take for an
// attach that names none.
TEST(CreateSignals, ACreationByAnExistingLoginKeepsItWhateverStopsIt)
{
    ZQ_REQUIRE_SERVER();
    ServerCreations server;
    server.Logins().Make(server.AdminPassword());
    const ServerAccountInEnvironment environment;
    const std::filesystem::path broken = server.Work() / "schema";
    std::filesystem::copy(zq::test::schemaDir(), broken, std::filesystem::copy_options::recursive);
    std::ofstream(broken / "999_broken.sql") << "INSERT INTO NO_SUCH_TABLE (ID) VALUES (1);\n";
    const struct {
        const char* name;
        bool brokenSchema;
        int afterMs;  // a signal, 0: none
        int signalNumber;
        bool twice;
    } cases[] = {{"a script that fails", true, 0, 0, false},
                 {"SIGTERM at its start", false, 50, SIGTERM, false},
                 {"SIGTERM in its scripts", false, 700, SIGTERM, false},
                 {"Ctrl+C later", false, 2000, SIGINT, false},
                 {"a second signal", false, 400, SIGTERM, true}};
    int n = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        std::vector<std::string> command = {CreateDbCommand().string(), "--admin", server.Login(), "--existing-login",
                                            "--password-file", server.AdminPasswordFile().string()};
        if (c.brokenSchema)
            command.insert(command.end(), {"--schema", broken.string()});
        command.push_back(server.Sysdba(n).database);
        Started run(command, server.Work() / "run.txt");
        ASSERT_TRUE(run.Running());
        if (c.afterMs > 0) {
            ASSERT_TRUE(zq::test::WaitFor([&] { return run.Blocks(SIGTERM); }));  // started
            std::this_thread::sleep_for(std::chrono::milliseconds(c.afterMs));  // the moment chosen, not a wait for a state
            run.Signal(c.signalNumber);
            if (c.twice)
                run.Signal(SIGTERM);
        }
        ASSERT_TRUE(run.Ended());
        EXPECT_TRUE(server.Logins().There()) << "the existing login was removed: " << run.Output();
        EXPECT_NO_THROW(FbSession::attach(server.Look(server.Login(), server.AdminPassword())))
            << "the login no longer logs in";
        if (run.Succeeded())
            FbSession::attach(server.Sysdba(n)).dropDatabase();
        else
            EXPECT_FALSE(std::filesystem::exists(server.File(n))) << run.Output();
    }
}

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
// line what it may leave and how to remove it. An embedded creation's
// database is no more than its unfinished file then, which goes at once:
// nothing is left.
TEST(CreateSignals, ASecondSignalEndsItAtOnceInOneLine)
{
    TempDir work(std::filesystem::temp_directory_path(), "zqcreatesignal");
    const auto file = work.path() / "db.fdb";
    Started run({CreateDbCommand().string(), "--admin", "chief", file.string()}, work.path() / "run.txt");
    ASSERT_TRUE(zq::test::WaitFor([&] { return run.Blocks(SIGTERM) && run.Blocks(SIGINT); }));  // started
    std::string said;
    ASSERT_NO_FATAL_FAILURE(zq::test::SignalledTwice(run, std::chrono::milliseconds(300), said));
    EXPECT_NE(said.find("; nothing it made is left; run the command again\n"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(UnfinishedFiles(work.path()), std::vector<std::string>{});
}

// On the server, at once after the start and once the server makes the
// database, the administrator's login made before: the line names the login
// exactly where the run had made it, and the database only once it was
// making it (a drop the first signal began may still end it afterwards).
TEST(CreateSignals, ASecondSignalNamesOnlyWhatTheServerCreationMade)
{
    ZQ_REQUIRE_SERVER();
    ServerCreations server;
    for (const bool madeTheDatabase : {false, true}) {
        SCOPED_TRACE(madeTheDatabase ? "once it makes the database" : "at once");
        const int n = madeTheDatabase ? 1 : 0;
        Started run(server.Command(n), server.Work() / "run.txt");
        ASSERT_TRUE(zq::test::WaitFor([&] { return run.Blocks(SIGTERM) && run.Blocks(SIGINT); }));  // started
        // Its login made (through an empty database at the same path, gone
        // again) and the server well into its database, which grows past
        // that empty one's size as its scripts run.
        if (madeTheDatabase)
            ASSERT_TRUE(zq::test::WaitFor([&] { return FileSize(server.File(n)) > ThroughDatabaseSize; }, 60000));
        std::string said;
        ASSERT_NO_FATAL_FAILURE(zq::test::SignalledTwice(run, std::chrono::milliseconds(0), said));
        const bool loginMade = madeTheDatabase;
        EXPECT_EQ(server.Logins().There(), loginMade);
        EXPECT_EQ(said.find("the server login " + server.Login() + " (drop it as SYSDBA") != std::string::npos, loginMade)
            << said;
        EXPECT_EQ(said.find("the database " + server.Sysdba(n).database + " (drop it as SYSDBA") != std::string::npos,
                  loginMade)
            << said;
        if (loginMade)
            server.Logins().Remove();
        try {
            FbSession::attach(server.Sysdba(n)).dropDatabase();
        } catch (const zq::fb::FbError&) {
            // gone with the drop the first signal began
        }
    }
}

// A listening socket on the loopback that never answers: a server a
// creation waits on for as long as the test likes.
class SilentServer {
public:
    SilentServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0
            || ::listen(m_socket, 4) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

// A creation on the path of an existing database, stopped twice while it
// still waits for a server that never answers whether it made the empty
// database its login is made through: the line claims nothing of it as the
// run's, says that the server had not answered, and the database is as it
// was.
TEST(CreateSignals, ASecondSignalWhileTheServerHasNotAnsweredClaimsNothingOfAnExistingDatabase)
{
    TempDir work(std::filesystem::temp_directory_path(), "zqcreatesignal");
    const auto file = work.path() / "there.fdb";
    FbSession::create(Target{file.string(), "SYSDBA", ""}).detach();
    const auto size = std::filesystem::file_size(file);
    SilentServer silent;
    ASSERT_GT(silent.Port(), 0);
    const auto adminPassword = WriteSecret(work.path() / "admin", "Quiet1");
    const auto serverPassword = WriteSecret(work.path() / "sysdba", "Quiet2");
    const std::string database = "127.0.0.1/" + std::to_string(silent.Port()) + ":" + file.string();
    Started run({CreateDbCommand().string(), "--admin", "ZQT_QUIET", "--password-file", adminPassword.string(),
                 "--server-password-file", serverPassword.string(), database},
                work.path() / "run.txt");
    ASSERT_TRUE(zq::test::WaitFor([&] { return run.Blocks(SIGTERM) && run.Blocks(SIGINT); }));  // started
    std::string said;
    ASSERT_NO_FATAL_FAILURE(zq::test::SignalledTwice(run, std::chrono::milliseconds(500), said));
    EXPECT_NE(said.find("what it made may be left: the empty database " + database + " the login was made through, "
                        "if the server made it as this ended (it had not answered yet; only if it was not there "
                        "before, drop it as SYSDBA: DROP DATABASE in isql-fb -user SYSDBA " + database
                        + "); then run the command again\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("the server login"), std::string::npos) << said;
    EXPECT_EQ(std::filesystem::file_size(file), size);
}

} // namespace
