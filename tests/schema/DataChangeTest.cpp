// A record's "Last changed" (REGISTRATION.DATA_CHANGE) and version
// (DATA_VERSION) as the database keeps them: every write of a row carrying
// the record's rID, and every change of the registration itself, gives the
// record a new version, never one given before (not after a write that was
// undone, not within one millisecond, not when the clock steps back), and
// the server's time, in the writing transaction; a new record shows its
// creation time (one reading of the clock, as a new row's UPDATE_TIME does),
// what a client writes into the columns is ignored, and a time far ahead
// gives way to the server's.
#include "tests/schema/SteppingClock.h"
#include "tests/support/ScratchDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using zq::fb::FbError;
using zq::fb::FbSession;
using zq::test::ScratchDatabase;

namespace {

constexpr const char* Note = "7001";        // the note's registration (rID)
constexpr const char* Account = "7101";     // an account's registration

// DATA_CHANGE of a record as text with milliseconds ("" when NULL), which
// orders like the times it stands for.
std::string LastChanged(FbSession& s, const std::string& rID)
{
    return s.queryValue("SELECT COALESCE(CAST(DATA_CHANGE AS VARCHAR(30)), '') FROM REGISTRATION WHERE ID = " + rID);
}

// DATA_VERSION of a record.
std::int64_t Version(FbSession& s, const std::string& rID)
{
    return std::stoll(s.queryValue("SELECT DATA_VERSION FROM REGISTRATION WHERE ID = " + rID));
}

void Seed(FbSession& s)
{
    for (const auto& [rID, table, oid] : {std::tuple{Note, "NOTE", "103"}, std::tuple{Account, "ACCOUNT", "104"}})
        s.execute(std::string("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, OWNERU, UMASK, "
                              "\"TYPE\") VALUES (") + rID + ", '100000" + rID + "', '" + table + "', 1, 1, " + oid
                  + ", 1, 1, 0)");
    s.execute(std::string("INSERT INTO NOTE (ID, REG_ID, SUBJECT) VALUES (7002, ") + Note + ", 'first')");
    s.execute(std::string("INSERT INTO ACCOUNT (ID, REG_ID, NAME) VALUES (7102, ") + Account + ", 'Smith')");
}

class DataChange : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s = std::make_unique<FbSession>(db.attach());
        Seed(*s);
    }
    ScratchDatabase db;
    std::unique_ptr<FbSession> s;
};

TEST_F(DataChange, ANewRecordShowsItsCreationTime)
{
    s->execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") "
               "VALUES (7201, '1000007201', 'NOTE', 1, 1, 103, 1, 0)");
    EXPECT_EQ(s->queryValue("SELECT IIF(DATA_CHANGE = CREATE_TIME, 'same', 'differs') FROM REGISTRATION WHERE ID = 7201"),
              "same");
    EXPECT_NE(LastChanged(*s, Note), "") << "a record written through its data row";
}

// A new row's last-changed time is its creation time: one reading of the
// clock, which the row's UPDATE_TIME and a new registration's DATA_CHANGE
// take over. The stepping clock puts every reading into a millisecond of its
// own, so a second reading shows every time, not only when a millisecond
// happens to pass between the two.
TEST_F(DataChange, ANewRowsLastChangedTimeIsItsCreationTime)
{
    const zq::test::SteppingClock clock;
    ASSERT_EQ(s->queryValue("SELECT IIF(CAST('NOW' AS TIMESTAMP) = CAST('NOW' AS TIMESTAMP), 'same', 'differs') "
                            "FROM RDB$DATABASE"),
              "differs")
        << "the engine reads another clock: this case cannot tell one reading from two";
    s->execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") "
               "VALUES (7401, '1000007401', 'NOTE', 1, 1, 103, 1, 0)");
    const auto asCreated = [this](const std::string& column, const std::string& row) {
        return s->queryValue("SELECT IIF(" + column + " = CREATE_TIME, 'same', 'differs') FROM " + row);
    };
    EXPECT_EQ(asCreated("UPDATE_TIME", "REGISTRATION WHERE ID = 7401"), "same");
    EXPECT_EQ(asCreated("DATA_CHANGE", "REGISTRATION WHERE ID = 7401"), "same");
    s->execute("INSERT INTO NOTE (ID, REG_ID, SUBJECT) VALUES (7402, 7401, 'new')");
    EXPECT_EQ(asCreated("UPDATE_TIME", "NOTE WHERE ID = 7402"), "same");
}

