// An upgrade on the server of a database an older build made (the schema of
// main 5fb1c49, at step 11, kept as tests/schema/fixtures/schema-5fb1c49)
// by its administrator, whose colleague's login was made the program's way
// before: the upgrade, by SYSDBA or by the administrator, finishes and a
// second run changes nothing; the colleague then makes a note, saves it and
// deletes it through the program's writers, and writes none of the tables no
// login is granted. It does not start while a program is connected, nor as a
// login that is neither SYSDBA nor the database's owner (a second
// administrator; the administrator of a database SYSDBA restored with gbak),
// nor while a colleague holds a transaction he began before it; it runs
// alone, the colleague who tries meanwhile refused in words; and one
// that stops leaves the database as it found it, or shut to the colleague
// until the next run finishes it, while the program refuses to open it.
#include "ServerUpgradeFixture.h"

#include "ServerLogins.h"

#include "core/CZQException.h"
#include "core/db/DatabaseShut.h"
#include "facade/SchemaLevel.h"
#include "platform/fbcreate/FbDatabaseCreator.h"
#include "platform/fbcreate/SchemaLevel.h"

#include "tests/support/LaterSteps.h"
#include "tests/support/TableReservation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using zq::fb::FbSession;
using zq::fb::Target;
using namespace zq::upgradetest;

TEST_F(ServerUpgrade, AsSysdbaOrTheAdministratorItFinishesAndAColleagueWorksAsBefore)
{
    // Not while Kim's program is connected: he is named, nothing changes.
    ASSERT_NE(KimsProgram(), nullptr);
    std::vector<std::string> found;
    {
        auto s = Admin();
        found = Schema(s);
    }
    const std::string refused = Upgrade(m_sysdba);
    EXPECT_NE(refused.find("1 other connection uses " + m_database + ": " + m_kim.toStdString() + " ("), std::string::npos)
        << refused;
    EXPECT_NE(refused.find("ask everyone to close zqDesk, then run the upgrade again"), std::string::npos) << refused;
    {
        auto s = Admin();
        EXPECT_EQ(Schema(s), found) << "nothing changed";
    }
    KimCloses();

    std::vector<std::string> upgraded;
    const struct {
        const char* who;
        Target target;
        int from;
    } runs[] = {{"SYSDBA", m_sysdba, 11}, {"SYSDBA again", m_sysdba, zq::fb::ProgramSchemaLevel},
                {"the administrator", m_admin, zq::fb::ProgramSchemaLevel}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.who);
        zq::fb::UpgradeReport report;
        ASSERT_EQ(Upgrade(run.target, zq::test::schemaDir(), &report), "");
        EXPECT_EQ(report.fromStep, run.from);
        EXPECT_EQ(report.toStep, zq::fb::ProgramSchemaLevel);
        auto s = Admin();
        if (upgraded.empty())
            upgraded = Schema(s);
        else
            EXPECT_EQ(Schema(s), upgraded) << "a second run changes nothing";
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM SCHEMA_STEP WHERE STEP = 0"), "0");

        // Kim works as before, in a program started after the upgrade.
        CDynDatabase* kim = KimsProgram();
        ASSERT_NE(kim, nullptr);
        EXPECT_NO_THROW(zq::facade::CheckSchemaLevel(kim->m_database));
        EXPECT_EQ(KimWorks(*kim), "");
        KimCloses();
    }

    // The tables the database keeps for itself stay closed to his login.
    auto kim = FbSession::attach(Target{m_database, m_kim.toStdString(), m_password.toStdString()});
    for (const char* write : {"INSERT INTO ZQ_OWN_WRITE (RID, FROM_VERSION, TO_VERSION) VALUES (1, 1, 2)",
                              "INSERT INTO ZQ_GIVEN_NUMBER (FIRST_NUMBER, LAST_NUMBER) VALUES (1, 999999999)",
                              "INSERT INTO ZQ_RECORD_EXISTS (ID) VALUES (999999998)"}) {
        SCOPED_TRACE(write);
        try {
            kim.execute(write);
            ADD_FAILURE() << "stored";
        } catch (const zq::fb::FbError& e) {
            EXPECT_NE(std::string(e.what()).find("no permission"), std::string::npos) << e.what();
        }
    }
}

