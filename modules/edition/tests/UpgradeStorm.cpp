// The storm program run around an upgrade, and one round of it.
#include "UpgradeStorm.h"

#include "ServerUpgradeFixture.h"

#include "core/TerminationSignals.h"
#include "platform/fbcreate/DatabaseUpgrade.h"

#include "tests/support/ScratchDatabase.h"
#include "tests/support/TempDir.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

namespace zq::upgradetest {
namespace {

using zq::fb::FbSession;
using zq::fb::Target;

// The running binary's link is followed two directories up, then down into tests: /b/bench/run
// gives /b/tests/zqConnectStorm. A caller's binary must therefore sit in a directory beside tests.
std::filesystem::path StormProgram()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "tests" / "zqConnectStorm";
}

// Whether SYSDBA gets into the database within 30 s; an attach that never
// returns is left to its thread.
bool SysdbaGetsIn(const Target& sysdba)
{
    // Shared with the thread, so the promise outlives this function when the wait below gives up
    // first.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> answered = done->get_future();
    std::thread([sysdba, done] {
        try {
            FbSession::attach(sysdba).detach();
        } catch (const zq::fb::FbError&) {
        }
        // Reached after an FbError too: a refusal counts as an answer, and only an attach still
        // pending after 30 s makes the result false.
        done->set_value();
    }).detach();
    return answered.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}

Target On(const Target& login, const std::string& database) { return Target{database, login.user, login.password}; }

// A copy of the template for one round, dropped with the object where the
// server lets it (a wedged database it does not).
class RoundDatabase
{
public:
    explicit RoundDatabase(const StormBase& base)
        : m_dir("/var/tmp/zqdesk-fb", "zqstorm", zq::test::TempDir::Access::Everyone)
    {
        const std::filesystem::path file = m_dir.path() / "old.fdb";
        std::filesystem::copy_file(base.file, file);
        ::chmod(file.c_str(), 0666);  // the server's, whoever copied it
        const std::string database = "localhost:" + file.string();
        sysdba = On(base.sysdba, database);
        owner = On(base.owner, database);
        colleague = On(base.colleague, database);
    }
    // The body runs before m_dir is destroyed, so the database is dropped while its directory
    // object still exists.
    ~RoundDatabase()
    {
        if (wedged)
            return;  // nothing gets in: the server must be restarted
        try {
            FbSession::attach(sysdba).dropDatabase();
        } catch (const zq::fb::FbError&) {
        }
    }
    RoundDatabase(const RoundDatabase&) = delete;
    RoundDatabase& operator=(const RoundDatabase&) = delete;

    Target sysdba, owner, colleague;
    // Set by RunStormRound() once its probe gets no answer; without it the destructor would attach
    // to that database and could hang.
    bool wedged = false;

private:
    zq::test::TempDir m_dir;
};

} // namespace

ConnectStorm::ConnectStorm(const Target& login, int client, int odbc, int program)
{
    // The program is given the path of a password file, not the password, which would otherwise
    // show in the process list. The directory is closed to other users before the file is written
    // into it.
    m_secrets = std::filesystem::temp_directory_path() / ("zqstorm-" + Random("p"));
    std::filesystem::create_directories(m_secrets);
    ::chmod(m_secrets.c_str(), 0700);
    std::ofstream(m_secrets / "password") << login.password << '\n';
    // Has to come before start(): a child inherits the signal mask, and Stop() relies on SIGTERM
    // reaching the program.
    zq::UnblockSignalsInChild(m_process);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QString::fromStdString(StormProgram().string()),
                    {QString::fromStdString(login.database), QString::fromStdString(login.user),
                     QString::fromStdString((m_secrets / "password").string()), QString::number(client),
                     QString::number(odbc), QString::number(program)});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!m_started && std::chrono::steady_clock::now() < deadline && m_process.state() != QProcess::NotRunning) {
        // A line already buffered is taken first, since waitForReadyRead() waits for new data
        // only. Any other line than "started" keeps the loop going until the minute is over or the
        // program has ended; Started() then stays false.
        if (m_process.canReadLine() || m_process.waitForReadyRead(1000))
            m_started = m_process.readLine().trimmed() == "started";
    }
}

ConnectStorm::~ConnectStorm()
{
    // The program must be gone before the directory with its password file is removed. The removal
    // takes an error_code because a destructor must not throw.
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(m_secrets, ignored);
}

ConnectStorm::Counts ConnectStorm::Stop()
{
    // A second call, such as the destructor's after RunStormRound() has stopped the storm, returns
    // the counts of the first.
    if (m_stopped)
        return m_counts;
    m_stopped = true;
    m_process.terminate();
    // With the second wait after kill(), a stop can take up to 40 s.
    if (m_process.waitForFinished(20000)) {
        const QList<QByteArray> words = m_process.readAllStandardOutput().trimmed().split(' ');
        // The output has four words: "connected 12 refused 340" gives connected 12 and refused
        // 340. Anything else, such as a "started" line the constructor never read, leaves ended
        // false and both counts 0.
        m_counts.ended = words.size() == 4 && words[0] == "connected";
        if (m_counts.ended) {
            m_counts.connected = words[1].toLong();
            m_counts.refused = words[3].toLong();
        }
    } else {
        m_process.kill();
        m_process.waitForFinished(20000);
    }
    return m_counts;
}

