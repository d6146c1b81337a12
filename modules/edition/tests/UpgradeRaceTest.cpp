// Where two actors meet an upgrade, on a Firebird server of the test's own
// (its own lock folder and security database, so that a crash would end
// only it, and show): two upgrades started at one moment or moments apart,
// as SYSDBA and as the owner; three at once; an upgrade beside its
// administrator's "gfix -shut single -force 0" at moments across its start.
// One upgrade runs, the others are refused in words or run after it alone;
// the server never ends; every run ends within its bound; nobody is told
// that SYSDBA or the owner may not upgrade; no run ends on the server's bare
// error without the state it leaves. And where the server itself goes: a
// server that answers nothing (stopped with SIGSTOP) at moments of the run,
// and one that ends (killed) at moments across it: the run ends within its
// bound in words and says the state as last known, which is what the
// server holds afterwards; the next run finishes.
#include "ServerUpgradeFixture.h"

#include "core/TerminationSignals.h"
#include "platform/fbcreate/SchemaLevel.h"
#include "platform/fbcreate/ShutMode.h"
#include "platform/fbcreate/UpgradeHold.h"

#include "tests/support/OwnFirebirdServer.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace upgraderaces {

using zq::fb::FbSession;
using zq::fb::ShutMode;
using zq::fb::Target;
using namespace zq::upgradetest;
using namespace std::chrono_literals;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every run ends within this: the longest wait of the hold (its opening)
// and an upgrade's own time on a loaded machine.
constexpr auto RunLimit = 240s;

// A run that did not finish says what it leaves: the state sentence every
// end of a run has, never the server's bare error alone.
bool SaysTheState(const std::string& said)
{
    for (const char* state : {" is open to everyone", " is shut to ", " state could not be read", "when last seen"})
        if (Contains(said, state))
            return true;
    return false;
}

bool Finished(const UpgradeCommand& run) { return run.Code() == 0 && Contains(run.Said(), "Upgraded "); }

// Refused in words because another run, or its administrator, was at work.
bool RefusedForAnother(const std::string& said)
{
    return Contains(said, "another \"zqCreateDb --upgrade\"") || Contains(said, "every attempt found the one connection");
}

class UpgradeRaces : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "upgraderaces";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    void SetUp() override
    {
        m_server = std::make_unique<zq::test::OwnFirebirdServer>();
        m_owner = Target{m_server->database("older.fdb"), Random("ZQCHIEF"), Random("Pw")};
        MakeOlderDatabase(m_server->sysdba("older.fdb"), m_owner);
        m_pid = m_server->pid();
    }

    void TearDown() override
    {
        if (m_server) {
            EXPECT_FALSE(m_server->crashed()) << "the server crashed; its cores: " << m_server->cores().size();
        }
    }

    // A copy of the older database, as its owner made it.
    struct Copy {
        Target sysdba, owner;
    };
    Copy Fresh(const std::string& name)
    {
        const auto folder = m_server->folder() / "databases";
        std::filesystem::copy_file(folder / "older.fdb", folder / name, std::filesystem::copy_options::overwrite_existing);
        return On(name);
    }
    // The database `name` as the server now names it (a restart may give it
    // another port).
    Copy On(const std::string& name) const
    {
        const Target sysdba = m_server->sysdba(name);
        return Copy{sysdba, Target{sysdba.database, m_owner.user, m_owner.password}};
    }

    // The server still runs, the same process as at the start.
    void ServerNeverEnded()
    {
        EXPECT_TRUE(m_server->alive()) << "the server ended";
        EXPECT_FALSE(m_server->crashed());
        EXPECT_EQ(m_server->pid(), m_pid) << "the server was started again";
    }

    // SYSDBA's gfix on the database, its password from the server's file.
    std::string Gfix(const std::string& database, const QStringList& arguments) const
    {
        QProcess tool;
        zq::UnblockSignalsInChild(tool);
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral("gfix"), arguments + QStringList{QString::fromStdString(database), QStringLiteral("-user"),
                                                                  QStringLiteral("SYSDBA"), QStringLiteral("-fetch_password"),
                                                                  QString::fromStdString(m_server->sysdbaPasswordFile())});
        if (!tool.waitForStarted(10000) || !tool.waitForFinished(120000))
            return "gfix did not end";
        return tool.exitCode() == 0 ? std::string() : tool.readAll().toStdString();
    }

    // The database as a finished upgrade leaves it: open, at the program's
    // step, no upgrade left unfinished.
    static void UpgradedAndOpen(const Target& sysdba)
    {
        EXPECT_EQ(zq::fb::shutModeOf(sysdba), ShutMode::Open);
        auto s = AttachWhenFree(sysdba);
        EXPECT_EQ(s.queryValue("SELECT MAX(STEP) FROM SCHEMA_STEP"), std::to_string(zq::fb::ProgramSchemaLevel));
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM SCHEMA_STEP WHERE STEP = 0"), "0");
    }

    // Each run ended within its bound, none says SYSDBA or the owner may
    // not, each that did not finish says why in words and the state.
    static void EndedInWords(std::vector<std::unique_ptr<UpgradeCommand>>& runs)
    {
        for (auto& run : runs) {
            ASSERT_TRUE(run->Started());
            EXPECT_TRUE(run->End(RunLimit)) << run->Said();
        }
        for (const auto& run : runs) {
            EXPECT_FALSE(Contains(run->Said(), " may not")) << run->Said();
            if (!Finished(*run)) {
                EXPECT_EQ(run->Code(), 1) << run->Said();
                EXPECT_TRUE(SaysTheState(run->Said())) << run->Said();
            }
        }
    }

    std::unique_ptr<zq::test::OwnFirebirdServer> m_server;
    Target m_owner;
    pid_t m_pid = 0;
};

