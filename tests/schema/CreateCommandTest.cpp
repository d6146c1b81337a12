// The creation command zqCreateDb as a user runs it: embedded and on the
// server, with clear refusals.
#include "tests/schema/StartedCommand.h"
#include "tests/support/LaterSteps.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include "platform/fbcreate/FbDatabaseCreator.h"
#include "platform/fbcreate/SchemaSteps.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using zq::fb::FbError;
using zq::fb::FbSession;
using zq::fb::Target;
using zq::test::TempDir;

namespace {

struct Result {
    int status = -1;
    std::string output; // stdout and stderr
};

std::filesystem::path command()
{
    const char* bin = std::getenv("ZQ_BINARY_DIR");
    return std::filesystem::path(bin ? bin : ".") / "bin" / "zqCreateDb";
}

// Runs the command with stdin from /dev/null (no terminal to ask on), in
// `folder` where one is given.
Result run(const std::string& args, const std::filesystem::path& folder = {})
{
    const std::string in = folder.empty() ? std::string() : "cd '" + folder.string() + "' && ";
    const std::string line = in + "'" + command().string() + "' " + args + " </dev/null 2>&1";
    Result r;
    FILE* p = ::popen(line.c_str(), "r");
    if (!p)
        return r;
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), buf.size(), p))
        r.output += buf.data();
    const int rc = ::pclose(p);
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return r;
}

std::filesystem::path writeSecret(const std::filesystem::path& dir, const std::string& name, const std::string& secret)
{
    const auto file = dir / name;
    std::ofstream(file) << secret << '\n';
    ::chmod(file.c_str(), 0600);
    return file;
}

std::string randomPassword()
{
    std::random_device rd;
    std::string pw = "Zq'";
    for (int i = 0; i < 12; ++i)
        pw.push_back(static_cast<char>('a' + rd() % 26));
    return pw;
}

// Drops the triggers that keep the records (ZQR_), as an older database lacks them.
void DropRecordTriggers(FbSession& s)
{
    for (const std::string& trigger :
         s.queryColumn("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING 'ZQR_'"))
        s.execute("DROP TRIGGER " + trigger);
}

// Drops what keeps the records' numbers (unless `numbersToo` is false) and
// RID texts, its triggers gone first, as a database of the steps before them
// lacks it.
void DropRecordKeys(FbSession& s, bool numbersToo = true)
{
    s.execute("DROP PROCEDURE NEXTRECORD");
    for (const char* procedure :
         {"ZQ_RECORD_GOES", "ZQ_RECORD_NAMED", "ZQ_UNLINKING", "ZQ_NEW_REGISTRATION", "ZQ_TAKE_RID", "ZQ_ROW_NUMBER"})
        s.execute(std::string("DROP PROCEDURE ") + procedure);
    // The numbers given to a connection, and NEXTVAL and the journal's
    // triggers as they were before they noted them.
    s.execute("ALTER PROCEDURE NEXTVAL (SEQ_NAME VARCHAR(31)) RETURNS (AVAL NUMERIC(18,0)) AS BEGIN "
              "IF (SEQ_NAME IS DISTINCT FROM 'GLOBAL') THEN EXCEPTION ZQ_UNKNOWN_SEQUENCE; "
              "AVAL = NEXT VALUE FOR \"GLOBAL\"; SUSPEND; END");
    for (const std::string& trigger : s.queryColumn("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE "
                                                    "RDB$TRIGGER_NAME STARTING 'ZQJ_' AND RDB$TRIGGER_NAME CONTAINING '_BIU'"))
        s.execute("ALTER TRIGGER " + trigger + " AS BEGIN IF (INSERTING) THEN BEGIN "
                  "IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR \"GLOBAL\"; "
                  "NEW.CREATE_TIME = CAST('NOW' AS TIMESTAMP); NEW.UPDATE_TIME = NEW.CREATE_TIME; "
                  "END ELSE BEGIN NEW.CREATE_TIME = OLD.CREATE_TIME; NEW.UPDATE_TIME = CAST('NOW' AS TIMESTAMP); END END");
    s.execute("DROP FUNCTION ZQ_WAS_GIVEN");
    s.execute("DROP PROCEDURE ZQ_GIVEN");
    s.execute("DROP TABLE ZQ_GIVEN_NUMBER");
    if (numbersToo)
        s.execute("DROP TABLE ZQ_RECORD_NUMBER");
    for (const char* table : {"ZQ_RECORD_RID", "ZQ_UNLINKED"})
        s.execute(std::string("DROP TABLE ") + table);
}

// Drops what the steps from the records' versions that are tokens on made
// (the key of the links' records and the records it refers to; the
// sequence, the column and the table of a connection's own writes, with the
// routines that read them, the triggers gone before), as a database of the
// steps before them lacks it, and gives back the column they replaced.
void DropRecordVersions(FbSession& s)
{
    s.execute("ALTER TABLE OBJECT_RELATION2 DROP CONSTRAINT ZQ_LINK_TARGET");
    for (const char* procedure : {"ZQ_DATA_CHANGED", "ZQ_WRITE_MET", "ZQ_AS_EXPECTED"})
        s.execute(std::string("DROP PROCEDURE ") + procedure);
    // The records there are are read elsewhere only through this one.
    s.execute("ALTER PROCEDURE ZQ_RECORD_GONE_NOW (RID NUMERIC(18,0)) RETURNS (GONE SMALLINT) AS BEGIN GONE = 0; END");
    s.execute("DROP TABLE ZQ_RECORD_EXISTS");
    s.execute("DROP TABLE ZQ_OWN_WRITE");
    s.execute("ALTER TABLE REGISTRATION DROP DATA_VERSION, ADD WRITER_CONNECTION NUMERIC(18,0)");
    s.execute("DROP SEQUENCE ZQ_VERSION");
}

} // namespace

