// The numbered schema steps: a database of the baseline schema (the fixture
// kept from main 1b6e2b3) upgrades to what a new database is; each missing
// step runs once, in order, in its own transaction, after its preparation; a
// step that fails is rolled back and said so; broken step folders and newer
// databases are refused before anything runs; an upgrade has the database
// to itself.
#include "tests/schema/SchemaDescription.h"
#include "tests/support/LaterSteps.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TableReservation.h"
#include "tests/support/TempDir.h"

#include "platform/fbcreate/DatabaseUpgrade.h"
#include "platform/fbcreate/FbDatabaseCreator.h"
#include "platform/fbcreate/SchemaLevel.h"
#include "platform/fbcreate/SchemaSteps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using zq::fb::FbError;
using zq::fb::FbSession;
using zq::fb::Target;
using zq::test::describeSchema;
using zq::test::schemaDifference;
using zq::test::TempDir;

namespace {

zq::fb::CreateOptions chief()
{
    zq::fb::CreateOptions options;
    options.adminName = "CHIEF";
    options.countriesFile.clear();
    return options;
}

// A database as main 1b6e2b3's scripts made it, before steps were numbered.
void makeBaselineDatabase(const std::filesystem::path& file)
{
    auto s = FbSession::create(Target{file.string(), "CHIEF", ""});
    s.runScript(zq::test::readFile(zq::test::sourceDir() / "tests/schema/fixtures/schema-1b6e2b3.sql"));
}

// "004_units.sql"
std::string stepName(int number, const std::string& word)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return std::string(digits) + "_" + word + ".sql";
}

void writeFile(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

// A copy of the schema scripts and their steps to add steps to.
std::filesystem::path copySchema(const std::filesystem::path& dir)
{
    const auto schema = dir / "schema";
    std::filesystem::create_directories(schema / "steps");
    for (const auto& script : zq::fb::schemaScripts(zq::test::schemaDir()))
        std::filesystem::copy_file(script, schema / script.filename());
    for (const auto& step : zq::fb::schemaSteps(zq::test::schemaDir()))
        std::filesystem::copy_file(step.file, schema / "steps" / step.file.filename());
    return schema;
}

std::string upgradeError(const Target& target, const std::filesystem::path& schema)
{
    try {
        zq::fb::upgradeDatabase(target, schema);
    } catch (const FbError& e) {
        return e.what();
    }
    return "(upgraded)";
}

} // namespace

TEST(SchemaSteps, ABaselineDatabaseUpgradesToWhatANewOneIs)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqsteps");
    const Target old{(dir.path() / "old.fdb").string(), "CHIEF", ""};
    const Target fresh{(dir.path() / "new.fdb").string(), "CHIEF", ""};
    makeBaselineDatabase(old.database);
    zq::fb::createDatabase(fresh, zq::test::schemaDir(), chief());
    const int steps = static_cast<int>(zq::fb::schemaSteps(zq::test::schemaDir()).size());

    auto freshSession = FbSession::attach(fresh);
    const auto expected = describeSchema(freshSession);
    ASSERT_GT(expected.size(), 1000u); // the description reaches every kind of object
    EXPECT_EQ(zq::fb::schemaLevel(freshSession), steps);
    {
        auto s = FbSession::attach(old);
        EXPECT_EQ(zq::fb::schemaLevel(s), 0);
        EXPECT_NE(schemaDifference(expected, describeSchema(s)), ""); // it has no step table at least
    }

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round); // a second upgrade finds nothing to do and changes nothing
        const zq::fb::UpgradeReport report = zq::fb::upgradeDatabase(old, zq::test::schemaDir());
        EXPECT_EQ(report.fromStep, round == 0 ? 0 : steps);
        EXPECT_EQ(report.toStep, steps);
        auto s = FbSession::attach(old);
        EXPECT_EQ(schemaDifference(expected, describeSchema(s)), "");
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM SCHEMA_STEP"), std::to_string(steps));
    }
}

