// The schema of a new embedded database: tables, seed data, sequence, journal
// triggers and the server routines, checked against a real Firebird.
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

using zq::fb::FbError;
using zq::fb::FbSession;
using zq::test::ScratchDatabase;

namespace {

// The value arrives as text, and std::stoll throws when the text does not start with a number, so
// a query without a numeric result ends the test instead of comparing as 0.
long long number(FbSession& s, const std::string& sql) { return std::stoll(s.queryValue(sql)); }

// Every table of the schema with its fixed table ID.
const std::map<int, std::string> kTables = {
    {14, "OBJECT"}, {15, "OBJECT_TYPE"}, {30, "LANGUAGE_DOMAIN"}, {35, "TASK"}, {37, "OPPORTUNITY"},
    {38, "SPECIALS"}, {39, "STRING"}, {40, "STRING_LOCAL"}, {41, "OPPORTUNITY_PRODUCT"}, {45, "PRODUCT_CLS"},
    {51, "RID_TRANSLATION"}, {53, "TRANSLATION_CONTEXT"}, {58, "EXPORT_PAIR"}, {62, "TRANSFER"},
    {63, "REGISTRATION"}, {65, "TRANSFER_IMPORT"}, {67, "LINDEX"}, {69, "STRING2"}, {70, "STRING_LOCAL2"},
    {72, "CURRENCY"}, {73, "LINDEX_ELEM"}, {81, "GEOGRAPHIC_CLASSIFICATION"}, {88, "TRANSLATION"}, {89, "TRANSLATION_LOCAL"},
    {91, "EXPORT_COLUMN"}, {101, "JFILE3"}, {102, "COMMON"}, {103, "NOTE"}, {104, "ACCOUNT"}, {110, "AUSER"},
    {111, "AGROUP"}, {112, "ABASE"}, {113, "AUSER_GROUP"}, {114, "AOPTION"}, {115, "ATABLE"},
    {117, "TASK_RECURRENCE"}, {119, "AUSER_OBJECT"}, {120, "OBJECT_RELATION"}, {121, "OBJECT_RELATION_ALLOW"},
    {122, "OBJECT_RELATION2"},
};

// One database serves all the tests of this fixture, so rows written by one test are visible to
// the next. A test must therefore use IDs and names of its own, compare with a value read
// beforehand, or delete what it wrote. Tests that change the schema or need a fresh journal create
// their own ScratchDatabase instead.
class Schema : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not before each one; the tests then attach
    // sessions of their own.
    static void SetUpTestSuite() { s_db = std::make_unique<ScratchDatabase>(); }
    // Releases the database while the test program is still running, rather than leaving it to the
    // destruction of static objects. The sessions are locals of the tests and are gone by then.
    static void TearDownTestSuite() { s_db.reset(); }
    static std::unique_ptr<ScratchDatabase> s_db;
};
std::unique_ptr<ScratchDatabase> Schema::s_db;

} // namespace

TEST_F(Schema, EveryTableIsListedWithItsIdAndReadable)
{
    auto s = s_db->attach();
    // The two columns are fetched by separate queries, and the shared ORDER BY ID is what makes
    // ids[i] and names[i] belong to the same row.
    const auto ids = s.queryColumn("SELECT ID FROM ATABLE ORDER BY ID");
    const auto names = s.queryColumn("SELECT NAME FROM ATABLE ORDER BY ID");
    // Equal sizes, together with a match for each ID in the loop, rule out extra as well as
    // missing tables. It must stop the test on failure, since a table absent from ATABLE would
    // otherwise go unnoticed by the loop.
    ASSERT_EQ(ids.size(), kTables.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const auto it = kTables.find(std::stoi(ids[i]));
        // Has to be an ASSERT: the next line dereferences the iterator.
        ASSERT_NE(it, kTables.end());
        EXPECT_EQ(it->second, names[i]);
        EXPECT_NO_THROW(s.queryValue("SELECT COUNT(*) FROM \"" + names[i] + "\""));
        // A table without a JTABLE row would have no counter for its changes, and a second row
        // would make the counter ambiguous.
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM JTABLE WHERE ATABLE_ID = " + ids[i]), "1");
    }
    // These three are not in kTables and so have no table ID; the loop above does not reach them.
    for (const char* extra : {"JTABLE", "JDELETE", "CONNTMP"})
        EXPECT_NO_THROW(s.queryValue(std::string("SELECT COUNT(*) FROM ") + extra)) << extra;
}

