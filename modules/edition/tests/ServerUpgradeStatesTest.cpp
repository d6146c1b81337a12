// What an upgrade on the server finds the database in and leaves it in.
// It ends open to everyone whatever a colleague tries meanwhile: his
// program starting and his own client trying again and again, each attempt
// refused, take for a moment the one place the shut database allows, and
// neither the upgrade's start on a database an upgrade left shut nor its
// opening at the end is lost to them. A transaction left in limbo is named
// before anything changes, with the tool that ends it. Each state its
// administrator shut it in is said by the upgrade and by the programs, as
// the owner and as a colleague: shut in full it is refused, naming
// gfix -online; shut to one connection or to SYSDBA and the owner, it is
// opened and the upgrade says so. A connection left open keeps it from
// starting, and it says so within moments; a file that is no zqDesk
// database is refused and left open.
#include "ServerUpgradeFixture.h"

#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"
#include "core/db/DatabaseShut.h"
#include "platform/fbcreate/ShutMode.h"
#include "platform/fbcreate/SchemaLevel.h"

#include "tests/support/LimboTransaction.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using zq::fb::FbSession;
using zq::fb::Target;
using namespace zq::upgradetest;

// A colleague trying to connect again and again, as his program starting
// and his script retrying do: with his own client (the client library) and
// with the program's connection (ODBC), each on threads of their own, from
// Start until the end of the object.
class ConnectAttempts
{
public:
    ConnectAttempts(Target login, std::string odbc) : m_login(std::move(login)), m_odbc(std::move(odbc)) {}
    ~ConnectAttempts() { Stop(); }
    ConnectAttempts(const ConnectAttempts&) = delete;
    ConnectAttempts& operator=(const ConnectAttempts&) = delete;

    void Start()
    {
        for (int i = 0; i < 2; ++i)
            m_threads.emplace_back([this] { Try([this] { FbSession::attach(m_login); }); });
        m_threads.emplace_back([this] {
            Try([this] {
                CExtDatabase program(CExtDatabase::Firebird);
                if (!program.OpenEx(QString::fromStdString(m_odbc)))
                    throw zq::fb::FbError("refused");
                program.Close();
            });
        });
    }
    void Stop()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
        m_threads.clear();
    }
    int Refused() const { return m_refused; }
    int Connected() const { return m_connected; }

private:
    template <typename Connect>
    void Try(Connect connect)
    {
        while (!m_stop) {
            try {
                connect();
                ++m_connected;
            } catch (const zq::fb::FbError&) {
                ++m_refused;
            } catch (const CDBException&) {
                ++m_refused;
            }
        }
    }

    Target m_login;
    std::string m_odbc;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_refused{0}, m_connected{0};
    std::vector<std::thread> m_threads;
};

// Kim keeps trying from before the run of an upgrade that stopped until
// after it has opened the database: it takes the database from among his
// attempts, finishes, and, held between its last change and the opening
// while his attempts go on, opens it all the same, without a warning.
TEST_F(ServerUpgrade, ItEndsOpenToEveryoneWhateverAColleagueTriesMeanwhile)
{
    zq::fb::UpgradeHooks cut;
    cut.stepBegins = [](FbSession& session, int) { session.detach(); };
    ASSERT_NE(Upgrade(m_sysdba, zq::test::schemaDir(), nullptr, cut), "");
    ASSERT_EQ(ShutdownMode(), "2");

    ConnectAttempts kim(Kim(), zq::test::odbcConnectString(m_database, m_kim.toStdString(), m_password.toStdString()));
    kim.Start();
    ASSERT_TRUE(zq::test::WaitFor([&] { return kim.Refused() >= 20; }, 60000));
    // Counted just before the opening: from there on Kim's loop may get in
    // before the call has returned, as it should.
    int refusedBefore = 0;
    int connectedWhileHeld = -1;
    zq::fb::UpgradeHooks hooks;
    hooks.reopening = [&] {
        refusedBefore = kim.Refused();
        EXPECT_TRUE(zq::test::WaitFor([&] { return kim.Refused() >= refusedBefore + 30; }, 60000));
        connectedWhileHeld = kim.Connected();
    };
    zq::fb::UpgradeReport report;
    ASSERT_EQ(Upgrade(m_sysdba, zq::test::schemaDir(), &report, hooks), "");
    EXPECT_EQ(report.fromStep, 11);
    EXPECT_EQ(report.toStep, zq::fb::ProgramSchemaLevel);
    EXPECT_EQ(report.warnings, std::vector<std::string>{});
    EXPECT_EQ(report.notes, std::vector<std::string>{});
    EXPECT_EQ(connectedWhileHeld, 0) << "nobody gets in while it runs";
    EXPECT_TRUE(zq::test::WaitFor([&] { return kim.Connected() > 0; }, 60000));
    kim.Stop();
    EXPECT_EQ(ShutdownMode(), "0");
    EXPECT_EQ(KimsProgramRefused(ProgramChecks::AsAtItsStart), "");
}