// Each write gives its record a later version, and only its record.
TEST_F(DataChange, EveryWriteOfTheRecordsRowsMovesItForward)
{
    struct Case {
        const char* what;
        std::string sql;
        const char* record;
    };
    const Case cases[] = {
        {"its data row", "UPDATE NOTE SET SUBJECT = 'second' WHERE ID = 7002", Note},
        {"the same row again at once", "UPDATE NOTE SET SUBJECT = 'third' WHERE ID = 7002", Note},
        {"a text of the record", std::string("INSERT INTO STRING (ID, REG_ID, NAME) VALUES (7003, ") + Note + ", 'x')", Note},
        {"the text changed", "UPDATE STRING SET NAME = 'y' WHERE ID = 7003", Note},
        {"the text deleted", "DELETE FROM STRING WHERE ID = 7003", Note},
        {"a link from the note", std::string("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (7004, ")
                                     + Note + ", " + Account + ", 10301)", Note},
        {"the account's row", "UPDATE ACCOUNT SET NAME = 'Smith Ltd' WHERE ID = 7102", Account},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string other = std::string(c.record) == Note ? Account : Note;
        const std::int64_t before = Version(*s, c.record), otherBefore = Version(*s, other);
        s->execute(c.sql);
        EXPECT_GT(Version(*s, c.record), before);
        EXPECT_EQ(Version(*s, other), otherBefore);
    }
}

// The stamp is part of the write: seen inside the writing transaction, gone
// with its rollback.
TEST_F(DataChange, TheStampBelongsToTheWritingTransaction)
{
    const std::int64_t before = Version(*s, Note);
    EXPECT_EQ(s->queryValue("EXECUTE BLOCK RETURNS (MOVED VARCHAR(5)) AS DECLARE T NUMERIC(18,0); BEGIN"
                            " SELECT DATA_VERSION FROM REGISTRATION WHERE ID = 7001 INTO :T;"
                            " UPDATE NOTE SET SUBJECT = 'inside' WHERE ID = 7002;"
                            " MOVED = IIF((SELECT DATA_VERSION FROM REGISTRATION WHERE ID = 7001) > T, 'yes', 'no');"
                            " SUSPEND; END"),
              "yes");
    const std::int64_t committed = Version(*s, Note);
    EXPECT_GT(committed, before);
    EXPECT_THROW(s->execute("EXECUTE BLOCK AS BEGIN UPDATE NOTE SET SUBJECT = 'lost' WHERE ID = 7002;"
                            " EXCEPTION ZQ_SCHEMA 'stop'; END"),
                 FbError);
    EXPECT_EQ(Version(*s, Note), committed);
    EXPECT_EQ(s->queryValue("SELECT SUBJECT FROM NOTE WHERE ID = 7002"), "inside");
}

