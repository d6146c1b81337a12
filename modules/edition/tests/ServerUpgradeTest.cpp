// An upgrade on the server of a database an older build made (the schema of
// main 5fb1c49, at step 11, kept as tests/schema/fixtures/schema-5fb1c49)
// by its administrator, whose colleague's login was made the program's way
// before: the upgrade, by SYSDBA or by the administrator, finishes and a
// second run changes nothing; the colleague then makes a note, saves it and
// deletes it through the program's writers, and writes none of the tables no
// login is granted. It does not start while a program is connected, and one
// that stops leaves the database as it found it, or is finished by the next
// run, while the program refuses to open it.
#include "ServerLogins.h"

#include "core/AppMessageBox.h"
#include "core/CZQException.h"
#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"
#include "facade/RecordVersion.h"
#include "facade/SchemaLevel.h"
#include "host/recordops/RecordDeletion.h"
#include "moduletables/CDAOTabNote.h"
#include "platform/fbcreate/FbDatabaseCreator.h"
#include "platform/fbcreate/SchemaLevel.h"

#include "tests/support/ScratchDatabase.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QRandomGenerator>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

using zq::fb::FbSession;
using zq::fb::Target;

std::filesystem::path OldSchema() { return zq::test::sourceDir() / "tests/schema/fixtures/schema-5fb1c49"; }

std::string Random(const char* prefix)
{
    return prefix + std::to_string(QRandomGenerator::global()->bounded(100000, 999999));
}

// Everything an upgrade makes or changes that a second run could change
// again: routines, triggers, grants and the steps recorded.
std::vector<std::string> Schema(FbSession& s)
{
    std::vector<std::string> all;
    for (const char* q :
         {"SELECT TRIM(RDB$PROCEDURE_NAME) || ':' || HASH(RDB$PROCEDURE_SOURCE) FROM RDB$PROCEDURES ORDER BY 1",
          "SELECT TRIM(RDB$TRIGGER_NAME) || ':' || HASH(RDB$TRIGGER_SOURCE) || ':' || RDB$TRIGGER_INACTIVE FROM "
          "RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1",
          "SELECT DISTINCT TRIM(RDB$PRIVILEGE) || ' ' || TRIM(RDB$RELATION_NAME) || ' ' || TRIM(RDB$USER) FROM "
          "RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME NOT STARTING WITH 'RDB$' AND RDB$RELATION_NAME NOT STARTING "
          "WITH 'MON$' AND RDB$RELATION_NAME NOT STARTING WITH 'SEC$' ORDER BY 1",
          "SELECT STEP || ' ' || TRIM(SCRIPT) FROM SCHEMA_STEP ORDER BY STEP"})
        for (std::string& row : s.queryColumn(q))
            all.push_back(std::move(row));
    return all;
}

