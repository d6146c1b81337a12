// The upgrade's hold on the database under what an office does meanwhile:
// a colleague's storm of connect attempts at its start, at the re-run of an
// upgrade that stopped and at its end never wedges the database nor gets
// in beside it, and it ends open or says truly why not; a second upgrade
// started while one runs is refused in words or runs alone after it; a run
// that changes nothing (a signal at its start, a transaction in limbo, a
// first step that fails, a login that may not upgrade) leaves each state it
// found, open, shut by its administrator or by an upgrade that stopped,
// exactly as found and says so; the wait for a place a connection holds
// ends and says how long it waited.
#include "ServerUpgradeFixture.h"
#include "UpgradeStorm.h"

#include "core/TerminationSignals.h"
#include "platform/fbcreate/SchemaLevel.h"
#include "platform/fbcreate/ShutMode.h"
#include "platform/fbcreate/UpgradeHold.h"

#include "tests/support/LimboTransaction.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <optional>
#include <thread>

namespace {

using zq::fb::FbSession;
using zq::fb::ShutMode;
using zq::fb::Target;
using namespace zq::upgradetest;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The storm around an upgrade, once at each moment: never wedged, nobody
// in beside it, and it ends finished and open, refused in words naming the
// storm's connections with the database open as found, or said shut.
TEST(UpgradeStorm, AColleaguesStormNeverWedgesItNorGetsInAndItEndsOpenOrSaysWhy)
{
    ZQ_REQUIRE_SERVER();
    const StormBase base;
    for (const StormAt at : {StormAt::Start, StormAt::Rerun, StormAt::End}) {
        SCOPED_TRACE(StormAtName(at));
        const StormRound round = RunStormRound(base, at);
        ASSERT_FALSE(round.wedged) << round.said;
        EXPECT_EQ(round.afterwards, "") << round.said;
        EXPECT_TRUE(round.storm.ended) << "the storm's attempts all returned";
        EXPECT_EQ(round.othersWhileHeld, 0) << "nobody in while it holds the database";
        EXPECT_GT(round.storm.refused, 0);
        if (round.said.empty()) {
            EXPECT_EQ(round.left, ShutMode::Open);
            EXPECT_FALSE(round.unfinishedRow);
        } else if (Contains(round.said, " as it was")) {
            // Refused in words, nothing changed: the state it found.
            EXPECT_TRUE(Contains(round.said, "Nothing was changed") || Contains(round.said, "changed nothing"))
                << round.said;
            EXPECT_EQ(round.left, at == StormAt::Rerun ? ShutMode::Single : ShutMode::Open) << round.said;
            EXPECT_EQ(round.unfinishedRow, at == StormAt::Rerun) << round.said;
        } else {
            EXPECT_EQ(round.left, ShutMode::Single) << round.said;
            EXPECT_TRUE(Contains(round.said, "every attempt found the one connection")) << round.said;
            EXPECT_TRUE(Contains(round.said, "is " + std::string(zq::fb::shutModeWords(ShutMode::Single)) + " now"))
                << round.said;
        }
    }
}

// The database's file copied for a case, as the fixture's owner made it at
// the older build's step; dropped with the object.
class DatabaseCopy
{
public:
    DatabaseCopy(const std::filesystem::path& from, const std::filesystem::path& dir, const std::string& name,
                 const Target& sysdba, const Target& owner)
    {
        const std::filesystem::path file = dir / name;
        std::filesystem::copy_file(from, file, std::filesystem::copy_options::overwrite_existing);
        ::chmod(file.c_str(), 0666);  // the server's, whoever copied it
        m_sysdba = On(sysdba, "localhost:" + file.string());
        owner_ = On(owner, m_sysdba.database);
    }
    ~DatabaseCopy()
    {
        // The server may count a connection that just ended for a moment.
        std::string failed;
        EXPECT_TRUE(zq::test::WaitFor(
            [&] {
                try {
                    AttachWhenFree(m_sysdba).dropDatabase();
                    return true;
                } catch (const zq::fb::FbError& e) {
                    failed = e.what();
                    return false;
                }
            },
            30000))
            << "dropping the copy: " << failed;
    }
    DatabaseCopy(const DatabaseCopy&) = delete;
    DatabaseCopy& operator=(const DatabaseCopy&) = delete;