// No two writes give a record the same version: not ten writes in one
// statement (within a millisecond), not a write after one that was undone
// (in a block that failed, to a savepoint, by a rollback), not a write after
// the server's clock stepped back; "Last changed" stays the server's time,
// never ahead of it.
TEST_F(DataChange, NoWriteGivesAVersionGivenBefore)
{
    const auto versionAfter = [this](const std::string& sql) {
        s->execute(sql);
        return Version(*s, Note);
    };
    std::vector<std::int64_t> given {Version(*s, Note)};
    // Ten writes in one statement, most of them within one millisecond.
    const std::string tenWrites = s->queryValue(
        "EXECUTE BLOCK RETURNS (VERSIONS VARCHAR(300)) AS DECLARE I INTEGER = 0; BEGIN VERSIONS = '';"
        " WHILE (I < 10) DO BEGIN"
        "  UPDATE NOTE SET SUBJECT = 'write ' || :I WHERE ID = 7002;"
        "  VERSIONS = VERSIONS || (SELECT DATA_VERSION FROM REGISTRATION WHERE ID = 7001) || ' ';"
        "  I = I + 1; END"
        " SUSPEND; END");
    std::istringstream versions(tenWrites);
    for (std::int64_t v; versions >> v;)
        given.push_back(v);
    ASSERT_EQ(given.size(), 11u) << tenWrites;
    // Writes that were undone (the version each had noted where a rollback
    // does not reach), each followed by one that stands.
    const std::string noteUndone = "RDB$SET_CONTEXT('USER_SESSION', 'UNDONE', (SELECT DATA_VERSION FROM REGISTRATION "
                                   "WHERE ID = 7001));";
    const auto undone = [this] { return std::stoll(s->queryValue("SELECT RDB$GET_CONTEXT('USER_SESSION', 'UNDONE') "
                                                                 "FROM RDB$DATABASE")); };
    EXPECT_THROW(s->execute("EXECUTE BLOCK AS BEGIN UPDATE NOTE SET SUBJECT = 'lost' WHERE ID = 7002; " + noteUndone
                            + " EXCEPTION ZQ_SCHEMA 'stop'; END"),
                 FbError);
    given.push_back(undone());
    given.push_back(versionAfter("UPDATE NOTE SET SUBJECT = 'after a failed block' WHERE ID = 7002"));
    s->execute("EXECUTE BLOCK AS BEGIN BEGIN UPDATE NOTE SET SUBJECT = 'lost' WHERE ID = 7002; " + noteUndone
               + " EXCEPTION ZQ_SCHEMA 'stop'; WHEN ANY DO BEGIN END END END");
    given.push_back(undone());
    given.push_back(versionAfter("UPDATE NOTE SET SUBJECT = 'after a savepoint' WHERE ID = 7002"));
    EXPECT_THROW(s->executeInOneTransaction({"UPDATE NOTE SET SUBJECT = 'rolled back' WHERE ID = 7002",
                                             "EXECUTE BLOCK AS BEGIN " + noteUndone + " END",
                                             "EXECUTE BLOCK AS BEGIN EXCEPTION ZQ_SCHEMA 'stop'; END"}),
                 FbError);
    given.push_back(undone());
    given.push_back(versionAfter("UPDATE NOTE SET SUBJECT = 'after a rollback' WHERE ID = 7002"));
    EXPECT_EQ(s->queryValue("SELECT SUBJECT FROM NOTE WHERE ID = 7002"), "after a rollback");
    // "Last changed" an hour ahead: as if the clock had been put back since.
    s->execute("ALTER TRIGGER ZQR_63_BIUD INACTIVE");
    s->execute(std::string("UPDATE REGISTRATION SET DATA_CHANGE = DATEADD(1 HOUR TO CAST('NOW' AS TIMESTAMP)) WHERE ID = ")
               + Note);
    s->execute("ALTER TRIGGER ZQR_63_BIUD ACTIVE");
    given.push_back(versionAfter("UPDATE NOTE SET SUBJECT = 'after the step' WHERE ID = 7002"));
    EXPECT_EQ(s->queryValue(std::string("SELECT IIF(DATA_CHANGE <= CAST('NOW' AS TIMESTAMP), 'now', 'ahead') "
                                        "FROM REGISTRATION WHERE ID = ") + Note),
              "now");

    const std::set<std::int64_t> distinct(given.begin(), given.end());
    EXPECT_EQ(distinct.size(), given.size()) << "a version was given twice";
    EXPECT_TRUE(std::is_sorted(given.begin(), given.end())) << "versions grow";
}

// A writer that puts back the whole registration row, with the DATA_CHANGE
// and DATA_VERSION it read long ago or none, leaves the columns as the
// server keeps them.
TEST_F(DataChange, WhatAClientWritesIntoTheColumnsIsIgnored)
{
    const std::string kept = LastChanged(*s, Note);
    const std::int64_t version = Version(*s, Note);
    for (const char* value : {"'2001-01-01 10:00:00', DATA_VERSION = 1", "NULL, DATA_VERSION = DATA_VERSION + 1",
                              "'2999-01-01 10:00:00', DATA_VERSION = 0"}) {
        SCOPED_TRACE(value);
        s->execute(std::string("UPDATE REGISTRATION SET DATA_CHANGE = ") + value + ", UMASK = 1 WHERE ID = " + Note);
        EXPECT_EQ(LastChanged(*s, Note), kept);
        EXPECT_EQ(Version(*s, Note), version);
    }
}