// A registration's REG_ID is derived from its numeric ID as 1000000000 plus the ID modulo
// 1000000000, so ID 10042 gives the text 1000010042. The queries count rows that meet all
// conditions at once: a single wrong column in a seed row turns an expected 1 into 0.
TEST_F(Schema, SeedDataIsWhatAFirstConnectReads)
{
    auto s = s_db->attach();
    EXPECT_EQ(s.queryValue("SELECT \"VALUE\" FROM AOPTION WHERE \"NAME\" = 'DBID'"), "1");
    EXPECT_EQ(s.queryValue("SELECT \"VALUE\" FROM AOPTION WHERE \"NAME\" = 'DBADMIN'"), "SYSDBA");
    EXPECT_EQ(s.queryValue("SELECT \"VALUE\" FROM \"AOPTION\" WHERE \"NAME\" = 'DBSTATUS'"), "0");
    // Which value is stored is left open here; the check only refuses an empty one.
    for (const char* option : {"DEFAULT_COMPRESS_RATIO", "BINARYDATA_MAXSIZE", "EMAIL_COLUMNS"})
        EXPECT_NE(s.queryValue(std::string("SELECT \"VALUE\" FROM AOPTION WHERE NAME = '") + option + "'"), "")
            << option;
    EXPECT_EQ(number(s, "SELECT COUNT(*) FROM ABASE WHERE DB_ID = 1"), 1);

    // The first administrator: a registered user of this database.
    EXPECT_EQ(number(s, "SELECT COUNT(*) FROM AUSER u JOIN REGISTRATION r ON r.ID = u.REG_ID"
                        " WHERE u.NAME = 'SYSDBA' AND u.ABASE = 1 AND r.OID = 110 AND r.\"TABLE\" = 'AUSER'"
                        " AND r.REG_ID = CAST(1000000000 + MOD(r.ID, 1000000000) AS VARCHAR(40))"),
              1);
    EXPECT_GE(number(s, "SELECT COUNT(*) FROM LANGUAGE_DOMAIN l JOIN REGISTRATION r ON r.ID = l.REG_ID"
                        " WHERE r.OID = 30 AND l.ACTIVE = 1"),
              1);

    // Seed rows refer only to tables the schema holds, with the known link codes.
    EXPECT_EQ(number(s, "SELECT COUNT(*) FROM OBJECT_TYPE WHERE OID NOT IN (SELECT ID FROM ATABLE)"), 0);
    EXPECT_EQ(number(s, "SELECT COUNT(*) FROM OBJECT WHERE ID NOT IN (SELECT ID FROM ATABLE)"), 0);
    EXPECT_EQ(number(s, "SELECT COUNT(*) FROM OBJECT_RELATION_ALLOW WHERE OID NOT IN (SELECT ID FROM ATABLE)"
                        " OR LINK_OID NOT IN (SELECT ID FROM ATABLE)"),
              0);
    // Without this check the two zero counts that follow would also hold for an empty EXPORT_PAIR.
    EXPECT_GT(number(s, "SELECT COUNT(*) FROM EXPORT_PAIR"), 0);
    EXPECT_EQ(number(s, "SELECT COUNT(*) FROM EXPORT_PAIR WHERE ATABLE0 NOT IN (SELECT ID FROM ATABLE)"
                        " OR ATABLE1 NOT IN (SELECT ID FROM ATABLE) OR \"TYPE\" NOT IN (68, 69, 82, 85)"),
              0);
    // Every pair names a real column of its table.
    EXPECT_EQ(number(s, "SELECT COUNT(*) FROM EXPORT_PAIR p JOIN ATABLE a ON a.ID = p.ATABLE0 WHERE NOT EXISTS"
                        " (SELECT 1 FROM RDB$RELATION_FIELDS f WHERE TRIM(f.RDB$RELATION_NAME) = a.NAME"
                        " AND TRIM(f.RDB$FIELD_NAME) = p.\"_COLUMN\")"),
              0);
}

// The two joins use different keys: AUSER.ACCOUNT_RID matches the derived REGISTRATION.REG_ID,
// while ACCOUNT.REG_ID matches the plain REGISTRATION.ID. Swapping them finds no row. Of UMASK
// only the lowest bit is required, the other bits may have any value.
TEST_F(Schema, TheFirstAdministratorHasAPersonAccountOfHisOwn)
{
    auto s = s_db->attach();
    // AUSER.ACCOUNT_RID names a person (ACCOUNT kind 2) that he owns and may change.
    EXPECT_EQ(number(s, "SELECT COUNT(*) FROM AUSER u"
                        " JOIN REGISTRATION r ON r.REG_ID = u.ACCOUNT_RID"
                        " JOIN ACCOUNT a ON a.REG_ID = r.ID"
                        " WHERE u.NAME = 'SYSDBA' AND r.OID = 104 AND r.OTYPE = 2 AND r.\"TABLE\" = 'ACCOUNT'"
                        " AND r.OWNER = 1 AND r.OWNERU = u.ID AND r.CREATOR = u.ID AND BIN_AND(r.UMASK, 1) = 1"
                        " AND a.NAME = 'SYSDBA' AND r.DEFAULT_LANGUAGE IN (SELECT ID FROM LANGUAGE_DOMAIN)"),
              1);
}