// An embedded database is made under another name beside the one asked
// for and takes that name only when whole: a file that appears there
// meanwhile is never replaced, and the unfinished one goes.
TEST(CreateCommand, NeverReplacesAFileThatAppearsUnderTheNameMeanwhile)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqcmd");
    const auto file = dir.path() / "new.fdb";
    const auto unfinished = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename().string().rfind("new.fdb.unfinished-", 0) == 0)
                return true;
        return false;
    };
    zq::test::Started making({zq::test::CreateDbCommand().string(), "--admin", "chief", file.string()},
                             dir.path() / "made.txt");
    ASSERT_TRUE(zq::test::WaitFor(unfinished, 60000));
    EXPECT_FALSE(std::filesystem::exists(file));
    std::ofstream(file) << "a colleague's file\n";
    ASSERT_TRUE(making.Ended());
    EXPECT_TRUE(making.Failed()) << making.Output();
    EXPECT_EQ(making.Output(), "zqCreateDb: the database file " + file.string() + " exists already; it is not "
                               "overwritten (it appeared there while this one was made)\n");
    EXPECT_EQ(zq::test::readFile(file), "a colleague's file\n");
    EXPECT_FALSE(unfinished());
}

TEST(CreateCommand, MakesAnEmbeddedDatabaseAndRefusesToOverwriteIt)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqcmd");
    const auto file = dir.path() / "new.fdb";
    const Result made = run("--admin chief --database-number 7 '" + file.string() + "'");
    ASSERT_EQ(made.status, 0) << made.output;

    {
        auto s = FbSession::attach(Target{file.string(), "CHIEF", ""});
        EXPECT_EQ(s.queryValue("SELECT \"VALUE\" FROM AOPTION WHERE NAME = 'DBID'"), "7");
        EXPECT_EQ(s.queryValue("SELECT \"VALUE\" FROM AOPTION WHERE NAME = 'DBADMIN'"), "CHIEF");
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM ABASE WHERE DB_ID = 7"), "1");
        // The administrator is found as the facade finds the current user.
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM AUSER WHERE UPPER(NAME) = (SELECT UPPER(USER) FROM RDB$DATABASE)"
                               " AND ABASE = 7"),
                  "1");
        // Every RID carries the database number.
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM REGISTRATION WHERE REG_ID NOT STARTING WITH '7' OR OWNER <> 7"), "0");
        // His account is a person he owns, named by ACCOUNT_RID.
        EXPECT_EQ(s.queryValue("SELECT a.NAME FROM AUSER u JOIN REGISTRATION r ON r.REG_ID = u.ACCOUNT_RID"
                               " JOIN ACCOUNT a ON a.REG_ID = r.ID WHERE u.NAME = 'CHIEF' AND r.OID = 104"
                               " AND r.OTYPE = 2 AND r.OWNERU = u.ID AND r.OWNER = 7"),
                  "CHIEF");
        EXPECT_EQ(s.queryValue("SELECT TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ATABLE'"),
                  "CHIEF");
    }

    const auto size = std::filesystem::file_size(file);
    const Result again = run("--admin chief '" + file.string() + "'");
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("exists already; it is not overwritten"), std::string::npos) << again.output;
    EXPECT_EQ(std::filesystem::file_size(file), size);
}

