// zqCreateDb --upgrade as an administrator stops it: Ctrl+C (SIGINT),
// SIGTERM or SIGHUP (a closed terminal) at moments through its run, on an
// embedded database and on the server. It ends by itself, never by the
// signal or a crash: exit 1 and the interruption said once (or exit 0 where
// it had finished first); the next run finishes the upgrade, says that it
// finished the one that had stopped, and the database is what a clean
// upgrade makes. A terminal closed under it (its SIGHUPs, one event) stops
// it as cleanly. A second signal ends it at once in one line, and the next
// run finishes it all the same. And the upgrade of an embedded database
// another program has open is refused in the command's own words, changing
// nothing, as is a file that is no whole zqDesk database (a creation cut
// short), without promising that a run goes on with it.
#include "tests/schema/SchemaDescription.h"
#include "tests/schema/StartedCommand.h"
#include "tests/support/HalfMadeDatabase.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include "platform/fbcreate/FbDatabaseCreator.h"
#include "platform/fbcreate/SchemaLevel.h"
#include "platform/fbcreate/SchemaSteps.h"

#include <gtest/gtest.h>

#include <ibase.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using zq::fb::FbSession;
using zq::fb::Target;
using zq::test::Count;
using zq::test::CreateDbCommand;
using zq::test::SignalWords;
using zq::test::Started;
using zq::test::TempDir;
using zq::test::Terminal;
using Clock = Started::Clock;