TEST_F(Schema, UserNamesAreUniqueWithinADatabase)
{
    auto s = s_db->attach();
    s.execute("INSERT INTO AUSER (ID, NAME, ABASE) VALUES (81001, 'Jane', 1)");
    struct Case { const char* name; int base; bool stored; };
    // The order counts. Each refused case collides with the Jane stored above or with the seeded
    // SYSDBA, whatever the letter case. Jane in database 2 shows that the rule covers name and
    // database together, and Janet, stored last, is the row that the rename below needs.
    for (const Case& c : {Case{"Jane", 1, false}, Case{"JANE", 1, false}, Case{"jane", 1, false},
                          Case{"SYSDBA", 1, false}, Case{"Jane", 2, true}, Case{"Janet", 1, true}}) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.base));
        // Read anew in each round, because the accepted cases raise the count for the rounds after
        // them.
        const long long before = number(s, "SELECT COUNT(*) FROM AUSER");
        try {
            s.execute("INSERT INTO AUSER (NAME, ABASE) VALUES ('" + std::string(c.name) + "', " + std::to_string(c.base)
                      + ")");
            EXPECT_TRUE(c.stored) << "a second user of the same name was stored";
        } catch (const FbError& e) {
            EXPECT_FALSE(c.stored) << e.what();
            // The constraint name ties the refusal to the uniqueness rule; an insert that fails
            // for another reason does not pass as a duplicate.
            EXPECT_NE(std::string(e.what()).find("AUSER_NAME_UNIQUE_IN_DATABASE"), std::string::npos) << e.what();
        }
        EXPECT_EQ(number(s, "SELECT COUNT(*) FROM AUSER"), before + (c.stored ? 1 : 0));
    }
    // Renaming into a taken name fails the same way and changes nothing.
    EXPECT_THROW(s.execute("UPDATE AUSER SET NAME = 'jANE' WHERE NAME = 'Janet'"), FbError);
    // The failed UPDATE must leave the old name in place, not just report an error.
    EXPECT_EQ(number(s, "SELECT COUNT(*) FROM AUSER WHERE NAME = 'Janet'"), 1);
    // Removes all three stored rows, including the Jane of database 2, since the database is
    // shared with the other tests.
    s.execute("DELETE FROM AUSER WHERE NAME IN ('Jane', 'Janet')");
}

TEST_F(Schema, ClassificationCodesAndPrefixesHoldWhatTheModulesWrite)
{
    auto s = s_db->attach();
    // New entries start with an empty code: several may exist at once.
    s.execute("INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, CODE) VALUES (82001, '')");
    s.execute("INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, CODE) VALUES (82002, '')");
    // 255 characters is the longest value that must fit. Reading both columns back in full shows
    // that nothing was cut off, and one more digit, 256 in all, must be refused below.
    const std::string code(255, '7');
    const std::string prefix(255, '9');
    s.execute("INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, CODE, INTERNATIONAL_TEL_PREFIX) VALUES (82003, '" + code
              + "', '" + prefix + "')");
    // The exact count relies on there being no seeded entry with an empty code.
    EXPECT_EQ(number(s, "SELECT COUNT(*) FROM GEOGRAPHIC_CLASSIFICATION WHERE CODE = ''"), 2);
    EXPECT_EQ(s.queryValue("SELECT CODE FROM GEOGRAPHIC_CLASSIFICATION WHERE ID = 82003"), code);
    EXPECT_EQ(s.queryValue("SELECT INTERNATIONAL_TEL_PREFIX FROM GEOGRAPHIC_CLASSIFICATION WHERE ID = 82003"), prefix);
    // A longer code is refused and nothing is written.
    EXPECT_THROW(s.execute("INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, CODE) VALUES (82004, '" + code + "7')"),
                 FbError);
    EXPECT_EQ(number(s, "SELECT COUNT(*) FROM GEOGRAPHIC_CLASSIFICATION WHERE ID = 82004"), 0);
    // ID 82004 was refused, so this range covers all that the test wrote.
    s.execute("DELETE FROM GEOGRAPHIC_CLASSIFICATION WHERE ID BETWEEN 82001 AND 82003");
}