// A story of one database through changing step folders, with a new database
// made from the last folder to compare against.
TEST(SchemaSteps, EachMissingStepRunsOnceInOrderInItsOwnTransaction)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqsteps");
    const auto schema = copySchema(dir.path());
    const int base = static_cast<int>(zq::fb::schemaSteps(schema).size());
    auto step = [&](int offset, const std::string& word) { return schema / "steps" / stepName(base + offset, word); };

    // A new table and its ATABLE row: the journal triggers come with the
    // scripts that run after the steps.
    writeFile(step(1, "units"), "CREATE TABLE UNITS (ID NUMERIC(18,0) NOT NULL PRIMARY KEY, CREATE_TIME TIMESTAMP,\n"
                                "  UPDATE_TIME TIMESTAMP, NAME VARCHAR(40));\n"
                                "INSERT INTO ATABLE (ID, NAME, \"TYPE\") VALUES (74, 'UNITS', 0);\n");
    const Target target{(dir.path() / "story.fdb").string(), "CHIEF", ""};
    zq::fb::createDatabase(target, schema, chief());
    {
        auto s = FbSession::attach(target);
        EXPECT_EQ(zq::fb::schemaLevel(s), base + 1);
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = 'UNITS'"), "2");
    }

    // Step 2 fills the table of step 1; step 3 fails after a change of its own.
    writeFile(step(2, "units_seed"), "INSERT INTO UNITS (ID, NAME) VALUES (1, 'kg');\n");
    writeFile(step(3, "units_code"), "ALTER TABLE UNITS ADD CODE VARCHAR(10);\n"
                                     "INSERT INTO UNITS (ID, NAME) VALUES (2, 'm');\n"
                                     "INSERT INTO NO_SUCH_TABLE (ID) VALUES (1);\n");
    std::string error = upgradeError(target, schema);
    EXPECT_NE(error.find("schema step " + step(3, "units_code").filename().string() + " failed and was rolled back; "
                         "the database stays at step " + std::to_string(base + 2)),
              std::string::npos) << error;
    EXPECT_NE(error.find("NO_SUCH_TABLE"), std::string::npos) << error;
    {
        auto s = FbSession::attach(target);
        EXPECT_EQ(zq::fb::schemaLevel(s), base + 2);
        EXPECT_EQ(s.queryColumn("SELECT NAME FROM UNITS"), std::vector<std::string>{"kg"});
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'UNITS'"
                               " AND RDB$FIELD_NAME = 'CODE'"), "0");
    }

    // Mended; step 4 writes the column step 3 adds. Run twice: the seed of
    // step 2 is not written again.
    writeFile(step(3, "units_code"), "ALTER TABLE UNITS ADD CODE VARCHAR(10) DEFAULT 'x' NOT NULL;\n"
                                     "CREATE INDEX UNITS_CODE ON UNITS (CODE);\n");
    writeFile(step(4, "units_code_fill"), "UPDATE UNITS SET CODE = UPPER(NAME);\n");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto report = zq::fb::upgradeDatabase(target, schema);
        // The first finishes the upgrade that stopped, begun at step 1's level.
        EXPECT_EQ(report.fromStep, round == 0 ? base + 1 : base + 4);
        EXPECT_EQ(report.resumedBegun.empty(), round == 1) << report.resumedBegun;
        EXPECT_EQ(report.toStep, base + 4);
        auto s = FbSession::attach(target);
        EXPECT_EQ(s.queryColumn("SELECT NAME || '=' || CODE FROM UNITS"), std::vector<std::string>{"kg=KG"});
        EXPECT_EQ(s.queryColumn("SELECT SCRIPT FROM SCHEMA_STEP WHERE STEP > " + std::to_string(base) + " ORDER BY STEP"),
                  (std::vector<std::string>{stepName(base + 1, "units"), stepName(base + 2, "units_seed"),
                                            stepName(base + 3, "units_code"), stepName(base + 4, "units_code_fill")}));
    }

    // A new database from the same folder is the upgraded one.
    const Target fresh{(dir.path() / "fresh.fdb").string(), "CHIEF", ""};
    zq::fb::createDatabase(fresh, schema, chief());
    {
        auto upgraded = FbSession::attach(target);
        auto made = FbSession::attach(fresh);
        EXPECT_EQ(schemaDifference(describeSchema(made), describeSchema(upgraded)), "");
    }

    // Firebird compiles a statement against the committed tables: a step
    // cannot write a table (or column) it makes itself. It is rolled back whole.
    writeFile(step(5, "boxes"), "CREATE TABLE BOXES (ID NUMERIC(18,0) NOT NULL PRIMARY KEY);\n"
                                "INSERT INTO BOXES (ID) VALUES (1);\n");
    error = upgradeError(target, schema);
    EXPECT_NE(error.find("failed and was rolled back"), std::string::npos) << error;
    EXPECT_NE(error.find("Table unknown"), std::string::npos) << error;
    // A step that commits part of itself is refused before it runs.
    writeFile(step(5, "boxes"), "CREATE TABLE BOXES (ID NUMERIC(18,0) NOT NULL PRIMARY KEY);\nCOMMIT;\n"
                                "INSERT INTO BOXES (ID) VALUES (1);\n");
    error = upgradeError(target, schema);
    EXPECT_NE(error.find("must run in one transaction"), std::string::npos) << error;
    {
        auto s = FbSession::attach(target);
        EXPECT_EQ(zq::fb::schemaLevel(s), base + 4);
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'BOXES'"), "0");
    }
    std::filesystem::remove(step(5, "boxes"));

    // Scripts that end before the database's level do not touch it.
    std::filesystem::remove(step(4, "units_code_fill"));
    std::filesystem::remove(step(3, "units_code"));
    error = upgradeError(target, schema);
    EXPECT_NE(error.find("the database is at schema step " + std::to_string(base + 4) + " but these scripts end at step "
                         + std::to_string(base + 2)),
              std::string::npos) << error;
}