// A database made before the record triggers existed (at schema step 0, as
// the zqCreateDb before the stamp's table made it) gets them, their
// routines, the stamp's table and the table of the numbers given to records
// from their steps, the registration's columns they write, and its records their
// "Last changed", from --upgrade; only its owner, the administrator who made
// it (or SYSDBA), may run it, and a missing database is refused.
TEST(CreateCommand, UpgradeBringsAnOlderDatabaseUpToDate)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqcmd");
    const auto file = dir.path() / "old.fdb";
    ASSERT_EQ(run("--admin chief '" + file.string() + "'").status, 0);
    const Target chief{file.string(), "CHIEF", ""};
    {
        // What an older database lacks.
        auto s = FbSession::attach(chief);
        zq::test::TakeBackRecordDeletions(s);
        DropRecordTriggers(s);
        DropRecordVersions(s);
        s.execute("DROP PROCEDURE ZQ_CHANGED_BY");
        s.execute("DROP TABLE ZQ_STAMPING");
        DropRecordKeys(s);
        s.execute("DELETE FROM SCHEMA_STEP");
        s.execute("ALTER TABLE REGISTRATION DROP DATA_CHANGE_LOGIN");
        s.execute("UPDATE REGISTRATION SET DATA_CHANGE = NULL");
    }

    const Result refused = run("--upgrade --admin clerk '" + file.string() + "'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("only SYSDBA or the database's owner CHIEF may upgrade " + file.string() + "; CLERK may not"),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(FbSession::attach(chief).queryValue("SELECT COUNT(*) FROM REGISTRATION WHERE DATA_CHANGE IS NOT NULL"), "0");

    const Result missing = run("--upgrade '" + (dir.path() / "none.fdb").string() + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("does not exist"), std::string::npos) << missing.output;

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);  // a second upgrade changes nothing and fails on nothing
        const Result upgraded = run("--upgrade --admin chief '" + file.string() + "'");
        ASSERT_EQ(upgraded.status, 0) << upgraded.output;
        // It says which step the database was at and which it is at now.
        const std::string steps = std::to_string(zq::fb::schemaSteps(zq::test::schemaDir()).size());
        EXPECT_NE(upgraded.output.find("Upgraded " + file.string() + " (schema step " + (round == 0 ? "0" : steps)
                                       + " to " + steps + ")"),
                  std::string::npos)
            << upgraded.output;
        auto s = FbSession::attach(chief);
        EXPECT_EQ(s.queryColumn("SELECT TRIM(SCRIPT) FROM SCHEMA_STEP ORDER BY STEP"),
                  (std::vector<std::string>{"001_stamping.sql", "002_retired_records.sql", "003_record_numbers.sql",
                                            "004_record_numbers_filled.sql", "005_record_texts.sql",
                                            "006_record_keys_filled.sql", "007_record_versions.sql",
                                            "008_links_to_nothing.sql", "009_link_target_key.sql",
                                            "010_record_existence.sql", "011_record_existence_filled.sql",
                                            "012_change_origin_and_given_numbers.sql", "013_deleted_records.sql",
                                            "014_countries_in_regions.sql", "015_records_being_deleted.sql",
                                            "016_occurrences_of_deleted_tasks.sql",
                                            "017_occurrences_naming_colleagues_tasks.sql",
                                            "018_occurrences_of_gone_tasks.sql", "019_occurrence_task_key.sql"}));
        // The links' key refers to the records there are, each once.
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM ZQ_RECORD_EXISTS"), s.queryValue("SELECT COUNT(*) FROM REGISTRATION"));
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM REGISTRATION r WHERE NOT EXISTS "
                               "(SELECT 1 FROM ZQ_RECORD_EXISTS e WHERE e.ID = r.ID)"),
                  "0");
        // Every number and RID text its records have is taken.
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM REGISTRATION r WHERE NOT EXISTS "
                               "(SELECT 1 FROM ZQ_RECORD_NUMBER n WHERE n.ID = r.ID)"),
                  "0");
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM REGISTRATION r WHERE NOT EXISTS "
                               "(SELECT 1 FROM ZQ_RECORD_RID n WHERE n.REG_ID = r.REG_ID AND n.ID = r.ID)"),
                  "0");
        EXPECT_EQ(s.queryValue("SELECT RDB$RELATION_TYPE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ZQ_STAMPING'"),
                  "5"); // a global temporary table of the transaction
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM REGISTRATION WHERE DATA_CHANGE IS NULL"), "0");
        // The administrator's account shows when its row was written.
        if (round == 0) {
            EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM REGISTRATION r JOIN ACCOUNT a ON a.REG_ID = r.ID"
                                   " WHERE r.DATA_CHANGE = a.UPDATE_TIME"),
                      "1");
        }
        const std::string before = s.queryValue("SELECT CAST(DATA_CHANGE AS VARCHAR(30)) FROM REGISTRATION r"
                                                " WHERE EXISTS (SELECT 1 FROM ACCOUNT a WHERE a.REG_ID = r.ID)");
        s.execute("UPDATE ACCOUNT SET NAME = 'Chief " + std::to_string(round) + "'");
        EXPECT_GT(s.queryValue("SELECT CAST(DATA_CHANGE AS VARCHAR(30)) FROM REGISTRATION r"
                               " WHERE EXISTS (SELECT 1 FROM ACCOUNT a WHERE a.REG_ID = r.ID)"),
                  before);
        // The registration's columns are back: who stamped it, and this
        // connection knows the version as its own write; the column of the
        // connection that wrote last is gone.
        EXPECT_EQ(s.queryValue("SELECT TRIM(DATA_CHANGE_LOGIN) || IIF(EXISTS (SELECT 1 FROM ZQ_OWN_WRITE w WHERE "
                               "w.RID = r.ID AND w.TO_VERSION = r.DATA_VERSION), ' here', '') FROM REGISTRATION r "
                               "WHERE EXISTS (SELECT 1 FROM ACCOUNT a WHERE a.REG_ID = r.ID)"),
                  "CHIEF here");
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'REGISTRATION' "
                               "AND RDB$FIELD_NAME = 'WRITER_CONNECTION'"),
                  "0");
    }
}

// A database of the steps before every number given to a record was kept
// (at step 2, which kept the numbers of the registrations users deleted):
// the upgrade takes the numbers of its records and of those deleted records,
// and the table of the deleted ones goes.
TEST(CreateCommand, UpgradeKeepsTheNumbersOfDeletedRecords)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqcmd");
    const auto file = dir.path() / "step2.fdb";
    ASSERT_EQ(run("--admin chief '" + file.string() + "'").status, 0);
    const Target chief{file.string(), "CHIEF", ""};
    {
        auto s = FbSession::attach(chief);
        zq::test::TakeBackRecordDeletions(s);
        DropRecordTriggers(s);
        DropRecordVersions(s);
        DropRecordKeys(s);
        s.execute("CREATE TABLE ZQ_RETIRED_RECORD (ID NUMERIC(18,0) NOT NULL PRIMARY KEY)");
        s.execute("INSERT INTO ZQ_RETIRED_RECORD (ID) VALUES (987654)");
        s.execute("DELETE FROM SCHEMA_STEP WHERE STEP > 2");
    }
    const Result upgraded = run("--upgrade --admin chief '" + file.string() + "'");
    ASSERT_EQ(upgraded.status, 0) << upgraded.output;
    EXPECT_NE(upgraded.output.find("(schema step 2 to "), std::string::npos) << upgraded.output;
    auto s = FbSession::attach(chief);
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM ZQ_RECORD_NUMBER WHERE ID = 987654"), "1");
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM REGISTRATION r WHERE NOT EXISTS "
                           "(SELECT 1 FROM ZQ_RECORD_NUMBER n WHERE n.ID = r.ID)"),
              "0");
    EXPECT_GT(std::stoi(s.queryValue("SELECT COUNT(*) FROM REGISTRATION")), 0);
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ZQ_RETIRED_RECORD'"), "0");
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'ZQR_63_BIUD'"), "1");
}