enum class Who { Owner, Sysdba };

// Two upgrades, and three, started at one moment and moments apart: one
// finishes; each other one is refused in words (nothing changed) or runs
// after it, alone, finding nothing left to do.
TEST_F(UpgradeRaces, UpgradesStartedTogetherRunOneAtATimeOrAreRefusedInWords)
{
    const struct {
        const char* name;
        std::vector<Who> who;
        std::chrono::milliseconds apart;
    } cases[] = {
        {"the owner and SYSDBA at one moment", {Who::Owner, Who::Sysdba}, 0ms},
        {"SYSDBA and the owner at one moment", {Who::Sysdba, Who::Owner}, 0ms},
        {"the owner twice at one moment", {Who::Owner, Who::Owner}, 0ms},
        {"the owner twice, 60 ms apart", {Who::Owner, Who::Owner}, 60ms},
        {"the owner, then SYSDBA 140 ms after", {Who::Owner, Who::Sysdba}, 140ms},
        {"the owner twice, 270 ms apart", {Who::Owner, Who::Owner}, 270ms},
        {"the owner, then SYSDBA once the first holds it", {Who::Owner, Who::Sysdba}, 2500ms},
        {"three at once", {Who::Owner, Who::Sysdba, Who::Owner}, 20ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Copy db = Fresh("pair.fdb");
        std::vector<std::unique_ptr<UpgradeCommand>> runs;
        for (const Who who : c.who) {
            if (!runs.empty())
                std::this_thread::sleep_for(c.apart);  // the moment chosen, not a wait for a state
            runs.push_back(std::make_unique<UpgradeCommand>(who == Who::Owner ? db.owner : db.sysdba));
        }
        ASSERT_NO_FATAL_FAILURE(EndedInWords(runs));
        int finished = 0;
        for (const auto& run : runs) {
            if (Finished(*run))
                ++finished;
            else
                EXPECT_TRUE(RefusedForAnother(run->Said())) << run->Said();
        }
        EXPECT_GE(finished, 1);
        ServerNeverEnded();
        UpgradedAndOpen(db.sysdba);
    }
}

// Its administrator shuts the database to one connection by force at
// moments across the upgrade's start (the shutdown is his; the upgrade
// never sends one that ends another's connection): the upgrade finishes,
// or is refused in words with the state his shutdown left (never told that
// the database is no whole one because his shutdown ended a connection
// under way); once he opens it again, the upgrade finishes.
TEST_F(UpgradeRaces, AnAdministratorsForcedShutdownMeetsTheUpgradeInWords)
{
    for (const auto moment : {0ms, 20ms, 50ms, 100ms, 150ms, 400ms, 1000ms, 2500ms}) {
        SCOPED_TRACE("gfix -shut single -force 0 after " + std::to_string(moment.count()) + " ms");
        const Copy db = Fresh("gfix.fdb");
        std::vector<std::unique_ptr<UpgradeCommand>> runs;
        runs.push_back(std::make_unique<UpgradeCommand>(db.owner));
        std::this_thread::sleep_for(moment);  // the moment chosen, not a wait for a state
        const std::string gfix = Gfix(db.sysdba.database, {QStringLiteral("-shut"), QStringLiteral("single"),
                                                           QStringLiteral("-force"), QStringLiteral("0")});
        ASSERT_NO_FATAL_FAILURE(EndedInWords(runs));
        const UpgradeCommand& run = *runs.front();
        if (!Finished(run)) {
            EXPECT_TRUE(Contains(run.Said(), "gfix") || RefusedForAnother(run.Said())) << run.Said();
            EXPECT_FALSE(Contains(run.Said(), "no whole zqDesk database")) << run.Said();
        }
        ServerNeverEnded();
        if (zq::fb::shutModeOf(db.sysdba) != ShutMode::Open) {
            // His shutdown stands: once he opens it, the upgrade runs.
            EXPECT_EQ(Gfix(db.sysdba.database, {QStringLiteral("-online")}), "") << "gfix said: " << gfix;
            UpgradeCommand again(db.owner);
            EXPECT_TRUE(again.End(RunLimit));
            EXPECT_TRUE(Finished(again)) << again.Said();
        }
        UpgradedAndOpen(db.sysdba);
    }
}

// The server stops answering (SIGSTOP) as the upgrade connects and as it
// reads the state (NoAnswerTest stops it while the run looks): each run
// ends within the bound of its calls, in words that say what it changed and
// the state as last known, and once the server goes on the next run
// finishes. (A statement of a schema step has a bound of its own, half an
// hour, as a large database's step may take.)
TEST_F(UpgradeRaces, AServerThatAnswersNothingEndsTheRunWithinItsBoundInWords)
{
    const struct {
        const char* name;
        std::chrono::milliseconds after;  // once the run holds a connection
    } moments[] = {{"as it connects", -1ms}, {"as it reads the state", 0ms}};
    for (const auto& m : moments) {
        SCOPED_TRACE(m.name);
        const Copy db = Fresh("silent.fdb");
        UpgradeCommand run(db.owner);
        ASSERT_TRUE(run.Started());
        if (m.after.count() >= 0) {
            ASSERT_TRUE(zq::test::WaitFor([&] { return m_server->connectedFrom(run.Pid()); }, 60000));
            std::this_thread::sleep_for(m.after);  // the moment chosen, not a wait for a state
        }
        m_server->stop();
        const auto stopped = std::chrono::steady_clock::now();
        const bool ended = run.End(300s);
        const auto took = std::chrono::steady_clock::now() - stopped;
        m_server->resume();
        ASSERT_TRUE(ended) << run.Said();
        EXPECT_LT(took, 200s) << "the bound of a call and its cancel, with room for a loaded machine";
        EXPECT_NE(run.Code(), 0) << run.Said();
        EXPECT_TRUE(Contains(run.Said(), "did not answer") || Contains(run.Said(), "answered neither")
                    || Contains(run.Said(), "cannot be reached"))
            << run.Said();
        EXPECT_TRUE(Contains(run.Said(), "nothing was changed") || Contains(run.Said(), "Nothing was changed")
                    || Contains(run.Said(), "may have changed") || Contains(run.Said(), "had shut"))
            << run.Said();
        UpgradeCommand next(db.owner);
        EXPECT_TRUE(next.End(RunLimit));
        EXPECT_TRUE(Finished(next)) << run.Said() << "\nthen: " << next.Said();
        UpgradedAndOpen(db.sysdba);
    }
}

// The server ends (killed, as a crash ends it) at moments across the run:
// the run ends in words with the state as last known, and once the server
// runs again it holds that state; the next run finishes.
TEST_F(UpgradeRaces, AServerThatEndsUnderTheRunLeavesItSayingTheStateAsLastKnown)
{
    for (const auto moment : {0ms, 300ms, 1500ms, 4000ms, 8000ms}) {
        SCOPED_TRACE("the server killed " + std::to_string(moment.count()) + " ms after the run connected");
        const Copy before = Fresh("lost.fdb");
        UpgradeCommand run(before.owner);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(zq::test::WaitFor([&] { return m_server->connectedFrom(run.Pid()); }, 60000));
        std::this_thread::sleep_for(moment);  // the moment chosen, not a wait for a state
        ::kill(m_server->pid(), SIGKILL);
        ASSERT_TRUE(run.End(RunLimit)) << run.Said();
        m_server->restart();
        m_pid = m_server->pid();
        const Copy db = On("lost.fdb");
        const std::string& said = run.Said();
        if (!Finished(run)) {
            EXPECT_TRUE(SaysTheState(said) || Contains(said, "Nothing was changed")) << said;
            const ShutMode now = zq::fb::shutModeOf(db.sysdba);
            const bool saidOpen = Contains(said, " is open to everyone");
            const bool saidShut = Contains(said, std::string(" is ") + zq::fb::shutModeWords(ShutMode::Single));
            // A run that never read the state says only that it changed
            // nothing: the database is as before, open.
            const bool nothingAndOpen = Contains(said, "Nothing was changed") && now == ShutMode::Open;
            EXPECT_TRUE((now == ShutMode::Open && saidOpen) || (now == ShutMode::Single && saidShut) || nothingAndOpen
                        || Contains(said, "when last seen"))
                << "left " << static_cast<int>(now) << ": " << said;
        }
        UpgradeCommand next(db.owner);
        EXPECT_TRUE(next.End(RunLimit));
        EXPECT_TRUE(Finished(next)) << said << "\nthen: " << next.Said();
        UpgradedAndOpen(db.sysdba);
    }
}

} // namespace upgraderaces