// A database the older build made on the server with its administrator, and
// a colleague's login the administrator made the program's way, a user of
// the database. All of it goes at the end.
class ServerUpgrade : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "serverupgrade";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }

    void SetUp() override
    {
        ZQ_REQUIRE_SERVER();
        m_dir.emplace("/var/tmp/zqdesk-fb", "zqupgrade", zq::test::TempDir::Access::Everyone);
        m_database = "localhost:" + (m_dir->path() / "old.fdb").string();
        m_sysdba = Target{m_database, "SYSDBA", zq::test::serverAdminPassword()};
        m_admin = Target{m_database, Random("ZQCHIEF"), Random("Pw'")};
        zq::fb::CreateOptions options;
        options.adminName = m_admin.user;
        options.adminPassword = m_admin.password;
        options.countriesFile.clear();
        zq::fb::createDatabase(m_sysdba, OldSchema(), options);
        m_adminMade = true;
        ASSERT_EQ(Admin().queryValue("SELECT MAX(STEP) FROM SCHEMA_STEP"), "11");

        m_password = QString::fromStdString(Random("pw"));
        zq::editiontest::ServerLogins logins(m_admin);
        m_kim = logins.MakeLogin(QStringLiteral("ZQKIM"), m_password);
        logins.Leave();
        Admin().execute("INSERT INTO AUSER (NAME, \"TYPE\", ABASE, UMASK) VALUES ('" + m_kim.toStdString() + "', 0, 1, 1)");
    }

    void TearDown() override
    {
        m_kimProgram.reset();
        if (!m_dir)
            return;
        try {
            auto s = FbSession::attach(m_sysdba);
            if (!m_kim.isEmpty())
                s.executeLoginStatement("DROP USER \"" + m_kim.toStdString() + "\"", "removing the test's login");
            if (m_adminMade)
                s.executeLoginStatement("DROP USER \"" + m_admin.user + "\"", "removing the test's login");
            s.dropDatabase();
        } catch (const zq::fb::FbError& e) {
            ADD_FAILURE() << "cleaning up: " << e.what();
        }
    }

    FbSession Admin() const { return FbSession::attach(m_admin); }
    FbSession Sysdba() const { return FbSession::attach(m_sysdba); }

    // The colleague's program, connected as the program connects.
    CDynDatabase* KimsProgram()
    {
        if (!m_kimProgram) {
            zq::editiontest::ServerLogins logins(m_admin);
            m_kimProgram = logins.Connect(m_kim, m_password);
            logins.Leave();
        }
        return m_kimProgram.get();
    }
    void KimCloses() { m_kimProgram.reset(); }

    // The upgrade as `who`, with the scripts of `schema`; the error's text,
    // empty when it finished.
    std::string Upgrade(const Target& who, const std::filesystem::path& schema = zq::test::schemaDir(),
                        zq::fb::UpgradeReport* report = nullptr)
    {
        try {
            const zq::fb::UpgradeReport r = zq::fb::upgradeDatabase(who, schema);
            if (report)
                *report = r;
            return {};
        } catch (const zq::fb::FbError& e) {
            return e.what();
        }
    }

    std::optional<zq::test::TempDir> m_dir;
    std::string m_database;
    Target m_sysdba, m_admin;
    bool m_adminMade = false;
    QString m_kim, m_password;
    std::unique_ptr<CDynDatabase> m_kimProgram;
};

// Kim, in his program: a new note, a save of it that names the version it
// read, and its deletion, each in a transaction of its own; what failed.
std::string KimWorks(CDynDatabase& f)
{
    zq::MessageAnswerer quiet;
    try {
        auto* notes = f.m_tableList.Get<CDAOTabNote>(daoNOTE);
        s_Note note;
        note.SUBJECT = QStringLiteral("after the upgrade");
        {
            zq::db::TransactionScope transaction(f.m_database);
            if (notes->Add(f.m_database, &note, 0, 1) != 0)
                return "the new note was not stored: " + quiet.LastText().toStdString();
            transaction.Commit();
        }
        {
            const zq::facade::RecordVersion read = zq::facade::ReadRecordVersion(f.m_database, note.REG_ID);
            const zq::facade::RecordVersionGuard guard(f.m_database, note.REG_ID, read.token);
            zq::db::TransactionScope transaction(f.m_database);
            s_Note saved = note;
            saved.SUBJECT = QStringLiteral("saved");
            if (notes->Add(f.m_database, &saved, 0, 1) != 0)
                return "the save was not stored: " + quiet.LastText().toStdString();
            transaction.Commit();
        }
        s_Registration reg;
        if (f.rID2RElem(note.REG_ID, reg, false) != 1)
            return "the note has no registration";
        zq::db::TransactionScope transaction(f.m_database);
        zq::host::recordops::RemoveFromDatabase(f, reg);
        transaction.Commit();
        return f.m_database.SQL(QStringLiteral("SELECT BIN_AND(\"TYPE\", 1) FROM REGISTRATION WHERE ID = %1")
                                    .arg(note.REG_ID),
                                true)
                   == 1
            ? std::string()
            : "the note was not deleted";
    } catch (const CDBException& e) {
        return e.GetMessage().toStdString();
    }
}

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