// A database of the steps before the RID texts were kept (at step 4), whose
// administrator deleted records before his numbers were kept, leaving a
// link, a row and a user's account text naming them: the upgrade takes
// those numbers and that text, and every text its registrations have; the
// link that names nothing goes.
TEST(CreateCommand, UpgradeTakesTheNumbersAndTextsThatRowsStillName)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqcmd");
    const auto file = dir.path() / "step4.fdb";
    ASSERT_EQ(run("--admin chief '" + file.string() + "'").status, 0);
    const Target chief{file.string(), "CHIEF", ""};
    {
        auto s = FbSession::attach(chief);
        zq::test::TakeBackRecordDeletions(s);
        DropRecordTriggers(s);
        DropRecordVersions(s);
        DropRecordKeys(s, false);
        s.execute("DELETE FROM SCHEMA_STEP WHERE STEP > 4");
        const std::string account = s.queryValue("SELECT MIN(ID) FROM REGISTRATION WHERE \"TABLE\" = 'ACCOUNT'");
        s.execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (876501, " + account
                  + ", 876543, 10301)");
        s.execute("INSERT INTO NOTE (ID, REG_ID, SUBJECT) VALUES (876502, 876547, 'left')");
        s.execute("UPDATE AUSER SET ACCOUNT_RID = '1000876549'");
        s.execute("DELETE FROM ZQ_RECORD_NUMBER WHERE ID IN (876543, 876547)");
    }
    const Result upgraded = run("--upgrade --admin chief '" + file.string() + "'");
    ASSERT_EQ(upgraded.status, 0) << upgraded.output;
    EXPECT_NE(upgraded.output.find("(schema step 4 to "), std::string::npos) << upgraded.output;
    auto s = FbSession::attach(chief);
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM ZQ_RECORD_NUMBER WHERE ID IN (876543, 876547)"), "2");
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM ZQ_RECORD_RID WHERE REG_ID = '1000876549' AND ID IS NULL"), "1");
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE ID = 876501"), "0")
        << "the link naming no record is gone, its number kept";
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM REGISTRATION r WHERE NOT EXISTS "
                           "(SELECT 1 FROM ZQ_RECORD_RID n WHERE n.REG_ID = r.REG_ID AND n.ID = r.ID)"),
              "0");
    EXPECT_GT(std::stoi(s.queryValue("SELECT COUNT(*) FROM REGISTRATION")), 0);
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'ZQR_63_BIUD'"), "1");
}

// A database of the steps before a deletion marked what it left (at step
// 12): a note deleted then kept its registration, its row gone, and a
// colleague's note was linked to it afterwards, from it too. The upgrade
// makes it what a deletion leaves now: marked deleted, the links naming it
// gone, no longer among the records there are; nothing else changes, the
// colleague's note and a user retired before (kept by name) included. A
// new database has no such record.
TEST(CreateCommand, UpgradeEndsTheRecordsDeletedBefore)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqcmd");
    const auto file = dir.path() / "step12.fdb";
    ASSERT_EQ(run("--admin chief '" + file.string() + "'").status, 0);
    const Target chief{file.string(), "CHIEF", ""};
    // Every registration but the deleted note's, and the other notes' rows.
    const std::string others = "SELECT ID || ':' || REG_ID || ':' || COALESCE(\"TYPE\", 0) || ':' || "
                               "COALESCE(OWNERU, 0) FROM REGISTRATION WHERE ID <> 876601 ORDER BY ID";
    const std::string notes = "SELECT ID || ':' || SUBJECT FROM NOTE ORDER BY ID";
    std::vector<std::string> before, notesBefore;
    {
        auto s = FbSession::attach(chief);
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM REGISTRATION WHERE BIN_AND(COALESCE(\"TYPE\", 0), 3) <> 0"), "0")
            << "a new database has no record marked deleted";
        const std::string user = s.queryValue("SELECT MIN(ID) FROM AUSER");
        const auto note = [&](std::int64_t rID) {
            s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, UMASK, "
                      "\"TYPE\") VALUES (" + std::to_string(rID) + ", '1000" + std::to_string(rID) + "', 'NOTE', 1, 1, "
                      "103, " + user + ", " + user + ", 1, 0)");
            s.execute("INSERT INTO NOTE (ID, REG_ID, SUBJECT) VALUES (" + std::to_string(rID + 1) + ", "
                      + std::to_string(rID) + ", 'note " + std::to_string(rID) + "')");
        };
        note(876601);  // deleted before
        note(876611);  // a colleague's
        // A user retired before, kept by name (his row stays).
        s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") VALUES "
                  "(876621, '1000876621', 'AUSER', 1, 1, 110, 0, 1)");
        s.execute("INSERT INTO AUSER (ID, REG_ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (876622, 876621, 'ZQRETIRED', 0, "
                  "1, 1)");
        s.execute("DELETE FROM NOTE WHERE REG_ID = 876601");
        for (const auto& [id, from, to] : {std::tuple {876631, 876611, 876601}, std::tuple {876632, 876601, 876611}})
            s.execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" + std::to_string(id)
                      + ", " + std::to_string(from) + ", " + std::to_string(to) + ", 10301)");
        zq::test::TakeBackRecordDeletions(s);
        s.execute("DELETE FROM SCHEMA_STEP WHERE STEP > 12");
        before = s.queryColumn(others);
        notesBefore = s.queryColumn(notes);
    }
    const Result upgraded = run("--upgrade --admin chief '" + file.string() + "'");
    ASSERT_EQ(upgraded.status, 0) << upgraded.output;
    EXPECT_NE(upgraded.output.find("(schema step 12 to "), std::string::npos) << upgraded.output;
    auto s = FbSession::attach(chief);
    EXPECT_EQ(s.queryValue("SELECT BIN_AND(\"TYPE\", 1) || ':' || (SELECT COUNT(*) FROM ZQ_RECORD_EXISTS WHERE ID = 876601)"
                           " FROM REGISTRATION WHERE ID = 876601"),
              "1:0")
        << "marked deleted and gone";
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE ID IN (876631, 876632)"), "0");
    EXPECT_EQ(s.queryColumn(others), before) << "every other record as it was";
    EXPECT_EQ(s.queryColumn(notes), notesBefore);
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM ZQ_RECORD_EXISTS WHERE ID IN (876611, 876621)"), "2");
    // Nobody links to it again.
    EXPECT_THROW(s.execute("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (876633, 876611, "
                           "876601, 10301)"),
                 zq::fb::FbError);
}