TEST_F(Schema, SequenceStartsAboveEverySeededId)
{
    auto s = s_db->attach();
    long long top = 0;
    // COALESCE is needed for tables without rows, where MAX gives NULL and there would be no
    // number to parse. The tests above that insert fixed IDs delete those rows again; a leftover
    // one could lift the maximum past the sequence.
    for (const auto& [id, name] : kTables)
        top = std::max(top, number(s, "SELECT COALESCE(MAX(ID), 0) FROM \"" + name + "\""));
    // The value last handed out is at least every ID the tables hold, so the
    // next one is new.
    EXPECT_GE(number(s, "SELECT GEN_ID(\"GLOBAL\", 0) FROM RDB$DATABASE"), top);
    // NEXTVAL advances the sequence, whereas GEN_ID with a step of 0 only reads it, so the reading
    // has to come first. With a highest ID of 10000, for example, the sequence must stand at 10000
    // or more and this call must give at least 10001.
    EXPECT_GT(number(s, "SELECT AVAL FROM NEXTVAL('GLOBAL')"), top);
}

TEST_F(Schema, NextvalGivesSuccessiveValuesAndRefusesUnknownNames)
{
    auto s = s_db->attach();
    const long long a = number(s, "SELECT AVAL FROM NEXTVAL('GLOBAL')");
    const long long b = number(s, "SELECT AVAL FROM NEXTVAL('GLOBAL')");
    // Holds because nothing else draws from the sequence between the two calls.
    EXPECT_EQ(b, a + 1);

    // Each entry is a piece of SQL, quotes included, so that NULL can be passed as well. In the
    // last one the doubled quote stands for a single quote inside one literal: the routine
    // receives the whole of GLOBAL' OR 1=1 -- as a name and must not find it. The lower-case entry
    // shows that names are matched with regard to case.
    for (const char* name : {"'global'", "'JDELETE_ID'", "'X'", "''", "NULL", "'GLOBAL'' OR 1=1 --'"}) {
        SCOPED_TRACE(name);
        try {
            s.queryValue(std::string("SELECT AVAL FROM NEXTVAL(") + name + ")");
            ADD_FAILURE() << "accepted";
        } catch (const FbError& e) {
            // Checking the message keeps a syntax error or a missing routine from counting as a
            // refusal.
            EXPECT_NE(std::string(e.what()).find("unknown sequence"), std::string::npos) << e.what();
        }
    }
    // A refused name does not use up a value.
    EXPECT_EQ(number(s, "SELECT AVAL FROM NEXTVAL('GLOBAL')"), b + 1);
}

TEST_F(Schema, TriggersKeepTheTimesAndIds)
{
    auto s = s_db->attach();
    // Both times lie far in the past, so a row dated within the last day can only have got its
    // time from the server. Subtracting 1 from a TIMESTAMP means one day.
    s.execute("INSERT INTO LINDEX (LINDEX, NAME, CREATE_TIME, UPDATE_TIME) VALUES (901, 'trig',"
              " '2000-01-01 00:00:00', '2000-01-01 00:00:00')");
    const std::string id = s.queryValue("SELECT ID FROM LINDEX WHERE LINDEX = 901");
    EXPECT_GT(std::stoll(id), 9999); // from "GLOBAL"
    // Client values are overridden by the server clock.
    EXPECT_EQ(number(s, "SELECT COUNT(*) FROM LINDEX WHERE ID = " + id
                            + " AND CREATE_TIME > CAST('NOW' AS TIMESTAMP) - 1 AND UPDATE_TIME = CREATE_TIME"),
              1);
    // Taken as text, so that the reading after the update can be compared exactly, fractions of a
    // second included.
    const std::string created = s.queryValue("SELECT CAST(CREATE_TIME AS VARCHAR(30)) FROM LINDEX WHERE ID = " + id);
    // The update tries to move CREATE_TIME along with the name; the new name is stored, the new
    // time must be ignored.
    s.execute("UPDATE LINDEX SET NAME = 'trig2', CREATE_TIME = '2001-01-01 00:00:00' WHERE ID = " + id);
    EXPECT_EQ(s.queryValue("SELECT CAST(CREATE_TIME AS VARCHAR(30)) FROM LINDEX WHERE ID = " + id), created);
    // Not strictly greater, because insert and update may fall on the same clock reading.
    EXPECT_EQ(number(s, "SELECT COUNT(*) FROM LINDEX WHERE ID = " + id + " AND UPDATE_TIME >= CREATE_TIME"), 1);
}