// A copy of the schema folder with `script` (a path inside it) changed:
// `before` put before its text and `after` after it.
std::filesystem::path ChangedSchema(const std::filesystem::path& dir, const std::string& script,
                                    const std::string& before, const std::string& after)
{
    const std::filesystem::path copy = dir / "schema";
    std::filesystem::create_directories(dir);
    std::filesystem::copy(zq::test::schemaDir(), copy, std::filesystem::copy_options::recursive);
    const std::string text = zq::test::readFile(copy / script);
    std::ofstream(copy / script, std::ios::trunc) << before << text << after;
    return copy;
}

// The schema with `script` ending in a statement that fails.
std::filesystem::path BrokenSchema(const std::filesystem::path& dir, const std::string& script)
{
    return ChangedSchema(dir, script, "", "\nINSERT INTO NO_SUCH_TABLE (ID) VALUES (1);\n");
}

// The schema with the first step of an upgrade from step 11 beginning with
// the end of its own connection, as when the server ends it: another
// attachment of the same login, in the server (`file` is the database's path
// there), deletes it from MON$ATTACHMENTS.
std::filesystem::path CuttingSchema(const std::filesystem::path& dir, const std::string& file)
{
    return ChangedSchema(dir, "steps/012_change_origin_and_given_numbers.sql",
                         "SET TERM ^ ;\nEXECUTE BLOCK AS\nBEGIN\n  EXECUTE STATEMENT ('DELETE FROM MON$ATTACHMENTS WHERE "
                         "MON$ATTACHMENT_ID = ?') (CURRENT_CONNECTION)\n    ON EXTERNAL '" + file
                             + "' WITH AUTONOMOUS TRANSACTION;\nEND^\nSET TERM ; ^\n",
                         "");
}

TEST_F(ServerUpgrade, OneThatStopsLeavesTheDatabaseAsFoundOrTheNextRunFinishesIt)
{
    zq::test::TempDir work(std::filesystem::temp_directory_path(), "zqschema");
    std::vector<std::string> found;
    {
        auto s = Admin();
        found = Schema(s);
    }

    // Its first step fails: rolled back, nothing else was done.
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

    // Its connection ends in its first step: the row of an unfinished
    // upgrade stays, and it says so.
    const std::string cut = Upgrade(m_sysdba, CuttingSchema(work.path() / "c", (m_dir->path() / "old.fdb").string()));
    EXPECT_NE(cut.find("The upgrade stopped before it finished; zqDesk does not open " + m_database + " until it has."),
              std::string::npos)
        << cut;
    EXPECT_EQ(Admin().queryValue("SELECT COUNT(*) FROM SCHEMA_STEP WHERE STEP = 0"), "1");

    // A script after the steps fails: the program refuses the database
    // until an upgrade finishes, and the next one does.
    const std::string late = Upgrade(m_sysdba, BrokenSchema(work.path() / "b", "970_grants.sql"));
    EXPECT_NE(late.find("The upgrade stopped before it finished; zqDesk does not open " + m_database
                        + " until it has. Mend what stopped it and run \"zqCreateDb --upgrade\" again"),
              std::string::npos)
        << late;
    {
        CDynDatabase* kim = KimsProgram();
        ASSERT_NE(kim, nullptr);
        try {
            zq::facade::CheckSchemaLevel(kim->m_database);
            ADD_FAILURE() << "opened";
        } catch (const CZQException& e) {
            EXPECT_EQ(e.GetMessage(), zq::facade::UnfinishedUpgradeRefusal());
        }
        KimCloses();
    }
    zq::fb::UpgradeReport report;
    ASSERT_EQ(Upgrade(m_sysdba, zq::test::schemaDir(), &report), "");
    EXPECT_EQ(report.fromStep, zq::fb::ProgramSchemaLevel);
    EXPECT_EQ(Admin().queryValue("SELECT COUNT(*) FROM SCHEMA_STEP WHERE STEP = 0"), "0");
    CDynDatabase* kim = KimsProgram();
    ASSERT_NE(kim, nullptr);
    EXPECT_NO_THROW(zq::facade::CheckSchemaLevel(kim->m_database));
    EXPECT_EQ(KimWorks(*kim), "");
}

} // namespace