// What older scripts granted PUBLIC, as they granted it: by the administrator.
const char* const OldPublicGrants[] = {
    "GRANT EXECUTE ON PROCEDURE JOURNAL_FOLD TO PUBLIC", "GRANT SELECT ON JCOUNT TO PUBLIC",
    "GRANT SELECT ON JSTATE TO PUBLIC", "GRANT SELECT ON JTABLE TO PUBLIC", "GRANT SELECT ON JDELETE TO PUBLIC",
    "GRANT SELECT, INSERT, DELETE ON CONNTMP TO PUBLIC", "GRANT EXECUTE ON FUNCTION FOLDLATIN TO PUBLIC",
    "GRANT EXECUTE ON FUNCTION STRINGLIKE TO PUBLIC", "GRANT EXECUTE ON FUNCTION STRING2LIKE TO PUBLIC"};

// What PUBLIC holds on the database's own objects.
std::vector<std::string> PublicGrants(FbSession& s)
{
    return s.queryColumn("SELECT DISTINCT TRIM(RDB$PRIVILEGE) || ' ' || TRIM(RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES "
                         "WHERE RDB$USER = 'PUBLIC' AND RDB$RELATION_NAME NOT STARTING WITH 'RDB$' AND RDB$RELATION_NAME "
                         "NOT STARTING WITH 'MON$' AND RDB$RELATION_NAME NOT STARTING WITH 'SEC$' ORDER BY 1");
}

// An older database whose PUBLIC still holds what older scripts granted it,
// restored by SYSDBA as a backup routine does: its administrator's upgrade,
// with Kim's program connected and with none, is refused before anything
// changes, naming who may run it; SYSDBA's finishes, PUBLIC keeps none of
// the old grants, and Kim's program opens the database and works.
TEST_F(ServerUpgrade, OfADatabaseSysdbaRestoredOnlySysdbaRunsItAndPublicKeepsNoOldGrant)
{
    {
        auto s = Admin();
        for (const char* grant : OldPublicGrants)
            s.execute(grant);
        ASSERT_EQ(PublicGrants(s).size(), 11u);
    }
    RestoreAsSysdba();
    ASSERT_EQ(Sysdba().queryValue("SELECT TRIM(MON$OWNER) FROM MON$DATABASE"), "SYSDBA");
    std::vector<std::string> found;
    {
        auto s = Admin();
        found = Schema(s);
    }
    for (const bool kimConnected : {true, false}) {
        SCOPED_TRACE(kimConnected ? "Kim connected" : "none connected");
        if (kimConnected) {
            ASSERT_NE(KimsProgram(), nullptr);
        }
        const std::string refused = Upgrade(m_admin);
        KimCloses();
        EXPECT_NE(refused.find("only SYSDBA, the database's owner, may upgrade " + m_database + "; " + m_admin.user
                               + " may not"),
                  std::string::npos)
            << refused;
        EXPECT_NE(refused.find("(the database administrator " + m_admin.user + " does not own it"), std::string::npos)
            << refused;
        EXPECT_NE(refused.find("Nothing was changed"), std::string::npos) << refused;
        auto s = Admin();
        EXPECT_EQ(Schema(s), found) << "nothing changed, no row of an unfinished upgrade";
    }

    ASSERT_EQ(Upgrade(m_sysdba), "");
    {
        auto s = Admin();
        EXPECT_EQ(PublicGrants(s), std::vector<std::string>{});
    }
    CDynDatabase* kim = KimsProgram();
    ASSERT_NE(kim, nullptr);
    EXPECT_NO_THROW(zq::facade::CheckSchemaLevel(kim->m_database));
    EXPECT_EQ(KimWorks(*kim), "");
}

// A second administrator, named in AOPTION only, neither owns the database
// nor sees the others' connections: his upgrade is refused before anything
// changes, naming the owner; the owner's finishes, and Kim's program opens
// the database after.
TEST_F(ServerUpgrade, OfASecondAdministratorIsRefusedBeforeAnythingChanges)
{
    const Target second = SecondAdministrator();
    std::vector<std::string> found;
    {
        auto s = Admin();
        found = Schema(s);
    }
    const std::string refused = Upgrade(second);
    EXPECT_NE(refused.find("only SYSDBA or the database's owner " + m_admin.user + " may upgrade " + m_database + "; "
                           + second.user + " may not"),
              std::string::npos)
        << refused;
    EXPECT_NE(refused.find("(the database administrator " + second.user + " does not own it"), std::string::npos)
        << refused;
    {
        auto s = Admin();
        EXPECT_EQ(Schema(s), found) << "nothing changed, no row of an unfinished upgrade";
    }

    ASSERT_EQ(Upgrade(m_admin), "");
    CDynDatabase* kim = KimsProgram();
    ASSERT_NE(kim, nullptr);
    EXPECT_NO_THROW(zq::facade::CheckSchemaLevel(kim->m_database));
    EXPECT_EQ(KimWorks(*kim), "");
}