TEST_F(Schema, EveryInsertAndUpdateMovesOnlyItsTablesCounter)
{
    auto s = s_db->attach();
    auto counter = [&s](int table) {
        return number(s, "SELECT CHANGE_ID FROM JTABLE WHERE ATABLE_ID = " + std::to_string(table));
    };
    // AUSER is not touched below; its counter is read to show that writing AGROUP leaves other
    // tables alone.
    const long long agroup = counter(111), auser = counter(110);
    s.execute("INSERT INTO AGROUP (ID, NAME) VALUES (NULL, 'g1')");
    s.execute("INSERT INTO AGROUP (ID, NAME) VALUES (NULL, 'g2')");
    s.execute("UPDATE AGROUP SET NOTE = 'x' WHERE NAME IN ('g1', 'g2')"); // two rows
    // The counter moves once per row, not per statement: two inserts and one UPDATE over two rows
    // make 2 + 2 = 4. Counting statements would give 3.
    EXPECT_EQ(counter(111), agroup + 4);
    EXPECT_EQ(counter(110), auser);
}

TEST_F(Schema, EachDeletedRowLeavesOneJdeleteRow)
{
    auto s = s_db->attach();
    s.execute("INSERT INTO LINDEX_ELEM (NAME, \"VALUE\", LINDEX) VALUES ('a', 1, 77)");
    s.execute("INSERT INTO LINDEX_ELEM (NAME, \"VALUE\", LINDEX) VALUES ('b', 2, 77)");
    // The IDs must be noted before the delete, as they are what the journal is expected to hold
    // afterwards.
    const auto ids = s.queryColumn("SELECT ID FROM LINDEX_ELEM WHERE LINDEX = 77 ORDER BY ID");
    ASSERT_EQ(ids.size(), 2u);
    // Other tests may already have journaled deletions, so only JDELETE rows above this ID are
    // counted. COALESCE covers a journal that is still empty.
    const long long before = number(s, "SELECT COALESCE(MAX(ID), 0) FROM JDELETE");
    const long long counter = number(s, "SELECT CHANGE_ID FROM JTABLE WHERE ATABLE_ID = 73");
    s.execute("DELETE FROM LINDEX_ELEM WHERE LINDEX = 77");
    const auto deleted = s.queryColumn("SELECT DELETE_ID FROM JDELETE WHERE ID > " + std::to_string(before)
                                       + " AND DELETE_TABLE_ID = 73 ORDER BY DELETE_ID");
    EXPECT_EQ(deleted, ids);
    // This count has no table filter on purpose of the check: together with the comparison above
    // it shows that the delete journaled no row under another table.
    EXPECT_EQ(number(s, "SELECT COUNT(*) FROM JDELETE WHERE ID > " + std::to_string(before)), 2);
    // Deletions are recorded in JDELETE alone and do not move the change counter. A reader that
    // watches only CHANGE_ID would miss them.
    EXPECT_EQ(number(s, "SELECT CHANGE_ID FROM JTABLE WHERE ATABLE_ID = 73"), counter);
    // Deleting nothing journals nothing.
    s.execute("DELETE FROM LINDEX_ELEM WHERE LINDEX = 77");
    EXPECT_EQ(number(s, "SELECT COUNT(*) FROM JDELETE WHERE ID > " + std::to_string(before)), 2);
}