const char* StormAtName(StormAt at)
{
    switch (at) {
    case StormAt::Start: return "at the start of an upgrade of an open database";
    case StormAt::Rerun: return "at the re-run of an upgrade that stopped";
    case StormAt::End: return "at the end, as it opens the database";
    }
    return "";
}

StormBase::StormBase() : m_dir(std::make_unique<zq::test::TempDir>("/var/tmp/zqdesk-fb", "zqstormbase",
                                                                    zq::test::TempDir::Access::Everyone))
{
    file = m_dir->path() / "old.fdb";
    const std::string database = "localhost:" + file.string();
    sysdba = Target{database, "SYSDBA", zq::test::serverAdminPassword()};
    owner = Target{database, Random("ZQCHIEF"), Random("Pw")};
    colleague = Target{database, Random("ZQKIM"), Random("Pw")};
    // This comes before the colleague's login, as the statement below is run through an attachment
    // to the new database.
    MakeOlderDatabase(sysdba, owner);
    FbSession::attach(sysdba).executeLoginStatement(
        "CREATE USER " + colleague.user + " PASSWORD '" + colleague.password + "'", "making the colleague's login");
}

// Defined here, where TempDir is a complete type, which the unique_ptr in the header needs. The
// logins belong to the server and would outlive the database, so they are dropped first, through
// the session that then drops the database.
StormBase::~StormBase()
{
    try {
        auto s = FbSession::attach(sysdba);
        for (const std::string& login : {colleague.user, owner.user})
            s.executeLoginStatement("DROP USER " + login, "removing the storm's login");
        s.dropDatabase();
    } catch (const zq::fb::FbError&) {
    }
}

StormRound RunStormRound(const StormBase& base, StormAt at)
{
    // Declared before the storm, so destroyed after it: the storm is stopped before the database
    // is dropped, also when an exception leaves this function.
    RoundDatabase db(base);
    if (at == StormAt::Rerun) {
        zq::fb::UpgradeHooks cut;
        // Detaching the session as a step begins breaks the upgrade off there. The error is
        // expected, and the database is left for the run below to finish.
        cut.stepBegins = [](FbSession& session, int) { session.detach(); };
        try {
            zq::fb::upgradeDatabase(db.owner, zq::test::schemaDir(), cut);
        } catch (const zq::fb::FbError&) {
        }
    }
    std::unique_ptr<ConnectStorm> storm;
    // The constructor waits for the program's "started", so the upgrade goes on only once attempts
    // are being made, or after a minute at most.
    auto blow = [&] { storm = std::make_unique<ConnectStorm>(db.colleague, 16, 2, 2); };
    StormRound round;
    zq::fb::UpgradeHooks hooks;
    auto count = [&](FbSession& session) {
        // Keeps the highest number seen at any call: 0, 3, 1 gives 3.
        round.othersWhileHeld = std::max(round.othersWhileHeld, OtherConnections(session));
    };
    hooks.held = count;
    hooks.stepBegins = [&](FbSession& session, int) { count(session); };
    // At End the storm starts from inside upgradeDatabase(). An upgrade that fails before that
    // hook leaves storm null, hence the check before Stop().
    if (at == StormAt::End)
        hooks.reopening = blow;
    else
        blow();
    try {
        zq::fb::upgradeDatabase(db.owner, zq::test::schemaDir(), hooks);
    } catch (const zq::fb::FbError& e) {
        round.said = e.what();
    }
    if (storm)
        round.storm = storm->Stop();
    // Probed only after the storm has stopped, so its attempts do not compete with SYSDBA's. A
    // wedged round returns early, with left still Unknown and no further attach.
    round.wedged = db.wedged = !SysdbaGetsIn(db.sysdba);
    if (round.wedged)
        return round;
    round.left = zq::fb::shutModeOf(db.sysdba);
    // The storm has ended: SYSDBA gets into the one place too.
    try {
        auto s = AttachWhenFree(db.sysdba);
        // The table is looked up first because selecting from a missing one is an error: a count
        // of "0" there ends the test with false and the second query is not run.
        round.unfinishedRow =
            s.queryValue("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SCHEMA_STEP'") != "0"
            && s.queryValue("SELECT COUNT(*) FROM SCHEMA_STEP WHERE STEP = 0") != "0";
    } catch (const zq::fb::FbError& e) {
        round.afterwards = e.what();
    }
    return round;
}

} // namespace zq::upgradetest