TEST_F(ServerUpgrade, OneThatStopsLeavesTheDatabaseAsFoundOrTheNextRunFinishesIt)
{
    zq::test::TempDir work(std::filesystem::temp_directory_path(), "zqschema");
    std::vector<std::string> found;
    {
        auto s = Admin();
        found = Schema(s);
    }

    // Its first step fails: rolled back, nothing else was done, the database
    // open to everyone again.
    const std::string firstStep = Upgrade(m_sysdba, BrokenSchema(work.path() / "a", "steps/012_change_origin_and_given_numbers.sql"));
    EXPECT_NE(firstStep.find("schema step 012_change_origin_and_given_numbers.sql failed and was rolled back; the "
                             "database stays at step 11"),
              std::string::npos)
        << firstStep;
    EXPECT_EQ(firstStep.find("The upgrade stopped before it finished"), std::string::npos) << firstStep;
    {
        auto s = Admin();
        EXPECT_EQ(Schema(s), found) << "as it was found";
    }
    EXPECT_EQ(ShutdownMode(), "0");
    EXPECT_EQ(KimsProgramRefused(), "");

    // Its connection ends in its first step, as when the server ends it or
    // the link breaks: the row of an unfinished upgrade stays, it says so,
    // and the database stays shut to Kim.
    zq::fb::UpgradeHooks cut;
    cut.stepBegins = [](FbSession& session, int) { session.detach(); };
    const std::string ended = Upgrade(m_sysdba, zq::test::schemaDir(), nullptr, cut);
    EXPECT_NE(ended.find("The upgrade stopped before it finished; zqDesk does not open " + m_database + " until it has."),
              std::string::npos)
        << ended;
    EXPECT_NE(ended.find("Until then the database stays shut to every login but SYSDBA and its owner"), std::string::npos)
        << ended;
    EXPECT_EQ(Admin().queryValue("SELECT COUNT(*) FROM SCHEMA_STEP WHERE STEP = 0"), "1");
    EXPECT_EQ(ShutdownMode(), "2");

    // A script after the steps fails: the program refuses the database
    // until an upgrade finishes, and the next one does.
    const std::string late = Upgrade(m_sysdba, BrokenSchema(work.path() / "b", "970_grants.sql"));
    EXPECT_NE(late.find("The upgrade stopped before it finished; zqDesk does not open " + m_database
                        + " until it has. Mend what stopped it and run \"zqCreateDb --upgrade\" again"),
              std::string::npos)
        << late;
    // Kim's program is refused as it connects, in its own words; the
    // administrator's, which the server lets in, refuses the database itself.
    const std::string kimRefused = KimsProgramRefused();
    EXPECT_EQ(kimRefused.rfind(zq::db::DatabaseShutRefusal().toStdString() + "\n", 0), 0u) << kimRefused;
    {
        zq::editiontest::ServerLogins logins(m_admin);
        try {
            zq::facade::CheckSchemaLevel(logins.Admin().m_database);
            ADD_FAILURE() << "opened";
        } catch (const CZQException& e) {
            EXPECT_EQ(e.GetMessage(), zq::facade::UnfinishedUpgradeRefusal());
        }
    }
    zq::fb::UpgradeReport report;
    ASSERT_EQ(Upgrade(m_sysdba, zq::test::schemaDir(), &report), "");
    EXPECT_EQ(report.fromStep, 11) << "the upgrade it finished began at step 11";
    EXPECT_FALSE(report.resumedBegun.empty());
    EXPECT_EQ(Admin().queryValue("SELECT COUNT(*) FROM SCHEMA_STEP WHERE STEP = 0"), "0");
    EXPECT_EQ(ShutdownMode(), "0");
    CDynDatabase* kim = KimsProgram();
    ASSERT_NE(kim, nullptr);
    EXPECT_NO_THROW(zq::facade::CheckSchemaLevel(kim->m_database));
    EXPECT_EQ(KimWorks(*kim), "");
}