namespace {

// A database at step 11, as the schema of main 5fb1c49 made it.
void MakeOlderDatabase(const Target& target)
{
    zq::fb::CreateOptions options;
    options.adminName = target.user;
    options.countriesFile.clear();
    zq::fb::createDatabase(target, zq::test::sourceDir() / "tests/schema/fixtures/schema-5fb1c49", options);
}

// A whole upgrade of the older database: how long it takes here and the
// schema it leaves, which every interrupted one must end in too.
struct WholeUpgrade {
    Clock::duration took{};
    std::vector<std::string> schema;
};

struct Upgrades {
    Target target;
    std::vector<std::string> command;  // zqCreateDb --upgrade ... DATABASE
    std::function<void()> fresh;       // the older database again
    std::optional<WholeUpgrade> whole; // measured once for all its cases
};

void RunWhole(Upgrades& upgrades, const std::filesystem::path& work, WholeUpgrade& whole)
{
    if (upgrades.whole) {
        whole = *upgrades.whole;
        return;
    }
    upgrades.fresh();
    const auto began = Clock::now();
    {
        Started run(upgrades.command, work / "whole.txt");
        ASSERT_TRUE(run.Running());
        ASSERT_TRUE(run.Ended());
        ASSERT_TRUE(run.Succeeded()) << run.Output();
    }
    whole.took = Clock::now() - began;
    auto s = FbSession::attach(upgrades.target);
    whole.schema = zq::test::describeSchema(s);
    upgrades.whole = whole;
    std::printf("A whole upgrade takes %lld ms here\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(whole.took).count()));
}

std::chrono::milliseconds Fraction(const WholeUpgrade& whole, double moment)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(whole.took * moment);
}

// After a run that stopped (it said `said`), the next run finishes the
// upgrade, says so where the stopped one had changed the database, and
// leaves it open and as a clean upgrade does.
void TheNextRunFinishesIt(Upgrades& upgrades, const std::filesystem::path& work, const WholeUpgrade& whole,
                          const std::string& said)
{
    Started next(upgrades.command, work / "next.txt");
    ASSERT_TRUE(next.Ended());
    ASSERT_TRUE(next.Succeeded()) << said << "\nthen: " << next.Output();
    if (said.find("before it finished") != std::string::npos) {
        EXPECT_NE(next.Output().find("finishing the upgrade begun "), std::string::npos) << next.Output();
    }
    auto s = FbSession::attach(upgrades.target);
    EXPECT_EQ(s.queryValue("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "0");
    EXPECT_EQ(zq::test::schemaDifference(whole.schema, zq::test::describeSchema(s)), "");
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM SCHEMA_STEP WHERE STEP = 0"), "0");
}

// The upgrade sent `signalNumber` at fractions of the time a whole run
// takes here: each run ends cleanly and the next finishes it, as a clean
// upgrade would.
void InterruptedAtMoments(Upgrades& upgrades, const std::filesystem::path& work, int signalNumber,
                          const std::vector<double>& moments)
{
    WholeUpgrade whole;
    ASSERT_NO_FATAL_FAILURE(RunWhole(upgrades, work, whole));
    for (const double moment : moments) {
        const auto after = Fraction(whole, moment);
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
            EXPECT_EQ(Count(said, "interrupted by " + SignalWords(signalNumber)), 1u) << said;
            EXPECT_EQ(said.find("Mend what stopped it"), std::string::npos) << said;
            EXPECT_EQ(said.find("connection shutdown"), std::string::npos) << said;
        }
        TheNextRunFinishesIt(upgrades, work, whole, said);
    }
}

// The terminal the upgrade runs on closed under it at fractions of the time
// a whole run takes here: each run ends by itself and the next finishes it.
void HungUpAtMoments(Upgrades& upgrades, const std::filesystem::path& work, const std::vector<double>& moments)
{
    WholeUpgrade whole;
    ASSERT_NO_FATAL_FAILURE(RunWhole(upgrades, work, whole));
    for (const double moment : moments) {
        const auto after = Fraction(whole, moment);
        SCOPED_TRACE("terminal closed after " + std::to_string(after.count()) + " ms");
        upgrades.fresh();
        Terminal terminal;
        ASSERT_TRUE(terminal.Open());
        Started run(upgrades.command, Started::Options{{}, {}, {}, terminal.Name()});
        ASSERT_TRUE(run.Running());
        ASSERT_TRUE(zq::test::WaitFor([&] { return run.Blocks(SIGHUP); }));  // started
        std::this_thread::sleep_for(after);  // the moment chosen, not a wait for a state
        terminal.Close(run);
        ASSERT_TRUE(run.Ended());
        ASSERT_TRUE(WIFEXITED(run.Status())) << "ended by signal " << WTERMSIG(run.Status());
        EXPECT_TRUE(run.Succeeded() || run.Failed()) << WEXITSTATUS(run.Status());
        TheNextRunFinishesIt(upgrades, work, whole, {});
    }
}

// The embedded older database, made once for the program's tests (it
// takes seconds), which each copies.
const std::filesystem::path& OlderEmbeddedDatabase()
{
    static const TempDir folder(std::filesystem::temp_directory_path(), "zqolder");
    static const std::filesystem::path older = [] {
        const auto file = folder.path() / "older.fdb";
        MakeOlderDatabase(Target{file.string(), "CHIEF", ""});
        return file;
    }();
    return older;
}

// A copy of the embedded older database, upgraded by its administrator.
struct EmbeddedUpgrades {
    explicit EmbeddedUpgrades(const std::filesystem::path& work)
        : file(work / "db.fdb"),
          upgrades{Target{file.string(), "CHIEF", ""},
                   {CreateDbCommand().string(), "--upgrade", "--admin", "chief", file.string()},
                   [this] {
                       std::filesystem::copy_file(OlderEmbeddedDatabase(), file,
                                                  std::filesystem::copy_options::overwrite_existing);
                   }}
    {
    }
    std::filesystem::path file;
    Upgrades upgrades;
};

// The local time as the upgrade's row keeps it: "YYYY-MM-DD HH:MM:SS".
std::string LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[20];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

const std::vector<double> Moments = {0.05, 0.3, 0.55, 0.8};

TEST(UpgradeSignals, TheSignalsEndItCleanlyAndTheNextRunFinishesIt)
{
    TempDir work(std::filesystem::temp_directory_path(), "zqsignal");
    EmbeddedUpgrades embedded(work.path());
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        InterruptedAtMoments(embedded.upgrades, work.path(), signalNumber, Moments);
    }
    InterruptedAtMoments(embedded.upgrades, work.path(), SIGHUP, {0.05, 0.55});
}

TEST(UpgradeSignals, AClosedTerminalEndsItCleanlyAndTheNextRunFinishesIt)
{
    TempDir work(std::filesystem::temp_directory_path(), "zqhangup");
    EmbeddedUpgrades embedded(work.path());
    HungUpAtMoments(embedded.upgrades, work.path(), {0.05, 0.4, 0.8});
}

// A run interrupted after its first change (a moment through a whole run's
// time where it has changed the database and not finished), then the run
// that finishes it: its own output says so, with the step the stopped one
// began at and when it began.
TEST(UpgradeSignals, TheRunThatFinishesAStoppedUpgradeSaysWhereAndWhenItBegan)
{
    TempDir work(std::filesystem::temp_directory_path(), "zqsignal");
    EmbeddedUpgrades embedded(work.path());
    WholeUpgrade whole;
    ASSERT_NO_FATAL_FAILURE(RunWhole(embedded.upgrades, work.path(), whole));
    bool stoppedAfterAChange = false;
    for (const double moment : {0.5, 0.3, 0.7, 0.15, 0.85}) {
        SCOPED_TRACE(moment);
        embedded.upgrades.fresh();
        const std::string before = LocalTimeNow();
        Started run(embedded.upgrades.command, work.path() / "run.txt");
        ASSERT_TRUE(run.Running());
        std::this_thread::sleep_for(Fraction(whole, moment));  // the moment chosen, not a wait for a state
        run.Signal(SIGTERM);
        ASSERT_TRUE(run.Ended());
        const std::string after = LocalTimeNow();
        if (run.Output().find("interrupted by SIGTERM before it finished") == std::string::npos)
            continue;  // it had changed nothing yet, or had finished
        stoppedAfterAChange = true;
        Started next(embedded.upgrades.command,
                     Started::Options{work.path() / "next.txt", work.path() / "next-errors.txt", {}, {}});
        ASSERT_TRUE(next.Ended());
        ASSERT_TRUE(next.Succeeded()) << next.Output() << next.Errors();
        const std::string said = next.Output();
        const std::string begun = "Upgraded " + embedded.file.string() + " (schema step 11 to "
                                  + std::to_string(zq::fb::ProgramSchemaLevel) + ", finishing the upgrade begun ";
        const auto at = said.find(begun);
        ASSERT_NE(at, std::string::npos) << said;
        const std::string stamp = said.substr(at + begun.size(), before.size());
        EXPECT_GE(stamp, before) << said;
        EXPECT_LE(stamp, after) << said;
        EXPECT_EQ(said.substr(at + begun.size() + stamp.size(), 18), " that had stopped)") << said;
        break;
    }
    EXPECT_TRUE(stoppedAfterAChange) << "no moment stopped the upgrade after its first change";
}

// A second signal ends the run at once, in one line that says what the
// next run does; the next run finishes the upgrade.
TEST(UpgradeSignals, ASecondSignalEndsItAtOnceInOneLine)
{
    TempDir work(std::filesystem::temp_directory_path(), "zqsignal");
    EmbeddedUpgrades embedded(work.path());
    WholeUpgrade whole;
    ASSERT_NO_FATAL_FAILURE(RunWhole(embedded.upgrades, work.path(), whole));
    embedded.upgrades.fresh();
    Started run(embedded.upgrades.command, work.path() / "run.txt");
    std::string said;
    ASSERT_NO_FATAL_FAILURE(zq::test::SignalledTwice(run, Fraction(whole, 0.4), said));
    EXPECT_NE(said.find("the next \"zqCreateDb --upgrade\", which goes on from where this one stopped\n"),
              std::string::npos)
        << said;
    TheNextRunFinishesIt(embedded.upgrades, work.path(), whole, said);
}

// The older database on the server, made once (it takes seconds), whose
// file each case copies over its own: the upgrade as SYSDBA.
class ServerUpgrades
{
public:
    ServerUpgrades()
        : m_work(std::filesystem::temp_directory_path(), "zqsignal"),
          m_shared("/var/tmp/zqdesk-fb", "zqsignal", TempDir::Access::Everyone)
    {
        const Target older{"localhost:" + (m_shared.path() / "older.fdb").string(), "SYSDBA",
                           zq::test::serverAdminPassword()};
        MakeOlderDatabase(older);
        const auto file = m_shared.path() / "db.fdb";
        const Target sysdba{"localhost:" + file.string(), "SYSDBA", older.password};
        const auto password = m_work.path() / "sysdba";
        std::ofstream(password) << sysdba.password << '\n';
        ::chmod(password.c_str(), 0600);
        upgrades = Upgrades{sysdba,
                            {CreateDbCommand().string(), "--upgrade", "--server-password-file", password.string(),
                             sysdba.database},
                            [this, file] {
                                // The server may count a connection that just ended for a moment.
                                try {
                                    zq::test::attachWhenFree(upgrades.target).dropDatabase();
                                } catch (const zq::fb::FbError&) {
                                }
                                std::filesystem::copy_file(m_shared.path() / "older.fdb", file,
                                                           std::filesystem::copy_options::overwrite_existing);
                                ::chmod(file.c_str(), 0666);  // the server's, whoever copied it
                            },
                            {}};
        m_older = older;
    }
    ~ServerUpgrades()
    {
        for (const Target& t : {upgrades.target, m_older}) {
            try {
                zq::test::attachWhenFree(t).dropDatabase();
            } catch (const zq::fb::FbError&) {
            }
        }
    }