// A change of the registration alone (lock, permissions, owner, group,
// database, language) is a change of the record: it moves the version to the
// server's time, whatever the writer put into the column, and names the
// writer.
TEST_F(DataChange, AChangeOfTheRegistrationMovesTheVersion)
{
    for (const char* change : {"UMASK = 0", "UMASK = 3", "OWNERU = 2", "OWNERG = 5", "OWNER = 2", "DEFAULT_LANGUAGE = 1022"}) {
        SCOPED_TRACE(change);
        const std::int64_t before = Version(*s, Note);
        s->execute(std::string("UPDATE REGISTRATION SET ") + change + ", DATA_CHANGE = '2001-01-01 10:00:00', "
                   "DATA_VERSION = 1, DATA_CHANGE_LOGIN = 'SOMEONE' WHERE ID = " + Note);
        EXPECT_GT(Version(*s, Note), before);
        EXPECT_EQ(s->queryValue(std::string("SELECT IIF(DATA_CHANGE <= CAST('NOW' AS TIMESTAMP), TRIM(DATA_CHANGE_LOGIN), "
                                            "'ahead') FROM REGISTRATION WHERE ID = ") + Note),
                  s->queryValue("SELECT TRIM(CURRENT_USER) FROM RDB$DATABASE"));
    }
}

// A new registration takes the server's time and a version of its own
// whatever it is given, so that its later writes keep working.
TEST_F(DataChange, ANewRegistrationTakesTheServersTimeWhateverItIsGiven)
{
    const std::int64_t note = Version(*s, Note);
    s->execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\", DATA_CHANGE, "
               "DATA_VERSION, DATA_CHANGE_LOGIN) VALUES (7301, '1000007301', 'NOTE', 1, 1, 103, 1, 0, "
               "'9999-12-31 23:59:59.999', " + std::to_string(note) + ", 'SOMEONE')");
    EXPECT_EQ(s->queryValue("SELECT IIF(DATA_CHANGE = CREATE_TIME, 'same', 'differs') FROM REGISTRATION WHERE ID = 7301"),
              "same");
    EXPECT_GT(Version(*s, "7301"), note);
    EXPECT_NO_THROW(s->execute("INSERT INTO NOTE (ID, REG_ID, SUBJECT) VALUES (7302, 7301, 'later')"));
    EXPECT_NO_THROW(s->execute("UPDATE REGISTRATION SET UMASK = 0 WHERE ID = 7301"));
}

// A value far ahead, written before the triggers kept the column (or by
// hand), would leave no later version: the next write takes the server's
// time, where it used to fail out of the range of timestamps.
TEST_F(DataChange, AVersionFarAheadGivesWayToTheServersTime)
{
    s->execute("ALTER TRIGGER ZQR_63_BIUD INACTIVE");
    s->execute(std::string("UPDATE REGISTRATION SET DATA_CHANGE = '9999-12-31 23:59:59.999' WHERE ID = ") + Note);
    s->execute("ALTER TRIGGER ZQR_63_BIUD ACTIVE");
    ASSERT_EQ(LastChanged(*s, Note).substr(0, 4), "9999");
    EXPECT_NO_THROW(s->execute("UPDATE NOTE SET SUBJECT = 'after' WHERE ID = 7002"));
    EXPECT_EQ(s->queryValue(std::string("SELECT IIF(DATA_CHANGE <= CAST('NOW' AS TIMESTAMP), 'now', 'ahead') "
                                        "FROM REGISTRATION WHERE ID = ") + Note),
              "now");
    // From there on the version grows again.
    const std::int64_t now = Version(*s, Note);
    s->execute("UPDATE NOTE SET SUBJECT = 'again' WHERE ID = 7002");
    EXPECT_GT(Version(*s, Note), now);
}

} // namespace