TEST_F(Schema, ColumnTypesFollowTheStorageRules)
{
    auto s = s_db->attach();
    // Exactly these text columns carry the two-byte encoding: sized 250, 2050
    // or 20050, character set NONE; no other text column has one of the sizes.
    const std::set<std::string> encoded = {
        "ACCOUNT.BANK_ACCOUNTS", "COMMON.TEXT", "NOTE.REMIND_TEXT", "NOTE.TEXT", "OBJECT_RELATION2.TEXT", "OPPORTUNITY.TEXT",
        "PRODUCT_CLS.DESCRIPTION", "STRING.NAME", "STRING2.NAME", "STRING_LOCAL.NAME", "STRING_LOCAL2.NAME",
        "TASK.TEXT", "TRANSLATION.NAME", "TRANSLATION_LOCAL.NAME",
    };
    // Field types 14 and 37 are CHAR and VARCHAR. The system tables pad names with blanks, hence
    // the TRIM before joining the parts. Each result looks like STRING.NAME:0, with the character
    // set ID after the colon, where 0 is NONE.
    const auto found = s.queryColumn(
        "SELECT TRIM(rf.RDB$RELATION_NAME) || '.' || TRIM(rf.RDB$FIELD_NAME) || ':' || f.RDB$CHARACTER_SET_ID"
        " FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
        " WHERE f.RDB$FIELD_TYPE IN (14, 37) AND f.RDB$CHARACTER_LENGTH IN (250, 2050, 20050)"
        " AND COALESCE(rf.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    std::set<std::string> columns;
    for (const auto& f : found) {
        SCOPED_TRACE(f);
        EXPECT_EQ(f.substr(f.find(':')), ":0"); // character set NONE
        columns.insert(f.substr(0, f.find(':')));
    }
    // Comparing whole sets fails both when a listed column has another size and when an unlisted
    // text column takes one of the three sizes.
    EXPECT_EQ(columns, encoded);

    // IDs and row references are NUMERIC(18,0); dates are TIMESTAMP.
    for (const auto& [id, table] : kTables) {
        SCOPED_TRACE(table);
        // Firebird stores NUMERIC(18,0) as a 64-bit integer, field type 16, with scale 0 and
        // precision 18. Another precision or scale would change this text.
        EXPECT_EQ(s.queryValue("SELECT f.RDB$FIELD_TYPE || '/' || f.RDB$FIELD_SCALE || '/' || f.RDB$FIELD_PRECISION"
                               " FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
                               " WHERE rf.RDB$RELATION_NAME = '" + table + "' AND rf.RDB$FIELD_NAME = 'ID'"),
                  "16/0/18");
        // Type 35 is TIMESTAMP. The count of 2 demands that both columns exist in each table and
        // have that type.
        EXPECT_EQ(number(s, "SELECT COUNT(*) FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f"
                            " ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = '" + table
                            + "' AND rf.RDB$FIELD_NAME IN ('CREATE_TIME', 'UPDATE_TIME') AND f.RDB$FIELD_TYPE = 35"),
                  2);
    }
    EXPECT_EQ(number(s, "SELECT COUNT(*) FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f"
                        " ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE COALESCE(rf.RDB$SYSTEM_FLAG, 0) = 0"
                        " AND f.RDB$FIELD_TYPE = 12"),
              0); // no DATE columns
}

TEST_F(Schema, RoutinesAnswerWhatTheSearchesAsk)
{
    auto s = s_db->attach();
    // Links 1 -> 2 -> 3 -> 1 (a circle) and 2 -> 4 under 10405; 1 -> 5 under
    // another index; a link names a registered record.
    for (int rID = 1; rID <= 5; ++rID)
        s.execute(zq::test::RegisterIfMissing(rID));
    // The values are the parent, the child and the index of the link. The registrations made above
    // have to exist first, since both ends name a registered record.
    for (const char* link : {"1, 2, 10405", "2, 3, 10405", "3, 1, 10405", "2, 4, 10405", "1, 5, 99"})
        s.execute(std::string("INSERT INTO OBJECT_RELATION2 (REG_ID, LINK_REG_ID, REL_INDEX) VALUES (") + link + ")");

    struct HasChild { const char* args; const char* expected; };
    // The arguments are record, index and direction: 0 looks for links that start at the record, 1
    // for links that lead to it. Record 4 has none below it but is reached from 2, so it gives 0
    // and then 1. Record 5 has nothing below it under index 99. Record 1 gives 1 in the upward
    // direction because of 3 -> 1.
    for (const auto& c : {HasChild{"4, 10405, 0", "0"}, HasChild{"4, 10405, 1", "1"}, HasChild{"2, 10405, 0", "1"},
                          HasChild{"5, 99, 0", "0"}, HasChild{"1, 99, 0", "1"}, HasChild{"1, 10405, 1", "1"}}) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(s.queryValue(std::string("SELECT RET FROM HASCHILD(") + c.args + ")"), c.expected);
    }

    // CONNTMP lives in the connection; the walk lists everything below, once.
    s.execute("EXECUTE PROCEDURE URELTMPFILL(1, 10405, 0)");
    // From 1 the walk reaches 2, then 3 and 4. The link 3 -> 1 leads back to the start, which is
    // neither listed nor walked again; without that the circle would not end.
    EXPECT_EQ(s.queryColumn("SELECT ID FROM CONNTMP ORDER BY ID"), (std::vector<std::string>{"2", "3", "4"}));
    s.execute("EXECUTE PROCEDURE URELTMPFILL(4, 10405, 1)");
    // Upwards from 4 the walk finds 2, then 1, then 3, and stops at 2, which is already listed.
    // The 4 left by the first call is gone, so each fill replaces the earlier content.
    EXPECT_EQ(s.queryColumn("SELECT ID FROM CONNTMP ORDER BY ID"), (std::vector<std::string>{"1", "2", "3"}));
    // Attached while the first connection still holds its three rows, which must not be visible
    // here.
    auto other = s_db->attach();
    EXPECT_EQ(other.queryValue("SELECT COUNT(*) FROM CONNTMP"), "0");
    s.execute("DELETE FROM OBJECT_RELATION2 WHERE REL_INDEX IN (10405, 99)");

    // STRINGLIKE: the language's version when there is one, else the original;
    // Latin letters without regard to case. Encoded "Berlin" / "Berlino".
    auto enc = [](const std::string& ascii) {
        // Each letter becomes two bytes, 0xE1 and the letter itself, so "erl" turns into six
        // bytes. Names and patterns must be encoded alike or the LIKE comparison finds nothing.
        std::string out;
        for (char c : ascii) { out.push_back('\xE1'); out.push_back(c); }
        return out;
    };
    s.execute("INSERT INTO STRING (ID, \"LANGUAGE\", NAME) VALUES (50001, 1021, '" + enc("Berlin") + "')");
    s.execute("INSERT INTO STRING_LOCAL (STRING, \"LANGUAGE\", NAME) VALUES (50001, 1023, '" + enc("Berlino") + "')");
    struct Like { const char* lang; std::string pattern; const char* expected; };
    // The string has its original in 1021 and a version in 1023. "ino" occurs only in Berlino, so
    // it is found for 1023 and not for 1021. Language 1022 has no version, falls back to Berlin
    // and still matches "berlin".
    for (const auto& c : {Like{"1021", enc("erl"), "1"}, Like{"1021", enc("ERL"), "1"}, Like{"1021", enc("ino"), "0"},
                          Like{"1023", enc("ino"), "1"}, Like{"1022", enc("berlin"), "1"}, Like{"1021", enc("x"), "0"}}) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.expected);
        const std::string args = "50001, " + std::string(c.lang) + ", '%" + c.pattern + "%'";
        // STRINGLIKE exists both as a function for use in expressions and as a selectable
        // procedure; the two calls must agree in each case.
        EXPECT_EQ(s.queryValue("SELECT STRINGLIKE(" + args + ") FROM RDB$DATABASE"), c.expected);
        EXPECT_EQ(s.queryValue("SELECT sl.RET FROM STRINGLIKE(" + args + ") sl"), c.expected);
    }
    // Used as a filter, the function runs over the seeded strings too, and only the row added here
    // may match.
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM STRING WHERE STRINGLIKE(ID, 1021, '%" + enc("lin") + "%') > 0"), "1");
    // The pattern matches any text, so the 0 can only come from the missing row.
    EXPECT_EQ(s.queryValue("SELECT STRING2LIKE(50001, 1021, '%') FROM RDB$DATABASE"), "0"); // no such STRING2 row
}