// A database of the steps before a task's deletion took its occurrence of a
// recurrent task along (at step 15): a subtask deleted then left its
// occurrence naming a task that is gone; and one of the steps before an
// occurrence named its task by a key (at step 17), where a tie and the
// task's deletion at the same time left one so, or the administrator wrote
// one; and one the last release left at step 18 (after the step that freed
// them), where a colleague wrote one since. The upgrade, by the
// administrator or by SYSDBA, makes that occurrence a plain one again and
// keeps the occurrence of a subtask that is still there; the recurrent task
// shows the change, made by the upgrade's login. From then on the key holds
// (no occurrence names a task row that is not there, whoever writes) and a
// subtask deleted takes its occurrence along.
TEST(CreateCommand, UpgradeFreesTheOccurrencesOfTasksDeletedBefore)
{
    const struct {
        int step;
        const char* login;
    } cases[] = {{15, "CHIEF"}, {17, "CHIEF"}, {18, "CHIEF"}, {18, "SYSDBA"}};
    for (const auto& [step, login] : cases) {
        SCOPED_TRACE(std::to_string(step) + " " + login);
        TempDir dir(std::filesystem::temp_directory_path(), "zqcmd");
        const auto file = dir.path() / ("step" + std::to_string(step) + ".fdb");
        ASSERT_EQ(run("--admin chief '" + file.string() + "'").status, 0);
        const Target chief{file.string(), "CHIEF", ""};
        const std::string occurrences = "SELECT ID FROM TASK_RECURRENCE WHERE TASK = 876702 ORDER BY ID";
        const std::string changedBy = "SELECT TRIM(DATA_CHANGE_LOGIN) FROM REGISTRATION WHERE ID = 876701";
        {
            auto s = FbSession::attach(chief);
            const std::string user = s.queryValue("SELECT MIN(ID) FROM AUSER");
            const auto task = [&](std::int64_t rID, int kind) {
                s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, UMASK, "
                          "\"TYPE\") VALUES (" + std::to_string(rID) + ", '1000" + std::to_string(rID) + "', 'TASK', 1, "
                          + std::to_string(kind) + ", 35, " + user + ", " + user + ", 1, 0)");
                s.execute("INSERT INTO TASK (ID, REG_ID, SUBJECT) VALUES (" + std::to_string(rID + 1) + ", "
                          + std::to_string(rID) + ", 'task " + std::to_string(rID) + "')");
            };
            task(876701, 3);  // the recurrent task
            task(876721, 2);  // a subtask still there
            zq::test::TakeBackOccurrenceTaskKey(s);
            // The administrator's occurrence row naming a task row that is
            // not there, as an older database took it.
            s.execute("DROP TRIGGER ZQR_117_TASK");
            // The occurrence of 2 January names the task 876712, deleted before.
            for (const auto& [id, day, subtask] :
                 {std::tuple {876731, "2030-01-02", 876712}, std::tuple {876732, "2030-01-03", 876722}})
                s.execute("INSERT INTO TASK_RECURRENCE (ID, REG_ID, \"DATE\", TASK, TASK_OVERRIDE) VALUES ("
                          + std::to_string(id) + ", 876701, '" + day + "', 876702, " + std::to_string(subtask) + ")");
            s.execute("DELETE FROM SCHEMA_STEP WHERE STEP > " + std::to_string(step));
            ASSERT_EQ(s.queryValue(changedBy), "CHIEF");
        }
        const Result upgraded = run("--upgrade --admin " + std::string(login) + " '" + file.string() + "'");
        ASSERT_EQ(upgraded.status, 0) << upgraded.output;
        EXPECT_NE(upgraded.output.find("(schema step " + std::to_string(step) + " to "), std::string::npos)
            << upgraded.output;
        auto s = FbSession::attach(chief);
        EXPECT_EQ(s.queryColumn(occurrences), (std::vector<std::string> {"876732"}));
        EXPECT_EQ(s.queryValue(changedBy), login);
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = "
                               "'ZQ_OCCURRENCE_TASK' AND RDB$RELATION_NAME = 'TASK_RECURRENCE'"),
                  "1");
        EXPECT_THROW(s.execute("INSERT INTO TASK_RECURRENCE (ID, REG_ID, \"DATE\", TASK, TASK_OVERRIDE) VALUES (876733, "
                               "876701, '2030-01-04', 876702, 876712)"),
                     zq::fb::FbError);
        s.execute("DELETE FROM TASK WHERE ID = 876722");
        EXPECT_EQ(s.queryColumn(occurrences), (std::vector<std::string> {}));
    }
}