// A transaction left in limbo, on the older database and on a current one:
// the upgrade, by SYSDBA or the administrator, is refused before anything
// changes, naming it and gfix, which lists and ends it; the database stays
// open; once it is ended the upgrade finishes.
TEST_F(ServerUpgrade, ATransactionLeftInLimboIsNamedAndNothingChanges)
{
    const struct {
        const char* what;
        Target who;
    } runs[] = {{"older, SYSDBA", m_sysdba}, {"current, the administrator", m_admin}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        const std::int64_t limbo = zq::test::LeaveTransactionInLimbo(
            m_admin, m_sysdba, "UPDATE AOPTION SET \"VALUE\" = \"VALUE\" WHERE NAME = 'DBID'");
        std::vector<std::string> found;
        {
            auto s = Admin();
            found = Schema(s);
        }
        const std::string refused = Upgrade(run.who);
        for (const std::string& said :
             {"a transaction is left in limbo in " + m_database + " (" + std::to_string(limbo) + ")",
              "\"gfix -list " + m_database + "\"", "\"gfix -commit N " + m_database + "\"",
              "\"gfix -rollback N " + m_database + "\"", std::string("Nothing was changed")})
            EXPECT_NE(refused.find(said), std::string::npos) << said << "\nin: " << refused;
        {
            auto s = Admin();
            EXPECT_EQ(Schema(s), found) << "nothing changed, no row of an unfinished upgrade";
        }
        EXPECT_EQ(ShutdownMode(), "0");
        EXPECT_EQ(KimsProgramRefused(), "");
        // Ended as the words say.
        ASSERT_EQ(Tool(QStringLiteral("gfix"), m_admin,
                       {QStringLiteral("-rollback"), QString::number(limbo), QString::fromStdString(m_database)}),
                  "");
        ASSERT_EQ(Upgrade(run.who), "");
        EXPECT_EQ(ShutdownMode(), "0");
    }
}