    static Target On(const Target& login, const std::string& database)
    {
        return Target{database, login.user, login.password};
    }
    const Target& Sysdba() const { return m_sysdba; }
    const Target& Owner() const { return owner_; }
    const std::string& Database() const { return m_sysdba.database; }

private:
    Target m_sysdba, owner_;
};

// zqCreateDb --upgrade as `who`, its password from a file; `signalAfter`
// (where not zero) after its start it is sent SIGTERM, as an administrator
// presses Ctrl+C as soon as he sees it wait.
struct CommandRun {
    int code = -1;
    std::string said;
};

CommandRun RunUpgradeCommand(const Target& who, std::chrono::milliseconds signalAfter = {})
{
    UpgradeCommand command(who);
    CommandRun run;
    if (!command.Started())
        return run;
    if (signalAfter.count() > 0) {
        std::this_thread::sleep_for(signalAfter);  // the moment chosen, not a wait for a state
        command.Signal(SIGTERM);
    }
    if (!command.End(std::chrono::seconds(300))) {
        run.said = "did not end";
        return run;
    }
    run.said = command.Said();
    run.code = command.Code();
    return run;
}

// The states a run may find: open, shut by an upgrade that stopped after its
// first step, shut by its administrator to one connection or to SYSDBA and
// the owner.
enum class Found { Open, StoppedUpgrade, AdminSingle, AdminMulti };

struct FoundCase {
    const char* name;
    Found found;
    ShutMode mode;
};
const FoundCase FoundStates[] = {
    {"open", Found::Open, ShutMode::Open},
    {"shut by an upgrade that stopped", Found::StoppedUpgrade, ShutMode::Single},
    {"shut to one connection by its administrator", Found::AdminSingle, ShutMode::Single},
    {"shut to SYSDBA and the owner by its administrator", Found::AdminMulti, ShutMode::Multi},
};

class UpgradeHoldStates : public ServerUpgrade
{
protected:
    void SetUp() override
    {
        ServerUpgrade::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_template = m_dir->path() / "template.fdb";
        std::filesystem::copy_file(m_dir->path() / "old.fdb", m_template);
    }

    std::unique_ptr<DatabaseCopy> Copy(const std::string& name)
    {
        return std::make_unique<DatabaseCopy>(m_template, m_dir->path(), name, m_sysdba, m_admin);
    }

    // The copy brought into `found`.
    void Bring(const DatabaseCopy& db, Found found)
    {
        switch (found) {
        case Found::Open: return;
        case Found::StoppedUpgrade: {
            zq::fb::UpgradeHooks cut;
            cut.stepBegins = [](FbSession& session, int) { session.detach(); };
            ASSERT_NE(Upgrade(db.Owner(), zq::test::schemaDir(), nullptr, cut), "");
            return;
        }
        case Found::AdminSingle:
        case Found::AdminMulti:
            ASSERT_EQ(Tool(QStringLiteral("gfix"), db.Owner(),
                           {QStringLiteral("-shut"), found == Found::AdminSingle ? "single" : "multi",
                            QStringLiteral("-force"), QStringLiteral("0"), QString::fromStdString(db.Database())}),
                      "");
            return;
        }
    }

    // The unfinished upgrade's row, read as SYSDBA (who gets into the one
    // place once nobody holds it).
    static bool UnfinishedRow(const DatabaseCopy& db)
    {
        auto s = AttachWhenFree(db.Sysdba());
        return s.queryValue("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SCHEMA_STEP'") != "0"
               && s.queryValue("SELECT COUNT(*) FROM SCHEMA_STEP WHERE STEP = 0") != "0";
    }