// A database of the steps before an occurrence of a recurrent task took as
// its own task only one its writer may change (at step 16): a user could
// name a colleague's task under a record of his own, and her deletion of
// her task was refused for good. The upgrade makes such occurrences plain
// ones again, the tasks they named kept, and keeps the occurrences the
// program's tie gives: a task of the recurrent task's owner, one of a group
// he is in, and one he made and gave to his colleague since.
TEST(CreateCommand, UpgradeFreesTheTasksOfColleaguesNamedByOccurrences)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqcmd");
    const auto file = dir.path() / "step16.fdb";
    ASSERT_EQ(run("--admin chief '" + file.string() + "'").status, 0);
    const Target chief{file.string(), "CHIEF", ""};
    constexpr std::int64_t Him = 876801, Her = 876802, Group = 876850;
    const std::string occurrences = "SELECT ID FROM TASK_RECURRENCE WHERE ID BETWEEN 876900 AND 876999 ORDER BY ID";
    {
        auto s = FbSession::attach(chief);
        s.execute("INSERT INTO AUSER (ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (876801, 'HIM', 0, 1, 1)");
        s.execute("INSERT INTO AUSER (ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (876802, 'HER', 0, 1, 1)");
        s.execute("INSERT INTO AGROUP (ID, NAME) VALUES (876850, 'BOTH')");
        s.execute("INSERT INTO AUSER_GROUP (ID, AGROUP, AUSER) VALUES (876851, 876850, 876801)");
        // A record of table `table` of the kind given, made by `creator`,
        // owned by `owner` and `group`, with its data row at rID + 1.
        const auto record = [&](std::int64_t rID, const char* table, int oid, int kind, std::int64_t creator,
                                std::int64_t owner, std::int64_t group) {
            s.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, OWNERG, "
                      "UMASK, \"TYPE\") VALUES (" + std::to_string(rID) + ", '1000" + std::to_string(rID) + "', '"
                      + table + "', 1, " + std::to_string(kind) + ", " + std::to_string(oid) + ", "
                      + std::to_string(creator) + ", " + std::to_string(owner) + ", " + std::to_string(group)
                      + ", 1, 0)");
            s.execute("INSERT INTO " + std::string(table) + " (ID, REG_ID, SUBJECT) VALUES (" + std::to_string(rID + 1)
                      + ", " + std::to_string(rID) + ", 'r" + std::to_string(rID) + "')");
        };
        record(876701, "TASK", 35, 3, Him, Him, 0);      // his recurrent task
        record(876711, "TASK", 35, 2, Her, Her, 0);      // her task
        record(876721, "TASK", 35, 2, Him, Him, 0);      // his task
        record(876731, "TASK", 35, 2, Her, Her, Group);  // her task in a group he is in
        record(876741, "TASK", 35, 2, Him, Her, 0);      // a task he made and gave her
        record(876751, "NOTE", 103, 1, Him, Him, 0);     // his note
        record(876761, "TASK", 35, 2, Him, Him, 0);      // his plain task
        const auto occurrence = [&](std::int64_t id, const std::string& rID, const std::string& task,
                                    std::int64_t own) {
            s.execute("INSERT INTO TASK_RECURRENCE (ID, REG_ID, \"DATE\", TASK, TASK_OVERRIDE) VALUES ("
                      + std::to_string(id) + ", " + rID + ", '2030-01-0" + std::to_string(id % 10) + "', " + task + ", "
                      + std::to_string(own) + ")");
        };
        occurrence(876901, "876701", "876702", 876712);  // her task under his recurrent task
        occurrence(876902, "876701", "876702", 876722);  // his own task
        occurrence(876903, "876701", "876702", 876732);  // her task of their group
        occurrence(876904, "876701", "876702", 876742);  // the task he gave her
        occurrence(876905, "876751", "NULL", 876712);    // her task under his note
        occurrence(876906, "876761", "876762", 876712);  // her task under his plain task
        occurrence(876907, "876751", "876702", 876722);  // his task, the row not of the recurrent task's record
        zq::test::TakeBackOccurrenceTaskKey(s);
        s.execute("DELETE FROM SCHEMA_STEP WHERE STEP > 16");
    }
    const Result upgraded = run("--upgrade --admin chief '" + file.string() + "'");
    ASSERT_EQ(upgraded.status, 0) << upgraded.output;
    EXPECT_NE(upgraded.output.find("(schema step 16 to "), std::string::npos) << upgraded.output;
    auto s = FbSession::attach(chief);
    EXPECT_EQ(s.queryColumn(occurrences), (std::vector<std::string> {"876902", "876903", "876904"}));
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM TASK WHERE ID IN (876712, 876722, 876732, 876742)"), "4")
        << "the tasks stay";
}

TEST(CreateCommand, RefusesBadInputClearly)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqcmd");
    const std::string file = (dir.path() / "x.fdb").string();
    struct Case {
        std::string args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"--admin chief /no-such-folder-zq/x.fdb", 1, "does not exist"},
        {"--admin 'chief; DROP' " + file, 1, "is not valid"},
        {"--admin chief --password secret " + file, 2, "not taken from the command line"},
        {"--admin chief --database-number 0 " + file, 2, "--database-number"},
        {file, 2, "--admin is missing"},
        {"--admin chief --schema /no-such-folder-zq " + file, 1, "schema folder"},
        {"--admin chief --server-password-file /dev/null 127.0.0.1/1:" + file, 1, "holds no password"},
        {"--admin chief 127.0.0.1/1:" + file, 1, "no terminal"},
        // An option the command would not use is refused, not passed over.
        {"--admin chief --password-file /dev/null " + file, 2,
         "--password-file is not used: an embedded database has no server logins"},
        {"--admin chief --existing-login " + file, 2, "--existing-login is not used"},
        {"--admin chief --existing-login --server-password-file /dev/null 127.0.0.1/1:" + file, 2,
         "--server-password-file is not used: with --existing-login the login CHIEF makes the database alone"},
        {"--admin sysdba --password-file /dev/null --server-password-file /dev/null 127.0.0.1/1:" + file, 2,
         "give its password once"},
        {"--upgrade --existing-login " + file, 2, "--existing-login is not used"},
        {"--upgrade --database-number 2 " + file, 2, "--database-number is not used"},
        {"--upgrade --password-file /dev/null " + file, 2, "--password-file is not used: an embedded database"},
        {"--upgrade --admin chief --server-user sysdba 127.0.0.1/1:" + file, 2, "give --admin or --server-user, not both"},
        {"--upgrade --password-file /dev/null --server-password-file /dev/null 127.0.0.1/1:" + file, 2,
         "--password-file or --server-password-file, not both"},
        {"--upgrade --admin chief --server-password-file /dev/null 127.0.0.1/1:" + file, 2,
         "--server-password-file is not used: it holds the server account's password, but this upgrade runs as "
         "--admin CHIEF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A bare file name is a database in the current folder, as ./name is: made
// there and upgraded there.
TEST(CreateCommand, MakesADatabaseNamedWithoutItsFolderInTheCurrentFolder)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqcmd");
    const Result made = run("--admin chief bare.fdb", dir.path());
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_NE(made.output.find("Created bare.fdb ("), std::string::npos) << made.output;
    const auto file = dir.path() / "bare.fdb";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(FbSession::attach(Target{file.string(), "CHIEF", ""})
                  .queryValue("SELECT \"VALUE\" FROM AOPTION WHERE NAME = 'DBADMIN'"),
              "CHIEF");
    const Result again = run("--admin chief bare.fdb", dir.path());
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("the database file bare.fdb exists already"), std::string::npos) << again.output;
    const Result upgraded = run("--upgrade --admin chief bare.fdb", dir.path());
    EXPECT_EQ(upgraded.status, 0) << upgraded.output;
    EXPECT_NE(upgraded.output.find("Upgraded bare.fdb (schema step "), std::string::npos) << upgraded.output;
}