// The administrator shut the (current) database with gfix: in full, to one
// connection, or to SYSDBA and the owner. Kim's program is refused as it
// connects, in words that name gfix -online; the administrator's program
// too, where it cannot work (shut in full; shut to one connection, which it
// got into: its next connections would be refused); shut to SYSDBA and
// the owner it works. The upgrade refuses a database shut in full, naming
// gfix -online, and leaves it so; the other two it opens to everyone and
// says so.
TEST_F(ServerUpgrade, EachStateItsAdministratorShutItInIsSaidByTheUpgradeAndThePrograms)
{
    ASSERT_EQ(Upgrade(m_admin), "");
    const std::string everyone = zq::db::DatabaseShutRefusal().toStdString();
    const std::string toOne = zq::db::DatabaseShutToOneRefusal().toStdString();
    const struct {
        const char* mode;
        zq::fb::ShutMode state;
        std::string adminsProgram;  // the start of its refusal; empty where it works
        const char* upgradeSays;    // the upgrade's refusal, or its note where it opens it
    } states[] = {
        {"full", zq::fb::ShutMode::Full, everyone, "is shut in full by its administrator (gfix -shut full)"},
        {"single", zq::fb::ShutMode::Single, toOne,
         "was shut to all but one connection of SYSDBA or its owner (single-user maintenance)"},
        {"multi", zq::fb::ShutMode::Multi, "",
         "was shut to every login but SYSDBA and its owner (multi-user maintenance)"},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.mode);
        ASSERT_EQ(Tool(QStringLiteral("gfix"), m_admin,
                       {QStringLiteral("-shut"), QString::fromLatin1(state.mode), QStringLiteral("-force"),
                        QStringLiteral("0"), QString::fromStdString(m_database)}),
                  "");
        ASSERT_EQ(zq::fb::shutModeOf(m_admin), state.state);
        const std::string kim = KimsProgramRefused(ProgramChecks::AsAtItsStart);
        EXPECT_EQ(kim.rfind(everyone + "\n", 0), 0u) << kim;
        EXPECT_NE(everyone.find("\"gfix -online\""), std::string::npos);
        const std::string admins = AdminsProgramRefused();
        if (state.adminsProgram.empty())
            EXPECT_EQ(admins, "");
        else
            EXPECT_EQ(admins.rfind(state.adminsProgram, 0), 0u) << admins;

        zq::fb::UpgradeReport report;
        const std::string refused = Upgrade(m_admin, zq::test::schemaDir(), &report);
        if (state.state == zq::fb::ShutMode::Full) {
            EXPECT_NE(refused.find(state.upgradeSays), std::string::npos) << refused;
            EXPECT_NE(refused.find("\"gfix -online " + m_database + "\""), std::string::npos) << refused;
            EXPECT_NE(refused.find("Nothing was changed"), std::string::npos) << refused;
            EXPECT_EQ(zq::fb::shutModeOf(m_admin), zq::fb::ShutMode::Full) << "left as its administrator shut it";
            // A colleague, who may not upgrade it open either, is told so,
            // not to open it with gfix, which he may not do.
            const std::string kims = Upgrade(Kim());
            EXPECT_NE(kims.find("may upgrade " + m_database + "; " + m_kim.toStdString() + " may not"), std::string::npos)
                << kims;
            EXPECT_EQ(kims.find("gfix -online"), std::string::npos) << kims;
            EXPECT_NE(kims.find(m_database + " is shut to every connection (full shutdown) as it was"), std::string::npos)
                << kims;
            ASSERT_EQ(Tool(QStringLiteral("gfix"), m_admin, {QStringLiteral("-online"), QString::fromStdString(m_database)}),
                      "");
        } else {
            ASSERT_EQ(refused, "");
            ASSERT_EQ(report.notes.size(), 1u);
            EXPECT_NE(report.notes.front().find(state.upgradeSays), std::string::npos) << report.notes.front();
            EXPECT_NE(report.notes.front().find("it is open to everyone now"), std::string::npos) << report.notes.front();
        }
        EXPECT_EQ(ShutdownMode(), "0");
        EXPECT_EQ(KimsProgramRefused(ProgramChecks::AsAtItsStart), "");
    }
}

// Kim's program stays connected: the upgrade gives up after the server's
// moment for the others to go (about two seconds), naming him, rather than
// waiting; a hang would end the wait here.
TEST_F(ServerUpgrade, AProgramStayingConnectedIsNamedWithinMoments)
{
    ASSERT_NE(KimsProgram(), nullptr);
    QElapsedTimer clock;
    clock.start();
    auto refused = std::async(std::launch::async, [&] { return Upgrade(m_sysdba); });
    ASSERT_EQ(refused.wait_for(std::chrono::seconds(120)), std::future_status::ready);
    const std::string said = refused.get();
    std::printf("The upgrade gave up after %.1f s\n", static_cast<double>(clock.elapsed()) / 1000.0);
    EXPECT_NE(said.find("1 other connection uses " + m_database + ": " + m_kim.toStdString() + " ("), std::string::npos)
        << said;
    EXPECT_EQ(ShutdownMode(), "0");
}

// A database of the server that is no zqDesk database: refused, and open to
// everyone as it was.
TEST_F(ServerUpgrade, AFileThatIsNoZqDeskDatabaseIsRefusedAndLeftOpen)
{
    const Target other{"localhost:" + (m_dir->path() / "other.fdb").string(), "SYSDBA", m_sysdba.password};
    FbSession::create(other).detach();
    const std::string refused = Upgrade(other);
    EXPECT_NE(refused.find(other.database + " is no zqDesk database (it has no table AOPTION)"), std::string::npos)
        << refused;
    auto s = FbSession::attach(other);
    EXPECT_EQ(s.queryValue("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "0");
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SCHEMA_STEP'"), "0");
    s.dropDatabase();
}

} // namespace