// Step folders that cannot be applied in one order are refused before a
// database is made or touched.
TEST(SchemaSteps, BrokenStepFoldersAreRefusedBeforeAnythingRuns)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqsteps");
    const auto schema = copySchema(dir.path());
    const Target existing{(dir.path() / "existing.fdb").string(), "CHIEF", ""};
    zq::fb::createDatabase(existing, schema, chief());
    const int base = static_cast<int>(zq::fb::schemaSteps(schema).size());
    const auto before = [&] {
        auto s = FbSession::attach(existing);
        return describeSchema(s);
    }();
    auto name = [&](int offset, const std::string& word) { return stepName(base + offset, word); };

    struct Case {
        std::vector<std::string> files;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{name(1, "a"), name(3, "c")}, "schema step " + std::to_string(base + 2) + " is missing (the next is " + name(3, "c") + ")"},
        {{name(1, "a"), name(1, "b")}, "have the same number; give the later change the next one"},
        {{"units.sql"}, "schema step units.sql: a step is named NNN_what.sql"},
        {{name(1, "a b")}, "a step is named NNN_what.sql"},
        {{"000_zero.sql"}, "a step is named NNN_what.sql"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        for (const std::string& file : c.files)
            writeFile(schema / "steps" / file, "CREATE TABLE STRAY (ID INTEGER);\n");
        const auto file = dir.path() / "new.fdb";
        try {
            zq::fb::createDatabase(Target{file.string(), "CHIEF", ""}, schema, chief());
            ADD_FAILURE() << "created";
        } catch (const FbError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(file));
        const std::string error = upgradeError(existing, schema);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        auto s = FbSession::attach(existing);
        EXPECT_EQ(schemaDifference(before, describeSchema(s)), "");
        for (const std::string& f : c.files)
            std::filesystem::remove(schema / "steps" / f);
    }
}

// A step may begin with its preparation (StepBegins): statements run and
// committed in a transaction of their own before the step's, since the
// engine checks a new key against the rows committed before its
// transaction. A step that fails keeps its preparation, which runs again
// with the next try.
TEST(SchemaSteps, AStepsPreparationIsCommittedBeforeItAndRunAgainWithTheNextTry)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqsteps");
    const auto schema = copySchema(dir.path());
    const int base = static_cast<int>(zq::fb::schemaSteps(schema).size());
    auto step = [&](int offset, const std::string& word) { return schema / "steps" / stepName(base + offset, word); };
    const Target target{(dir.path() / "story.fdb").string(), "CHIEF", ""};
    zq::fb::createDatabase(target, schema, chief());

    // Boxes hold parts; one part names a box that is gone.
    writeFile(step(1, "boxes"), "CREATE TABLE BOXES (ID INTEGER NOT NULL PRIMARY KEY);\n"
                                "CREATE TABLE PARTS (ID INTEGER NOT NULL PRIMARY KEY, BOX INTEGER, NOTE VARCHAR(20));\n");
    writeFile(step(2, "boxes_filled"), "INSERT INTO BOXES (ID) VALUES (1);\n"
                                       "INSERT INTO PARTS (ID, BOX) VALUES (10, 1);\n"
                                       "INSERT INTO PARTS (ID, BOX) VALUES (11, 2);\n");
    const std::string freeParts = "UPDATE PARTS p SET BOX = NULL, NOTE = COALESCE(NOTE, '') || 'freed' "
                                  "WHERE p.BOX IS NOT NULL AND NOT EXISTS (SELECT 1 FROM BOXES b WHERE b.ID = p.BOX);\n";
    const std::string key = "ALTER TABLE PARTS ADD CONSTRAINT PART_BOX FOREIGN KEY (BOX) REFERENCES BOXES (ID);\n";
    // The key's step fails after its preparation: the part stays freed.
    writeFile(step(3, "part_box"), "-- Parts naming no box are freed first.\n" + freeParts + zq::fb::StepBegins
                                       + "\n" + key + "INSERT INTO NO_SUCH_TABLE (ID) VALUES (1);\n");
    std::string error = upgradeError(target, schema);
    EXPECT_NE(error.find("schema step " + step(3, "part_box").filename().string() + " failed and was rolled back; "
                         "the database stays at step " + std::to_string(base + 2)),
              std::string::npos)
        << error;
    {
        auto s = FbSession::attach(target);
        EXPECT_EQ(s.queryColumn("SELECT ID || ':' || COALESCE(BOX, 0) || ':' || COALESCE(NOTE, '') FROM PARTS ORDER BY ID"),
                  (std::vector<std::string>{"10:1:", "11:0:freed"}));
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = 'PART_BOX'"),
                  "0");
        // Meanwhile another part came to name a box that is gone.
        s.execute("INSERT INTO PARTS (ID, BOX) VALUES (12, 3)");
    }
    // Mended: the preparation runs again, then the key is made.
    writeFile(step(3, "part_box"), freeParts + zq::fb::StepBegins + "\n" + key);
    const auto report = zq::fb::upgradeDatabase(target, schema);
    EXPECT_EQ(report.fromStep, base);  // where the upgrade it finishes began
    EXPECT_FALSE(report.resumedBegun.empty());
    EXPECT_EQ(report.toStep, base + 3);
    auto s = FbSession::attach(target);
    EXPECT_EQ(s.queryColumn("SELECT ID || ':' || COALESCE(BOX, 0) || ':' || COALESCE(NOTE, '') FROM PARTS ORDER BY ID"),
              (std::vector<std::string>{"10:1:", "11:0:freed", "12:0:freed"}));
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = 'PART_BOX'"), "1");
    EXPECT_THROW(s.execute("INSERT INTO PARTS (ID, BOX) VALUES (13, 4)"), FbError);
}