TEST(SchemaGeneration, AddingATableIsTheTableAndOneAtableRow)
{
    // A database of its own, because the new table and its ATABLE row would break the table list
    // that the shared fixture checks.
    ScratchDatabase db;
    auto s = db.attach();
    const std::string step = zq::test::readFile(zq::test::schemaDir() / "950_journal_triggers.sql");
    // Running the step again changes nothing.
    const auto triggers = s.queryValue("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING WITH 'ZQJ_'");
    // A step that tried to create existing triggers again would fail here, and one that added more
    // would change the count below.
    s.runScript(step);
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING WITH 'ZQJ_'"), triggers);

    s.execute("CREATE TABLE UNITS (ID NUMERIC(18,0) NOT NULL PRIMARY KEY, CREATE_TIME TIMESTAMP,"
              " UPDATE_TIME TIMESTAMP, REG_ID NUMERIC(18,0), NAME VARCHAR(255))");
    s.execute("INSERT INTO ATABLE (ID, NAME, \"TYPE\") VALUES (74, 'UNITS', 4)");
    // Both the table and its ATABLE row must be there before this run: the step takes the tables
    // to equip from ATABLE, and the index names checked below carry the ID given there.
    s.runScript(step);

    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = 'UNITS'"), "2");
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'UNITS'"
                           " AND RDB$INDEX_NAME IN ('ZQX_74_UPDATE_TIME', 'ZQX_74_REG_ID')"),
              "2");
    // The table has its counter row as soon as the step has run, starting at 0 before the first
    // write.
    EXPECT_EQ(s.queryValue("SELECT CHANGE_ID FROM JTABLE WHERE ATABLE_ID = 74"), "0");
    // ID is NOT NULL and not supplied, so the insert succeeds only if a trigger fills it in.
    s.execute("INSERT INTO UNITS (NAME) VALUES ('kg')");
    EXPECT_EQ(s.queryValue("SELECT CHANGE_ID FROM JTABLE WHERE ATABLE_ID = 74"), "1");
    s.execute("DELETE FROM UNITS");
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM JDELETE WHERE DELETE_TABLE_ID = 74"), "1");

    // A row naming a table that does not exist stops the step with a clear error.
    s.execute("INSERT INTO ATABLE (ID, NAME, \"TYPE\") VALUES (71, 'NO_SUCH_TABLE', 0)");
    // Kept at the end, since the bad ATABLE row would make any further run of the step fail in
    // this database.
    try {
        s.runScript(step);
        ADD_FAILURE() << "accepted";
    } catch (const FbError& e) {
        EXPECT_NE(std::string(e.what()).find("NO_SUCH_TABLE, which is no table"), std::string::npos) << e.what();
    }
}

