// zqCreateDb --upgrade as an administrator stops it: Ctrl+C (SIGINT) or
// SIGTERM at moments through its run, on an embedded database and on the
// server. It ends by itself, never by the signal or a crash: exit 1 and
// the interruption said once (or exit 0 where it had finished first); the
// next run finishes the upgrade, and the database is what a clean upgrade
// makes. And the upgrade of an embedded database another program has open
// is refused in the command's own words, changing nothing.
#include "tests/schema/SchemaDescription.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TempDir.h"

#include "platform/fbcreate/FbDatabaseCreator.h"
#include "platform/fbcreate/SchemaLevel.h"
#include "platform/fbcreate/SchemaSteps.h"

#include <gtest/gtest.h>

#include <ibase.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using zq::fb::FbSession;
using zq::fb::Target;
using zq::test::TempDir;
using Clock = std::chrono::steady_clock;

namespace {

std::filesystem::path Command()
{
    const char* bin = std::getenv("ZQ_BINARY_DIR");
    return std::filesystem::path(bin ? bin : ".") / "bin" / "zqCreateDb";
}

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program started as from a shell: no signal blocked, its output (both
// streams) into a file, no terminal to ask on.
class Started
{
public:
    Started(const std::vector<std::string>& arguments, const std::filesystem::path& output) : m_output(output)
    {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, both;
        sigemptyset(&none);
        sigemptyset(&both);
        sigaddset(&both, SIGTERM);
        sigaddset(&both, SIGINT);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &both);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &files, &attributes, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
    }
    ~Started()
    {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    bool Running() const { return m_pid > 0; }
    void Signal(int signalNumber) const { ::kill(m_pid, signalNumber); }
    // Its wait status once it has ended, within `limit`; false where it
    // did not end.
    bool Ended(std::chrono::seconds limit = std::chrono::seconds(300))
    {
        const auto deadline = Clock::now() + limit;
        while (::waitpid(m_pid, &m_status, WNOHANG) == 0) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_ended = true;
        return true;
    }
    int Status() const { return m_status; }
    std::string Output() const { return ReadFile(m_output); }

private:
    std::filesystem::path m_output;
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_ended = false;
};

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A database at step 11, as the schema of main 5fb1c49 made it.
void MakeOlderDatabase(const Target& target)
{
    zq::fb::CreateOptions options;
    options.adminName = target.user;
    options.countriesFile.clear();
    zq::fb::createDatabase(target, zq::test::sourceDir() / "tests/schema/fixtures/schema-5fb1c49", options);
}

struct Upgrades {
    Target target;
    std::vector<std::string> command;  // zqCreateDb --upgrade ... DATABASE
    std::function<void()> fresh;       // the older database again
};

// The upgrade sent `signalNumber` at fractions of the time a whole run
// takes here: each run ends cleanly and the next finishes it, as a clean
// upgrade would.
void InterruptedAtMoments(Upgrades& upgrades, const std::filesystem::path& work, int signalNumber,
                          const std::vector<double>& moments)
{
    upgrades.fresh();
    const auto began = Clock::now();
    {
        Started whole(upgrades.command, work / "whole.txt");
        ASSERT_TRUE(whole.Running());
        ASSERT_TRUE(whole.Ended());
        ASSERT_TRUE(WIFEXITED(whole.Status()) && WEXITSTATUS(whole.Status()) == 0) << whole.Output();
    }
    const auto took = Clock::now() - began;
    std::vector<std::string> clean;
    {
        auto s = FbSession::attach(upgrades.target);
        clean = zq::test::describeSchema(s);
    }
    std::printf("A whole upgrade takes %lld ms here\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    for (const double moment : moments) {
        const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(took * moment);
        SCOPED_TRACE("signal " + std::to_string(signalNumber) + " after " + std::to_string(after.count()) + " ms");
        upgrades.fresh();
        Started run(upgrades.command, work / "run.txt");
        ASSERT_TRUE(run.Running());
        std::this_thread::sleep_for(after);  // the moment chosen, not a wait for a state
        run.Signal(signalNumber);
        ASSERT_TRUE(run.Ended());
        const std::string said = run.Output();
        ASSERT_TRUE(WIFEXITED(run.Status())) << "ended by signal " << WTERMSIG(run.Status()) << ": " << said;
        const int code = WEXITSTATUS(run.Status());
        if (code == 0) {
            EXPECT_EQ(Count(said, "interrupted"), 0u) << said;  // it had finished
        } else {
            EXPECT_EQ(code, 1) << said;
            EXPECT_EQ(Count(said, "interrupted by " + std::string(signalNumber == SIGINT ? "Ctrl+C (SIGINT)" : "SIGTERM")),
                      1u)
                << said;
            EXPECT_EQ(said.find("Mend what stopped it"), std::string::npos) << said;
            EXPECT_EQ(said.find("connection shutdown"), std::string::npos) << said;
        }
        Started next(upgrades.command, work / "next.txt");
        ASSERT_TRUE(next.Ended());
        ASSERT_TRUE(WIFEXITED(next.Status()) && WEXITSTATUS(next.Status()) == 0) << said << "\nthen: " << next.Output();
        auto s = FbSession::attach(upgrades.target);
        EXPECT_EQ(s.queryValue("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "0");
        EXPECT_EQ(zq::test::schemaDifference(clean, zq::test::describeSchema(s)), "");
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM SCHEMA_STEP WHERE STEP = 0"), "0");
    }
}

const std::vector<double> Moments = {0.05, 0.3, 0.55, 0.8};

TEST(UpgradeSignals, SigtermAndCtrlCEndItCleanlyAndTheNextRunFinishesIt)
{
    TempDir work(std::filesystem::temp_directory_path(), "zqsignal");
    const auto older = work.path() / "older.fdb";
    const auto file = work.path() / "db.fdb";
    MakeOlderDatabase(Target{older.string(), "CHIEF", ""});
    Upgrades upgrades{Target{file.string(), "CHIEF", ""},
                      {Command().string(), "--upgrade", "--admin", "chief", file.string()},
                      [&] {
                          std::filesystem::copy_file(older, file, std::filesystem::copy_options::overwrite_existing);
                      }};
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        InterruptedAtMoments(upgrades, work.path(), signalNumber, Moments);
    }
}

TEST(UpgradeSignals, SigtermAndCtrlCEndItCleanlyAndTheNextRunFinishesItOnTheServer)
{
    ZQ_REQUIRE_SERVER();
    TempDir work(std::filesystem::temp_directory_path(), "zqsignal");
    TempDir shared("/var/tmp/zqdesk-fb", "zqsignal", TempDir::Access::Everyone);
    const Target sysdba{"localhost:" + (shared.path() / "db.fdb").string(), "SYSDBA", zq::test::serverAdminPassword()};
    const auto password = work.path() / "sysdba";
    std::ofstream(password) << sysdba.password << '\n';
    ::chmod(password.c_str(), 0600);
    Upgrades upgrades{sysdba,
                      {Command().string(), "--upgrade", "--server-password-file", password.string(), sysdba.database},
                      [&] {
                          try {
                              FbSession::attach(sysdba).dropDatabase();
                          } catch (const zq::fb::FbError&) {
                          }
                          MakeOlderDatabase(sysdba);
                      }};
    InterruptedAtMoments(upgrades, work.path(), SIGTERM, {0.05, 0.4, 0.75});
    InterruptedAtMoments(upgrades, work.path(), SIGINT, {0.3});
    FbSession::attach(sysdba).dropDatabase();
}

// isql holds the embedded database open in a process of its own, as zqDesk
// does: the upgrade says so in its own words and that it changed nothing;
// once isql has ended, it runs.
TEST(UpgradeSignals, AnEmbeddedDatabaseOpenInAnotherProgramIsRefusedInWords)
{
    TempDir work(std::filesystem::temp_directory_path(), "zqopen");
    const auto file = work.path() / "db.fdb";
    const Target chief{file.string(), "CHIEF", ""};
    MakeOlderDatabase(chief);
    int input[2], output[2];
    ASSERT_EQ(::pipe(input), 0);
    ASSERT_EQ(::pipe(output), 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&files, input[1]);
    posix_spawn_file_actions_addclose(&files, output[0]);
    const std::string isql = "isql-fb", user = "-user", who = "CHIEF", database = file.string();
    char* argv[] = {const_cast<char*>(isql.c_str()), const_cast<char*>(user.c_str()), const_cast<char*>(who.c_str()),
                    const_cast<char*>(database.c_str()), nullptr};
    pid_t holder = -1;
    ASSERT_EQ(posix_spawnp(&holder, "isql-fb", &files, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&files);
    ::close(input[0]);
    ::close(output[1]);
    // Open there once isql answers a statement on it.
    const std::string ask = "SELECT 'READY' || 'NOW' FROM RDB$DATABASE;\n";
    ASSERT_EQ(::write(input[1], ask.data(), ask.size()), static_cast<ssize_t>(ask.size()));
    std::string answered;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (answered.find("READYNOW") == std::string::npos && Clock::now() < deadline) {
        pollfd readable{output[0], POLLIN, 0};
        if (::poll(&readable, 1, 200) > 0) {
            char buffer[256];
            const ssize_t n = ::read(output[0], buffer, sizeof buffer);
            if (n <= 0)
                break;  // isql ended
            answered.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ASSERT_NE(answered.find("READYNOW"), std::string::npos) << answered;

    Started refused({Command().string(), "--upgrade", "--admin", "chief", file.string()}, work.path() / "refused.txt");
    ASSERT_TRUE(refused.Ended());
    const std::string said = refused.Output();
    EXPECT_TRUE(WIFEXITED(refused.Status()) && WEXITSTATUS(refused.Status()) == 1) << said;
    EXPECT_NE(said.find("the database file " + file.string() + " is open in another program (zqDesk on this database, "
                        "or another program using it without a server); close it there first, then run this again. "
                        "Nothing was changed"),
              std::string::npos)
        << said;

    ::close(input[1]);  // isql ends
    ::close(output[0]);
    int status = 0;
    ::waitpid(holder, &status, 0);
    Started upgraded({Command().string(), "--upgrade", "--admin", "chief", file.string()}, work.path() / "upgraded.txt");
    ASSERT_TRUE(upgraded.Ended());
    EXPECT_TRUE(WIFEXITED(upgraded.Status()) && WEXITSTATUS(upgraded.Status()) == 0) << upgraded.Output();
    EXPECT_NE(upgraded.Output().find("(schema step 11 to " + std::to_string(zq::fb::ProgramSchemaLevel) + ")"),
              std::string::npos)
        << upgraded.Output();
}

} // namespace