// The upgrade has the database to itself from its first change to its
// last, by SYSDBA from step 11 and by the administrator from step 18 (the
// key of an occurrence's task taken back): Kim, who starts his program or
// attaches with his login while a step is about to run, is refused in
// words, the program's own and the server's; the upgrade finishes and Kim
// works after it.
TEST_F(ServerUpgrade, ItRunsAloneAColleagueTryingMeanwhileIsRefusedInWordsAndItFinishes)
{
    const struct {
        const char* who;
        Target target;
        int from;
    } runs[] = {{"SYSDBA", m_sysdba, 11}, {"the administrator", m_admin, 18}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.who);
        if (run.from == 18) {
            auto s = Admin();
            zq::test::TakeBackOccurrenceTaskKey(s);
        }
        std::vector<int> steps;
        std::vector<std::string> programRefused, loginRefused;
        zq::fb::UpgradeHooks hooks;
        hooks.stepBegins = [&](FbSession&, int step) {
            steps.push_back(step);
            programRefused.push_back(KimsProgramRefused());
            try {
                FbSession::attach(Kim());
                loginRefused.push_back("attached");
            } catch (const zq::fb::FbError& e) {
                loginRefused.push_back(e.what());
            }
        };
        zq::fb::UpgradeReport report;
        ASSERT_EQ(Upgrade(run.target, zq::test::schemaDir(), &report, hooks), "");
        EXPECT_EQ(report.fromStep, run.from);
        EXPECT_EQ(report.toStep, zq::fb::ProgramSchemaLevel);
        ASSERT_EQ(steps.size(), static_cast<std::size_t>(zq::fb::ProgramSchemaLevel - run.from));
        const std::string told = zq::db::DatabaseShutRefusal().toStdString();
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(steps[i]);
            EXPECT_EQ(programRefused[i].rfind(told + "\n", 0), 0u) << programRefused[i];
            EXPECT_NE(loginRefused[i].find("database " + (m_dir->path() / "old.fdb").string() + " shutdown"),
                      std::string::npos)
                << loginRefused[i];
        }
        EXPECT_EQ(ShutdownMode(), "0");
        CDynDatabase* kim = KimsProgram();
        ASSERT_NE(kim, nullptr);
        EXPECT_NO_THROW(zq::facade::CheckSchemaLevel(kim->m_database));
        EXPECT_EQ(KimWorks(*kim), "");
        KimCloses();
    }
}

// Kim holds a transaction open (his own client, plain SQL) that he began
// before the upgrade: the upgrade, by SYSDBA or by the administrator, is
// refused at once, naming him, and nothing changes (the database stays open
// to him, his transaction commits); once he has gone it finishes.
TEST_F(ServerUpgrade, AColleagueHoldingATransactionFromBeforeItIsNamedAndNothingChanges)
{
    std::vector<std::string> found;
    {
        auto s = Admin();
        found = Schema(s);
    }
    for (const Target& who : {m_sysdba, m_admin}) {
        SCOPED_TRACE(who.user);
        zq::test::TableReservation kims(Kim(), "SET TRANSACTION READ COMMITTED RESERVING NOTE FOR SHARED READ");
        ASSERT_TRUE(kims.Held()) << kims.Error();
        const std::string refused = Upgrade(who);
        EXPECT_NE(refused.find("1 other connection uses " + m_database + ": " + m_kim.toStdString() + " ("),
                  std::string::npos)
            << refused;
        EXPECT_NE(refused.find("nothing was changed"), std::string::npos) << refused;
        EXPECT_TRUE(kims.Commit()) << kims.Error();
        auto s = Admin();
        EXPECT_EQ(Schema(s), found) << "nothing changed, no row of an unfinished upgrade";
        EXPECT_EQ(s.queryValue("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "0");
    }
    ASSERT_EQ(Upgrade(m_admin), "");
    CDynDatabase* kim = KimsProgram();
    ASSERT_NE(kim, nullptr);
    EXPECT_EQ(KimWorks(*kim), "");
}

} // namespace
