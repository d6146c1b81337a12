// A record's "Last changed" (REGISTRATION.DATA_CHANGE) as the database keeps
// it: every write of a row carrying the record's rID, and every change of
// the registration itself, moves it forward in the writing transaction, a
// new record shows its creation time (one reading of the clock, as a new
// row's UPDATE_TIME does), what a client writes into the column
// is ignored, and a value far ahead gives way to the server's time.
#include "tests/schema/SteppingClock.h"
#include "tests/support/ScratchDatabase.h"

#include <gtest/gtest.h>

#include <string>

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

// Each write moves DATA_CHANGE of its record forward, and only of its record.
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
        const std::string before = LastChanged(*s, c.record), otherBefore = LastChanged(*s, other);
        s->execute(c.sql);
        EXPECT_GT(LastChanged(*s, c.record), before);
        EXPECT_EQ(LastChanged(*s, other), otherBefore);
    }
}

// The stamp is part of the write: seen inside the writing transaction, gone
// with its rollback.
TEST_F(DataChange, TheStampBelongsToTheWritingTransaction)
{
    const std::string before = LastChanged(*s, Note);
    EXPECT_EQ(s->queryValue("EXECUTE BLOCK RETURNS (MOVED VARCHAR(5)) AS DECLARE T TIMESTAMP; BEGIN"
                            " SELECT DATA_CHANGE FROM REGISTRATION WHERE ID = 7001 INTO :T;"
                            " UPDATE NOTE SET SUBJECT = 'inside' WHERE ID = 7002;"
                            " MOVED = IIF((SELECT DATA_CHANGE FROM REGISTRATION WHERE ID = 7001) > T, 'yes', 'no');"
                            " SUSPEND; END"),
              "yes");
    const std::string committed = LastChanged(*s, Note);
    EXPECT_GT(committed, before);
    EXPECT_THROW(s->execute("EXECUTE BLOCK AS BEGIN UPDATE NOTE SET SUBJECT = 'lost' WHERE ID = 7002;"
                            " EXCEPTION ZQ_SCHEMA 'stop'; END"),
                 FbError);
    EXPECT_EQ(LastChanged(*s, Note), committed);
    EXPECT_EQ(s->queryValue("SELECT SUBJECT FROM NOTE WHERE ID = 7002"), "inside");
}

// The version grows by a millisecond at least: two writes in one
// millisecond, or after the server's clock stepped back, still leave the
// record at a later version than the one a save started from, so that the
// save is asked about the change in between.
TEST_F(DataChange, TheVersionGrowsAlsoWithinAMillisecondAndWhenTheClockStepsBack)
{
    // An hour ahead: as if the clock had been put back since the last write.
    s->execute("ALTER TRIGGER ZQR_63_BIUD INACTIVE");
    s->execute(std::string("UPDATE REGISTRATION SET DATA_CHANGE = DATEADD(1 HOUR TO CAST('NOW' AS TIMESTAMP)) WHERE ID = ")
               + Note);
    s->execute("ALTER TRIGGER ZQR_63_BIUD ACTIVE");
    const std::string ahead = LastChanged(*s, Note);
    s->execute("UPDATE NOTE SET SUBJECT = 'after the step' WHERE ID = 7002");
    EXPECT_EQ(s->queryValue(std::string("SELECT CAST(DATEDIFF(MILLISECOND FROM CAST('") + ahead
                            + "' AS TIMESTAMP) TO DATA_CHANGE) AS INTEGER) FROM REGISTRATION WHERE ID = " + Note),
              "1");
    // Ten writes in one statement, most of them within one millisecond:
    // each a version of its own.
    EXPECT_EQ(s->queryValue("EXECUTE BLOCK RETURNS (GREW INTEGER) AS DECLARE I INTEGER = 0; DECLARE LAST TIMESTAMP;"
                            " DECLARE NOW_ TIMESTAMP; BEGIN GREW = 0;"
                            " SELECT DATA_CHANGE FROM REGISTRATION WHERE ID = 7001 INTO :LAST;"
                            " WHILE (I < 10) DO BEGIN"
                            "  UPDATE NOTE SET SUBJECT = 'write ' || :I WHERE ID = 7002;"
                            "  SELECT DATA_CHANGE FROM REGISTRATION WHERE ID = 7001 INTO :NOW_;"
                            "  IF (NOW_ > LAST) THEN GREW = GREW + 1;"
                            "  LAST = NOW_; I = I + 1; END"
                            " SUSPEND; END"),
              "10");
}

// A writer that puts back the whole registration row, with the DATA_CHANGE it
// read long ago or none, leaves the column as the server keeps it.
TEST_F(DataChange, WhatAClientWritesIntoTheColumnIsIgnored)
{
    const std::string kept = LastChanged(*s, Note);
    for (const char* value : {"'2001-01-01 10:00:00'", "NULL", "'2999-01-01 10:00:00'"}) {
        SCOPED_TRACE(value);
        s->execute(std::string("UPDATE REGISTRATION SET DATA_CHANGE = ") + value + ", UMASK = 1 WHERE ID = " + Note);
        EXPECT_EQ(LastChanged(*s, Note), kept);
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
        const std::string before = LastChanged(*s, Note);
        s->execute(std::string("UPDATE REGISTRATION SET ") + change + ", DATA_CHANGE = '2001-01-01 10:00:00', "
                   "DATA_CHANGE_LOGIN = 'SOMEONE' WHERE ID = " + Note);
        EXPECT_GT(LastChanged(*s, Note), before);
        EXPECT_EQ(s->queryValue(std::string("SELECT IIF(DATA_CHANGE <= CAST('NOW' AS TIMESTAMP), TRIM(DATA_CHANGE_LOGIN), "
                                            "'ahead') FROM REGISTRATION WHERE ID = ") + Note),
                  s->queryValue("SELECT TRIM(CURRENT_USER) FROM RDB$DATABASE"));
    }
}

// A new registration takes the server's time whatever it is given, so that
// its later writes (which move on from it) keep working.
TEST_F(DataChange, ANewRegistrationTakesTheServersTimeWhateverItIsGiven)
{
    s->execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\", DATA_CHANGE, "
               "DATA_CHANGE_LOGIN) VALUES (7301, '1000007301', 'NOTE', 1, 1, 103, 1, 0, '9999-12-31 23:59:59.999', 'SOMEONE')");
    EXPECT_EQ(s->queryValue("SELECT IIF(DATA_CHANGE = CREATE_TIME, 'same', 'differs') FROM REGISTRATION WHERE ID = 7301"),
              "same");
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
    // From there on it grows again.
    const std::string now = LastChanged(*s, Note);
    s->execute("UPDATE NOTE SET SUBJECT = 'again' WHERE ID = 7002");
    EXPECT_GT(LastChanged(*s, Note), now);
}

} // namespace