TEST(SchemaJournal, FoldingKeepsEveryCounterAndTheProgramsLoginsMayFold)
{
    ScratchDatabase db;
    {
        // This session lives in a block of its own so that it is closed before the fold, and no
        // transaction of it can hold back the oldest active one, up to which the journal may be
        // folded.
        auto gone = db.attach();
        gone.execute("INSERT INTO AGROUP (NAME) VALUES ('a')");
        gone.execute("INSERT INTO LINDEX (NAME) VALUES ('b')");
        gone.execute("DELETE FROM AGROUP WHERE NAME = 'a'");
    }
    auto s = db.attach();
    // Each entry is text such as 111=2, table ID and counter, so one comparison after the fold
    // covers all tables.
    const auto before = s.queryColumn("SELECT ATABLE_ID || '=' || CHANGE_ID FROM JTABLE ORDER BY ATABLE_ID");
    // One counter row per writing transaction and table.
    const std::string rows = s.queryValue("SELECT COUNT(*) FROM JCOUNT WHERE TRANS_ID > 0");
    // AGROUP and LINDEX were both written, which gives at least two counter rows.
    EXPECT_GE(std::stoi(rows), 2);
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM JDELETE"), "1");

    // A login the program made may fold (embedded, the login name is taken
    // as given; the permission statements grant it), one without the grant
    // may not; the number given is capped at the oldest active transaction.
    zq::fb::Target other = db.target();
    other.user = "SOMEONE";
    // Must come before the grants below, which would let the same call through.
    EXPECT_THROW(FbSession::attach(other).queryValue("SELECT FOLDED FROM JOURNAL_FOLD(999999999)"), FbError);
    // The grants cover calling the procedure and reading JTABLE, nothing else. The login can
    // therefore change the journal through JOURNAL_FOLD, while its direct UPDATE of JSTATE at the
    // end is refused.
    s.execute("GRANT EXECUTE ON PROCEDURE JOURNAL_FOLD TO SOMEONE");
    s.execute("GRANT SELECT ON JTABLE TO SOMEONE");
    auto o = FbSession::attach(other);
    // The result gives the counter rows folded and the deletions pruned: with two counter rows it
    // would read 2,1. The 1 is the single JDELETE row counted above.
    EXPECT_EQ(o.queryValue("SELECT FOLDED || ',' || PRUNED FROM JOURNAL_FOLD(999999999)"), rows + ",1");
    EXPECT_EQ(s.queryColumn("SELECT ATABLE_ID || '=' || CHANGE_ID FROM JTABLE ORDER BY ATABLE_ID"), before);
    // No row of a single transaction is left, yet the totals just compared are unchanged, so
    // folding merges the counts instead of dropping them.
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM JCOUNT WHERE TRANS_ID > 0"), "0");
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM JDELETE"), "0");
    // Had the given number been taken as it is, PRUNED_BELOW would be 999999999, far above the
    // current transaction.
    EXPECT_LT(std::stoll(s.queryValue("SELECT PRUNED_BELOW FROM JSTATE")),
              std::stoll(s.queryValue("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE")));
    // Nothing older to fold: nothing changes.
    EXPECT_EQ(s.queryValue("SELECT FOLDED || ',' || PRUNED FROM JOURNAL_FOLD(1)"), "0,0");
    s.execute("INSERT INTO AGROUP (NAME) VALUES ('c')");
    // A write after the fold starts a new counter row for its own transaction, so counting goes on
    // as before.
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM JCOUNT WHERE TRANS_ID > 0"), "1");
    // The journal is read, never written, by ordinary logins.
    EXPECT_THROW(o.execute("UPDATE JSTATE SET PRUNED_BELOW = 0"), FbError);
}