// The engine would follow a link and create the database where it points:
// a target that is a link of any kind is refused, and nothing is made.
TEST(CreateCommand, RefusesATargetThatIsASymbolicLink)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqcmd");
    const auto elsewhere = dir.path() / "elsewhere.fdb";
    const auto existing = dir.path() / "existing.txt";
    std::ofstream(existing) << "keep\n";
    std::filesystem::create_directory(dir.path() / "folder");
    const struct {
        const char* name;
        std::filesystem::path pointsTo;
    } cases[] = {
        {"dangling.fdb", elsewhere},
        {"tofile.fdb", existing},
        {"tofolder.fdb", dir.path() / "folder"},
        {"relative.fdb", "elsewhere.fdb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto link = dir.path() / c.name;
        std::filesystem::create_symlink(c.pointsTo, link);
        const Result r = run("--admin chief '" + link.string() + "'");
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("is a symbolic link"), std::string::npos) << r.output;
        EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
    EXPECT_EQ(std::filesystem::file_size(existing), 5u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "folder"));
}

// PUBLIC would be every login of the server, USER or ALL would change the
// statements that name the administrator: reserved words are no logins.
TEST(CreateCommand, RefusesReservedWordsAsTheAdministrator)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqcmd");
    const std::string file = (dir.path() / "x.fdb").string();
    for (const char* name : {"public", "PUBLIC", "Public", "user", "ALL", "select", "Current_User", "grant"}) {
        SCOPED_TRACE(name);
        const Result r = run(std::string("--admin ") + name + " " + file);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("is a reserved word"), std::string::npos) << r.output;
        const Result server = run(std::string("--admin chief --server-user ") + name + " 127.0.0.1/1:" + file);
        EXPECT_EQ(server.status, 1) << server.output;
        EXPECT_NE(server.output.find("is a reserved word"), std::string::npos) << server.output;
    }
    // The server's own prefixes are its roles' and tables': RDB$ADMIN is its
    // administration role, and a login of that name would take its grants.
    for (const char* name : {"RDB$ADMIN", "rdb$admin", "MON$X", "SEC$USERS", "tmp$work"}) {
        SCOPED_TRACE(name);
        const Result r = run(std::string("--admin '") + name + "' " + file);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("which the server keeps for its own roles and tables"), std::string::npos) << r.output;
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(zq::fb::normalizedLogin("Publican"), "PUBLICAN");
    EXPECT_EQ(zq::fb::normalizedLogin("users"), "USERS");
}

TEST(CreateCommand, ReportsAServerThatCannotBeReached)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqcmd");
    const auto pw = writeSecret(dir.path(), "pw", "anything");
    // Port 1 on the loopback: nothing listens there.
    const Result r = run("--admin sysdba --server-password-file '" + pw.string() + "' 127.0.0.1/1:/tmp/zq-none.fdb");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("cannot be reached"), std::string::npos) << r.output;
}

TEST(CreateCommand, MakesAServerDatabaseOwnedByANewAdministrator)
{
    ZQ_REQUIRE_SERVER();
    // The server writes there as its own user.
    TempDir dir("/var/tmp/zqdesk-fb", "zqcmd", TempDir::Access::Everyone);
    TempDir secrets(std::filesystem::temp_directory_path(), "zqcmd");
    const std::string admin = "ZQT_" + std::to_string(::getpid());
    const std::string password = randomPassword();
    const auto adminPw = writeSecret(secrets.path(), "admin", password);
    // The server account's password in the form Debian keeps it
    // (/etc/firebird/3.0/SYSDBA.password): comments first, then assignments.
    const auto serverPw = writeSecret(secrets.path(), "server",
                                      "# Password for firebird SYSDBA user\n#\n\nISC_USER=sysdba\nISC_PASSWORD=\""
                                          + zq::test::serverAdminPassword() + "\"");
    const std::string database = "localhost:" + (dir.path() / "srv.fdb").string();
    const Target sysdba{database, "SYSDBA", zq::test::serverAdminPassword()};

    const Result made = run("--admin " + admin + " --password-file '" + adminPw.string() + "' --server-password-file '"
                            + serverPw.string() + "' " + database);
    EXPECT_EQ(made.status, 0) << made.output;
    EXPECT_EQ(made.output.find(password), std::string::npos);
    bool checked = false;
    try {
        auto s = FbSession::attach(Target{database, admin, password});
        EXPECT_EQ(s.queryValue("SELECT \"VALUE\" FROM AOPTION WHERE NAME = 'DBADMIN'"), admin);
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM AUSER WHERE NAME = USER"), "1");
        // The permission scripts grant EXECUTE on the procedures the administrator owns.
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$OWNER_NAME = '" + admin
                               + "' AND RDB$PROCEDURE_NAME = 'NEXTVAL'"),
                  "1");
        EXPECT_NO_THROW(s.queryValue("SELECT AVAL FROM NEXTVAL('GLOBAL')"));
        // The role his user administration works with, granted in his database.
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = '" + admin
                               + "' AND RDB$RELATION_NAME = 'RDB$ADMIN' AND RDB$PRIVILEGE = 'M'"),
                  "1");
        checked = true;
    } catch (const FbError& e) {
        ADD_FAILURE() << e.what();
    }

    // A second database for the same new login is refused: the login exists.
    const std::string second = "localhost:" + (dir.path() / "srv2.fdb").string();
    const Result again = run("--admin " + admin + " --password-file '" + adminPw.string() + "' --server-password-file '"
                             + serverPw.string() + "' " + second);
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("exists already"), std::string::npos) << again.output;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "srv2.fdb"));

    // With --existing-login the login makes further databases; its password is checked.
    const auto wrongPw = writeSecret(secrets.path(), "wrong", password + "x");
    const Result wrong = run("--admin " + admin + " --existing-login --password-file '" + wrongPw.string() + "' " + second);
    EXPECT_EQ(wrong.status, 1) << wrong.output;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "srv2.fdb"));
    const Result reuse = run("--admin " + admin + " --existing-login --password-file '" + adminPw.string() + "' " + second);
    EXPECT_EQ(reuse.status, 0) << reuse.output;
    if (reuse.status == 0) {
        try {
            auto s = FbSession::attach(Target{second, admin, password});
            EXPECT_EQ(s.queryValue("SELECT TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'AUSER'"),
                      admin);
            s.dropDatabase();
        } catch (const FbError& e) {
            ADD_FAILURE() << e.what();
        }
    }

    // Clean up: the database and the login.
    try {
        auto s = FbSession::attach(sysdba);
        s.executeLoginStatement("DROP USER \"" + admin + "\"", "removing the login");
        s.dropDatabase();
    } catch (const FbError& e) {
        ADD_FAILURE() << "cleanup: " << e.what();
    }
    EXPECT_TRUE(checked);
}