    const std::filesystem::path& Work() const { return m_work.path(); }
    Upgrades upgrades;

private:
    TempDir m_work, m_shared;
    Target m_older;
};

TEST(UpgradeSignals, TheSignalsEndItCleanlyAndTheNextRunFinishesItOnTheServer)
{
    ZQ_REQUIRE_SERVER();
    ServerUpgrades server;
    InterruptedAtMoments(server.upgrades, server.Work(), SIGTERM, {0.05, 0.4, 0.75});
    InterruptedAtMoments(server.upgrades, server.Work(), SIGINT, {0.3});
    InterruptedAtMoments(server.upgrades, server.Work(), SIGHUP, {0.55});
}

TEST(UpgradeSignals, AClosedTerminalStopsItCleanlyAndTheNextRunFinishesItOnTheServer)
{
    ZQ_REQUIRE_SERVER();
    ServerUpgrades server;
    HungUpAtMoments(server.upgrades, server.Work(), {0.3, 0.7});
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

    Started refused({CreateDbCommand().string(), "--upgrade", "--admin", "chief", file.string()}, work.path() / "refused.txt");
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
    Started upgraded({CreateDbCommand().string(), "--upgrade", "--admin", "chief", file.string()}, work.path() / "upgraded.txt");
    ASSERT_TRUE(upgraded.Ended());
    EXPECT_TRUE(WIFEXITED(upgraded.Status()) && WEXITSTATUS(upgraded.Status()) == 0) << upgraded.Output();
    EXPECT_NE(upgraded.Output().find("(schema step 11 to " + std::to_string(zq::fb::ProgramSchemaLevel) + ")"),
              std::string::npos)
        << upgraded.Output();
}

// A file under the name that is no whole zqDesk database, as a creation
// cut short leaves it: refused as such in one line, without a promise that
// a run goes on with it, and left as it was (not shut, no row of an
// upgrade). `where` is its file or server path, `removal` how to remove it.
// The engine's empty database, which may be another program's too, is
// refused by the upgrade's guard as no zqDesk database.
void RefusedAsNoWholeDatabase(zq::test::HalfMade kind, const std::vector<std::string>& command,
                              const std::string& where, const std::string& removal, const std::filesystem::path& work)
{
    Started run(command, work / "run.txt");
    ASSERT_TRUE(run.Ended());
    const std::string said = run.Output();
    EXPECT_TRUE(run.Failed()) << said;
    if (kind == zq::test::HalfMade::EngineOnly)
        EXPECT_EQ(said, "zqCreateDb: " + where + " is no zqDesk database (it has no table AOPTION). Nothing was changed. "
                            + where + " is open to everyone as it was.\n");
    else
        EXPECT_EQ(said, "zqCreateDb: " + where + " is no whole zqDesk database (a creation of it was cut short?); "
                        "nothing was changed, and no upgrade can finish it: " + removal
                        + ", then make it anew with zqCreateDb\n");
    EXPECT_EQ(said.find("goes on"), std::string::npos) << said;
}

TEST(UpgradeSignals, AFileThatIsNoWholeDatabaseIsRefusedAsSuch)
{
    TempDir work(std::filesystem::temp_directory_path(), "zqhalf");
    for (const zq::test::HalfMade kind : zq::test::HalfMadeKinds()) {
        SCOPED_TRACE(zq::test::HalfMadeName(kind));
        const auto file = work.path() / ("half" + std::to_string(static_cast<int>(kind)) + ".fdb");
        zq::test::MakeHalfMadeDatabase(kind, Target{file.string(), "CHIEF", ""});
        const auto size = std::filesystem::file_size(file);
        RefusedAsNoWholeDatabase(kind, {CreateDbCommand().string(), "--upgrade", "--admin", "chief", file.string()},
                                 file.string(), "remove the file " + file.string(), work.path());
        EXPECT_EQ(std::filesystem::file_size(file), size);
    }
}

TEST(UpgradeSignals, AFileThatIsNoWholeDatabaseIsRefusedAsSuchOnTheServer)
{
    ZQ_REQUIRE_SERVER();
    TempDir work(std::filesystem::temp_directory_path(), "zqhalf");
    TempDir shared("/var/tmp/zqdesk-fb", "zqhalf", TempDir::Access::Everyone);
    const auto password = work.path() / "sysdba";
    std::ofstream(password) << zq::test::serverAdminPassword() << '\n';
    ::chmod(password.c_str(), 0600);
    for (const zq::test::HalfMade kind : zq::test::HalfMadeServerKinds()) {
        SCOPED_TRACE(zq::test::HalfMadeName(kind));
        const Target sysdba{"localhost:" + (shared.path() / ("half" + std::to_string(static_cast<int>(kind)) + ".fdb")).string(),
                            "SYSDBA", zq::test::serverAdminPassword()};
        zq::test::MakeHalfMadeDatabase(kind, sysdba);
        RefusedAsNoWholeDatabase(kind, {CreateDbCommand().string(), "--upgrade", "--server-password-file", password.string(),
                                  sysdba.database},
                                 sysdba.database,
                                 "drop it as SYSDBA: DROP DATABASE in isql-fb -user SYSDBA " + sysdba.database,
                                 work.path());
        auto s = FbSession::attach(sysdba);
        EXPECT_EQ(s.queryValue("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "0");
        s.dropDatabase();
    }
}

} // namespace