    std::filesystem::path m_template;
};

// SIGTERM at moments from 5 ms after the command's start to the end of its
// start, in each state it may find: it ends as interrupted before any change
// with the state exactly as found and said so (shut with its unfinished
// upgrade where it was), or as interrupted after a change with the database
// shut and its row, or finished and open; never open with the row or opened
// from a state it found shut without finishing.
TEST_F(UpgradeHoldStates, ASignalAtItsStartLeavesEachStateAsFoundAndSaysIt)
{
    const std::chrono::milliseconds moments[] = {std::chrono::milliseconds(5), std::chrono::milliseconds(20),
                                                 std::chrono::milliseconds(50), std::chrono::milliseconds(100),
                                                 std::chrono::milliseconds(200), std::chrono::milliseconds(400)};
    int beforeAnyChange = 0;
    for (const FoundCase& state : FoundStates) {
        for (const auto moment : moments) {
            SCOPED_TRACE(std::string(state.name) + ", SIGTERM after " + std::to_string(moment.count()) + " ms");
            const auto db = Copy("signal.fdb");
            Bring(*db, state.found);
            ASSERT_EQ(zq::fb::shutModeOf(db->Sysdba()), state.mode);
            const bool rowBefore = UnfinishedRow(*db);
            const CommandRun run = RunUpgradeCommand(db->Owner(), moment);
            const ShutMode left = zq::fb::shutModeOf(db->Sysdba());
            const bool row = UnfinishedRow(*db);
            EXPECT_FALSE(left == ShutMode::Open && row) << "open with an upgrade left unfinished: " << run.said;
            if (run.code == -1) {
                // Ended by the signal's default before the program's first
                // instruction (the dynamic loader at work): nothing ran.
                EXPECT_EQ(run.said, "");
                EXPECT_EQ(left, state.mode);
                EXPECT_EQ(row, rowBefore);
            } else if (run.code == 0) {
                EXPECT_EQ(left, ShutMode::Open) << run.said;
                EXPECT_FALSE(row);
            } else if (Contains(run.said, "before it changed anything")) {
                ++beforeAnyChange;
                EXPECT_EQ(run.code, 1);
                EXPECT_EQ(left, state.mode) << "as found: " << run.said;
                EXPECT_EQ(row, rowBefore) << run.said;
                const std::string words = state.mode == ShutMode::Open ? std::string("open to everyone")
                                                                       : zq::fb::shutModeWords(state.mode);
                EXPECT_TRUE(Contains(run.said, db->Database() + " is " + words)) << run.said;
                EXPECT_TRUE(Contains(run.said, "as it was")) << run.said;
            } else {
                EXPECT_EQ(run.code, 1);
                EXPECT_TRUE(Contains(run.said, "interrupted by SIGTERM before it finished")) << run.said;
                EXPECT_EQ(left, ShutMode::Single) << run.said;
                EXPECT_TRUE(row) << run.said;
            }
        }
    }
    std::printf("%d of %zu runs were interrupted before any change\n", beforeAnyChange,
                std::size(FoundStates) * std::size(moments));
}

// Its administrator shut the database; a run refused for a transaction in
// limbo, and one whose first step fails and is rolled back, leave it shut as
// he left it and say so, "Nothing was changed" true.
TEST_F(UpgradeHoldStates, ARunThatChangesNothingLeavesItsAdministratorsShutdownAsFound)
{
    zq::test::TempDir work(std::filesystem::temp_directory_path(), "zqschema");
    const std::filesystem::path broken =
        BrokenSchema(work.path() / "a", "steps/012_change_origin_and_given_numbers.sql");
    for (const FoundCase& state : FoundStates) {
        if (state.found != Found::AdminSingle && state.found != Found::AdminMulti)
            continue;
        SCOPED_TRACE(state.name);
        {
            SCOPED_TRACE("a transaction in limbo");
            const auto db = Copy("limbo.fdb");
            const std::int64_t limbo = zq::test::LeaveTransactionInLimbo(
                db->Owner(), db->Sysdba(), "UPDATE AOPTION SET \"VALUE\" = \"VALUE\" WHERE NAME = 'DBID'");
            Bring(*db, state.found);
            const std::string refused = Upgrade(db->Owner());
            EXPECT_TRUE(Contains(refused, "left in limbo")) << refused;
            EXPECT_TRUE(Contains(refused, "Nothing was changed")) << refused;
            EXPECT_TRUE(Contains(refused, db->Database() + " is " + zq::fb::shutModeWords(state.mode) + " as it was"))
                << refused;
            EXPECT_EQ(zq::fb::shutModeOf(db->Sysdba()), state.mode);
            EXPECT_FALSE(UnfinishedRow(*db));
            ASSERT_EQ(Tool(QStringLiteral("gfix"), db->Owner(),
                           {QStringLiteral("-online"), QString::fromStdString(db->Database())}),
                      "");
            ASSERT_EQ(Tool(QStringLiteral("gfix"), db->Owner(),
                           {QStringLiteral("-rollback"), QString::number(limbo), QString::fromStdString(db->Database())}),
                      "");
        }
        {
            SCOPED_TRACE("a first step that fails");
            const auto db = Copy("firststep.fdb");
            Bring(*db, state.found);
            const std::string refused = Upgrade(db->Owner(), broken);
            EXPECT_TRUE(Contains(refused, "failed and was rolled back")) << refused;
            EXPECT_TRUE(Contains(refused, db->Database() + " is " + zq::fb::shutModeWords(state.mode) + " as it was"))
                << refused;
            EXPECT_EQ(zq::fb::shutModeOf(db->Sysdba()), state.mode);
            EXPECT_FALSE(UnfinishedRow(*db));
        }
    }
}

// A colleague and a second administrator, who may not upgrade, on the
// database shut by an upgrade that stopped and by its administrator: told in
// words that only SYSDBA or the owner may, the state as found.
TEST_F(UpgradeHoldStates, ALoginThatMayNotUpgradeIsToldSoOnAShutDatabase)
{
    const Target second = SecondAdministrator();
    for (const FoundCase& state : FoundStates) {
        if (state.found == Found::Open)
            continue;
        SCOPED_TRACE(state.name);
        const auto db = Copy("mayNot.fdb");
        Bring(*db, state.found);
        for (const Target& who : {Kim(), second}) {
            SCOPED_TRACE(who.user);
            const std::string refused = Upgrade(DatabaseCopy::On(who, db->Database()));
            EXPECT_TRUE(Contains(refused, "only SYSDBA or the database's owner may upgrade " + db->Database() + "; "
                                              + who.user + " may not"))
                << refused;
            EXPECT_TRUE(Contains(refused, "Nothing was changed")) << refused;
            EXPECT_TRUE(Contains(refused, db->Database() + " is " + zq::fb::shutModeWords(state.mode))) << refused;
            EXPECT_FALSE(Contains(refused, "shutdown\n")) << refused;
            EXPECT_EQ(zq::fb::shutModeOf(db->Sysdba()), state.mode);
        }
        EXPECT_EQ(UnfinishedRow(*db), state.found == Found::StoppedUpgrade);
    }
}

// The owner's own connection holds the one place of a database shut to one
// connection: the upgrade's wait for it ends, says how long it waited and
// what may hold it, and leaves it as found.
TEST_F(UpgradeHoldStates, TheWaitForAPlaceAConnectionHoldsEndsAndSaysSo)
{
    const auto db = Copy("held.fdb");
    Bring(*db, Found::AdminSingle);
    auto holder = FbSession::attach(db->Owner());
    auto upgrade = std::async(std::launch::async, [&] { return Upgrade(db->Sysdba()); });
    ASSERT_EQ(upgrade.wait_for(std::chrono::seconds(120)), std::future_status::ready) << "the wait ends";
    const std::string said = upgrade.get();
    EXPECT_TRUE(Contains(said, "for " + std::to_string(zq::fb::PlaceWait.count()) + " s every attempt found the one "
                                   "connection " + db->Database()))
        << said;
    EXPECT_TRUE(Contains(said, "another \"zqCreateDb --upgrade\" running on it")) << said;
    EXPECT_TRUE(Contains(said, db->Database() + " is " + zq::fb::shutModeWords(ShutMode::Single) + " as it was"))
        << said;
    holder.detach();
    EXPECT_EQ(zq::fb::shutModeOf(db->Sysdba()), ShutMode::Single);
}

// A second upgrade, by SYSDBA, started while the administrator's first one
// is held in its first step, at the first one's opening, and released as
// the second begins: it is refused in words (nothing changed, the first
// then finishes) or runs alone after the first; no connection is ever
// beside either, counted at every step of both and once each has the
// database (the second may find no step left), and neither says the
// database was shut by its administrator.
TEST_F(UpgradeHoldStates, ASecondUpgradeIsRefusedInWordsOrRunsAloneNeverBesideAnother)
{
    enum class Moment { HeldThroughout, ReleasedSoon, AtItsOpening };
    const struct {
        const char* name;
        Moment moment;
    } moments[] = {{"while the first is held throughout", Moment::HeldThroughout},
                   {"while the first is held, released soon after", Moment::ReleasedSoon},
                   {"as the first opens the database", Moment::AtItsOpening}};
    for (const auto& m : moments) {
        SCOPED_TRACE(m.name);
        const auto db = Copy("second.fdb");
        // Kim starts trying once the first upgrade has the database: before,
        // his connections would keep it from starting (named).
        std::optional<ConnectStorm> kim;
        std::atomic<int> others{0};
        std::promise<void> held, release;
        std::shared_future<void> released = release.get_future().share();
        std::string second;
        zq::fb::UpgradeReport secondReport;
        auto count = [&](FbSession& s) { others = std::max(others.load(), OtherConnections(s)); };
        auto runSecond = [&] {
            zq::fb::UpgradeHooks hooks;
            hooks.held = count;  // also where no step is left for it
            hooks.stepBegins = [&](FbSession& s, int) { count(s); };
            second = Upgrade(db->Sysdba(), zq::test::schemaDir(), &secondReport, hooks);
        };
        zq::fb::UpgradeHooks firstHooks;
        bool first = true;
        firstHooks.held = count;
        firstHooks.stepBegins = [&](FbSession& s, int) {
            count(s);
            if (!std::exchange(first, false))
                return;
            kim.emplace(DatabaseCopy::On(Kim(), db->Database()), 2, 0, 1);
            EXPECT_TRUE(kim->Started());
            if (m.moment != Moment::AtItsOpening) {
                held.set_value();
                released.wait();  // a slow step
            }
        };
        if (m.moment == Moment::AtItsOpening)
            firstHooks.reopening = runSecond;
        zq::fb::UpgradeReport firstReport;
        auto firstRun = std::async(std::launch::async,
                                   [&] { return Upgrade(db->Owner(), zq::test::schemaDir(), &firstReport, firstHooks); });
        if (m.moment == Moment::AtItsOpening) {
            EXPECT_EQ(firstRun.get(), "");
        } else {
            ASSERT_EQ(held.get_future().wait_for(std::chrono::minutes(5)), std::future_status::ready)
                << "the first upgrade did not begin: " << firstRun.get();
            auto secondRun = std::async(std::launch::async, runSecond);
            if (m.moment == Moment::ReleasedSoon) {
                release.set_value();  // as the second begins to wait for the one place
                secondRun.get();
            } else {
                secondRun.get();
                release.set_value();
            }
            EXPECT_EQ(firstRun.get(), "");
        }
        ASSERT_TRUE(kim);
        kim->Stop();
        EXPECT_EQ(others.load(), 0) << "nobody beside an upgrade";
        EXPECT_EQ(firstReport.notes, std::vector<std::string>{});
        if (second.empty()) {
            EXPECT_NE(m.moment, Moment::HeldThroughout);
            // Found shut to one connection without an unfinished upgrade,
            // as the first left it between its end and its opening: not
            // said to be its administrator's alone.
            for (const std::string& note : secondReport.notes)
                EXPECT_TRUE(Contains(note, "or another upgrade was about to open it")) << note;
        } else {
            // Refused in words, nothing changed: while the first holds the
            // one place throughout, or, released soon after, where its end
            // took longer than the second's wait (a loaded machine).
            EXPECT_NE(m.moment, Moment::AtItsOpening) << second;
            EXPECT_TRUE(Contains(second, "another \"zqCreateDb --upgrade\" running on it")) << second;
            EXPECT_TRUE(Contains(second, "as it was")) << second;
        }
        EXPECT_EQ(zq::fb::shutModeOf(db->Sysdba()), ShutMode::Open);
        EXPECT_FALSE(UnfinishedRow(*db));
    }
}

} // namespace