// An embedded database's upgrade has it to itself from its first change to
// its last: another login, or its owner's second connection, attaching
// while a step is about to run is refused with the server's words; a
// colleague holding a transaction he began before the upgrade is named and
// nothing changes, whether the owner or SYSDBA runs it; at the end the
// database is open to everyone again.
TEST(SchemaSteps, AnUpgradeHasTheEmbeddedDatabaseToItself)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqsteps");
    const Target owner{(dir.path() / "alone.fdb").string(), "CHIEF", ""};
    const Target kim{owner.database, "KIM", ""};
    zq::fb::createDatabase(owner, zq::test::schemaDir(), chief());
    {
        auto s = FbSession::attach(owner);
        zq::test::TakeBackOccurrenceTaskKey(s);
    }

    // A colleague holding a transaction from before.
    for (const Target& who : {owner, Target{owner.database, "SYSDBA", ""}}) {
        SCOPED_TRACE(who.user);
        zq::test::TableReservation kims(kim, "SET TRANSACTION READ COMMITTED RESERVING NOTE FOR SHARED READ");
        ASSERT_TRUE(kims.Held()) << kims.Error();
        const std::string error = upgradeError(who, zq::test::schemaDir());
        EXPECT_NE(error.find("1 other connection uses " + owner.database + ": KIM"), std::string::npos) << error;
        EXPECT_NE(error.find("nothing was changed"), std::string::npos) << error;
        EXPECT_TRUE(kims.Commit()) << kims.Error();
        auto s = FbSession::attach(owner);
        EXPECT_EQ(zq::fb::schemaLevel(s), zq::fb::ProgramSchemaLevel - 1);
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM SCHEMA_STEP WHERE STEP = 0"), "0");
        EXPECT_EQ(s.queryValue("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "0");
    }

    // Others attaching while it runs.
    std::vector<std::string> refused;
    zq::fb::UpgradeHooks hooks;
    hooks.stepBegins = [&](FbSession&, int) {
        for (const Target& who : {kim, owner}) {
            try {
                FbSession::attach(who);
                refused.push_back(who.user + " attached");
            } catch (const FbError& e) {
                refused.push_back(who.user + ": " + e.what());
            }
        }
    };
    const auto report = zq::fb::upgradeDatabase(owner, zq::test::schemaDir(), hooks);
    EXPECT_EQ(report.fromStep, zq::fb::ProgramSchemaLevel - 1);
    EXPECT_EQ(report.toStep, zq::fb::ProgramSchemaLevel);
    ASSERT_EQ(refused.size(), 2u);
    for (const std::string& attempt : refused)
        EXPECT_NE(attempt.find(": attach " + owner.database + ": database " + owner.database + " shutdown"),
                  std::string::npos)
            << attempt;
    EXPECT_EQ(FbSession::attach(owner).queryValue("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"), "0");
    EXPECT_NO_THROW(FbSession::attach(kim));
}