// A creation on a server path where a database is already: refused in the
// words an embedded file gets, whether a new administrator's login is made
// first (through an empty database at that very path) or the server account
// is the administrator; the database stays as it was and no login is left.
TEST(CreateCommand, RefusesAnExistingServerDatabaseInTheEmbeddedWords)
{
    ZQ_REQUIRE_SERVER();
    zq::test::ScratchDatabase db(zq::test::ScratchDatabase::Kind::Server);
    TempDir secrets(std::filesystem::temp_directory_path(), "zqcmd");
    const auto serverPw = writeSecret(secrets.path(), "server", zq::test::serverAdminPassword());
    const auto adminPw = writeSecret(secrets.path(), "admin", randomPassword());
    const std::string login = "ZQT_EX_" + std::to_string(::getpid());
    const std::string database = db.connectName();
    const std::string withNewLogin = "--admin " + login + " --password-file '" + adminPw.string() + "'";
    const std::string asServerAccount = "--admin sysdba";
    for (const std::string& administrator : {withNewLogin, asServerAccount}) {
        SCOPED_TRACE(administrator);
        const Result refused = run(administrator + " --server-password-file '" + serverPw.string() + "' " + database);
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_EQ(refused.output, "zqCreateDb: the database file " + database + " exists already; it is not overwritten\n");
        auto s = db.attach();
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = '" + login + "'"), "0");
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'AOPTION'"), "1");
    }
}

// SYSDBA's password where Debian keeps it, given as the documentation says
// (--server-password-file, as when a database is made) or as the password
// of the login the upgrade runs as: either runs the upgrade as SYSDBA, and
// the password shows nowhere.
TEST(CreateCommand, UpgradeReadsSysdbasPasswordWhereDebianKeepsIt)
{
    ZQ_REQUIRE_SERVER();
    zq::test::ScratchDatabase db(zq::test::ScratchDatabase::Kind::Server);
    TempDir secrets(std::filesystem::temp_directory_path(), "zqcmd");
    const std::string password = zq::test::serverAdminPassword();
    const auto debian = writeSecret(secrets.path(), "SYSDBA.password",
                                    "# Password for firebird SYSDBA user\n#\n# You may want to use the following command "
                                    "for changing it:\n#   dpkg-reconfigure firebird3.0\n\nISC_USER=sysdba\nISC_PASSWORD=\""
                                        + password + "\"");
    const std::string steps = std::to_string(zq::fb::schemaSteps(zq::test::schemaDir()).size());
    for (const std::string options : {"--server-password-file", "--password-file", "--admin sysdba --server-password-file"}) {
        SCOPED_TRACE(options);
        const Result r = run("--upgrade " + options + " '" + debian.string() + "' " + db.connectName());
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("Upgraded " + db.connectName() + " (schema step " + steps + " to " + steps + ")"),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(r.output.find(password), std::string::npos);
    }
}

// An existing login the server does not let manage logins still gets its
// database, and a warning says what SYSDBA has to give it.
TEST(CreateCommand, WarnsWhenTheAdministratorMayNotManageLogins)
{
    ZQ_REQUIRE_SERVER();
    TempDir dir("/var/tmp/zqdesk-fb", "zqcmd", TempDir::Access::Everyone);
    TempDir secrets(std::filesystem::temp_directory_path(), "zqcmd");
    const std::string admin = "ZQT_PLAIN_" + std::to_string(::getpid());
    const std::string password = "Plain" + std::to_string(::getpid());
    const Target sysdba{"localhost:" + (dir.path() / "bootstrap.fdb").string(), "SYSDBA", zq::test::serverAdminPassword()};
    {
        FbSession s = FbSession::create(sysdba);
        s.executeLoginStatement("CREATE USER \"" + admin + "\" PASSWORD '" + password + "'", "creating the login");
        s.executeLoginStatement("GRANT CREATE DATABASE TO USER \"" + admin + "\"", "letting the login create databases");
        s.dropDatabase();
    }
    const auto adminPw = writeSecret(secrets.path(), "admin", password);
    const std::string database = "localhost:" + (dir.path() / "plain.fdb").string();
    const Result made = run("--admin " + admin + " --existing-login --password-file '" + adminPw.string() + "' " + database);
    EXPECT_EQ(made.status, 0) << made.output;
    EXPECT_NE(made.output.find("warning: the administrator " + admin + " cannot make logins in the program until SYSDBA "
                               "gives it the server's administration role: ALTER USER " + admin + " GRANT ADMIN ROLE"),
              std::string::npos)
        << made.output;

    try {
        FbSession s = FbSession::attach(Target{database, "SYSDBA", zq::test::serverAdminPassword()});
        s.executeLoginStatement("DROP USER \"" + admin + "\"", "removing the login");
        s.dropDatabase();
    } catch (const FbError& e) {
        ADD_FAILURE() << "cleanup: " << e.what();
    }
}

TEST(CreateCommand, TellsServerNamesFromFilePaths)
{
    struct Case {
        const char* database;
        bool server;
    };
    const Case cases[] = {
        {"/var/db/a.fdb", false},       {"a.fdb", false},          {"./x:y/a.fdb", false},
        {"localhost:/var/db/a.fdb", true}, {"host:alias", true},    {"127.0.0.1/3051:/db/a.fdb", true},
        {"dir/sub:a.fdb", false},       {":a.fdb", false},         {"host/:a.fdb", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.database);
        const Target t{c.database, "SYSDBA", ""};
        EXPECT_EQ(t.isServer(), c.server);
    }
}
