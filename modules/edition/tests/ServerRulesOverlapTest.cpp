// The write-rights rule where users' transactions overlap: a record's number
// is used once whatever the timing of a delete and a new insert, and a user
// takes no number the database has not given his connection, for a record
// or a row; a link made inside a snapshot holds no other user's record, and
// a write held up by another connection's open transaction fails after one
// lock timeout with the program's words for it.
#include "ServerRulesFixture.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"
#include "core/db/HeldUpWrite.h"
#include "core/db/TransactionScope.h"
#include "moduletables/CDAOTabNote.h"

#include "catalogue/TableIds.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using zq::fb::FbSession;

namespace {

using namespace zq::rulestest;

// Links of the cases' records whose kinds their index does not allow.
const std::string WrongLinks =
    "SELECT COUNT(*) FROM OBJECT_RELATION2 l JOIN REGISTRATION a ON a.ID = l.REG_ID "
    "JOIN REGISTRATION b ON b.ID = l.LINK_REG_ID WHERE l.ID BETWEEN 98300 AND 98399 AND NOT EXISTS "
    "(SELECT 1 FROM OBJECT_RELATION_ALLOW w WHERE w.REL_INDEX = l.REL_INDEX AND w.OID = a.OID AND w.OTYPE = a.OTYPE "
    "AND w.LINK_OID = b.OID AND w.LINK_OTYPE = b.OTYPE)";

// Runs `sql` on `db` inside the transaction the caller has open; the
// program's message of the failure, empty when it passed.
std::string Within(CExtDatabase& db, const std::string& sql)
{
    try {
        zq::MessageAnswerer quiet;  // the layer reports what it logs
        db.ExecuteSQL(QString::fromStdString(sql));
        return {};
    } catch (const CDBException& e) {
        return e.GetMessage().toStdString();
    }
}

// His document, in the other user's folder, deleted (with the link to it)
// by one of his connections and made again as a note under its number by another (or by
// one block): whether the delete is committed before the insert or after,
// whether the inserting transaction began before the delete or not, and in
// every isolation, the insert is refused and writes nothing, and no link of
// the database comes to join kinds its index does not allow.
TEST_F(ServerRules, ARecordNumberIsUsedOnceWhateverTheTiming)
{
    const std::string link = "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98330, "
                             + N(TheirFolder.rID) + ", " + N(HisDocument.rID) + ", 10105)";
    const std::string unlink = "DELETE FROM OBJECT_RELATION2 WHERE ID = 98330";
    const std::string removeRow = "DELETE FROM JFILE3 WHERE REG_ID = " + N(HisDocument.rID);
    const std::string removeRecord = "DELETE FROM REGISTRATION WHERE ID = " + N(HisDocument.rID);
    const std::string asNote = "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, UMASK, "
                               "\"TYPE\") VALUES (" + N(HisDocument.rID) + ", '" + Rid(HisDocument.rID)
                               + "', 'NOTE', 1, 1, 103, 98101, 98101, 1, 0)";
    const std::string used = "The record number " + N(HisDocument.rID) + " was used before and is not used again.";
    enum class Delete { CommittedBefore, CommittedAfter, InTheBlock };
    struct Case {
        const char* what;
        CDatabase::Isolation inserter;
        Delete deletion;
    };
    const Case cases[] = {
        {"the delete not yet committed, the insert in read committed", CDatabase::Isolation::ReadCommitted,
         Delete::CommittedAfter},
        {"the delete not yet committed, the insert in a snapshot", CDatabase::Isolation::Snapshot, Delete::CommittedAfter},
        {"the delete committed after the inserting snapshot began", CDatabase::Isolation::Snapshot,
         Delete::CommittedBefore},
        {"the delete committed after the inserting table stability began", CDatabase::Isolation::TableStability,
         Delete::CommittedBefore},
        {"the delete committed, the insert in read committed", CDatabase::Isolation::ReadCommitted,
         Delete::CommittedBefore},
        {"deleted in an autonomous transaction of the inserting block, read committed",
         CDatabase::Isolation::ReadCommitted, Delete::InTheBlock},
        {"deleted in an autonomous transaction of the inserting block, snapshot", CDatabase::Isolation::Snapshot,
         Delete::InTheBlock},
        {"deleted in an autonomous transaction of the inserting block, table stability",
         CDatabase::Isolation::TableStability, Delete::InTheBlock},
    };
    auto admin = s_scratch->attach();
    auto user = Login(m_user);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + IsolationName(c.inserter));
        Reset(admin);
        // His document goes as the program deletes it: the link to it and
        // its row first (inside the inserting block there is no link: table
        // stability that removed one could not count the links others made).
        if (c.deletion != Delete::InTheBlock) {
            ASSERT_EQ(Attempt(user, link), "");
        }
        auto deleter = Connect(CDatabase::Isolation::ReadCommitted);
        auto inserter = Connect(c.inserter, m_user, 3);
        ASSERT_TRUE(deleter && inserter);
        std::string refused;
        {
            zq::db::TransactionScope inserting(*inserter);
            // The inserting transaction (a snapshot's view) begins.
            EXPECT_EQ(inserter->SQL(QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE"), false), 1);
            std::optional<zq::db::TransactionScope> deleting;
            if (c.deletion != Delete::InTheBlock) {
                deleting.emplace(*deleter);
                ASSERT_EQ(Within(*deleter, unlink), "");
                ASSERT_EQ(Within(*deleter, removeRow), "");
                ASSERT_EQ(Within(*deleter, removeRecord), "");
                if (c.deletion == Delete::CommittedBefore) {
                    deleting->Commit();
                    deleting.reset();
                }
            }
            const std::string before = admin.queryValue(Snapshot());
            refused = Within(*inserter, c.deletion == Delete::InTheBlock
                                            ? "EXECUTE BLOCK AS BEGIN IN AUTONOMOUS TRANSACTION DO BEGIN " + removeRow + "; "
                                                  + removeRecord + "; END " + asNote + "; END"
                                            : asNote);
            if (c.deletion != Delete::InTheBlock) {
                EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of the refused insert is written";
            }
            if (refused.empty())
                inserting.Commit();
            if (deleting)
                deleting->Commit();
        }
        // Table stability keeps REGISTRATION to itself from its block's
        // insert on: the user's record the block's own delete read (and
        // held) since it began is taken as changed.
        if (c.deletion == Delete::InTheBlock && c.inserter == CDatabase::Isolation::TableStability && refused != used) {
            EXPECT_EQ(refused, "The record " + Rid(HisUser.rID) + " was changed after this transaction began.");
        } else {
            EXPECT_EQ(refused, used);
        }
        EXPECT_EQ(admin.queryValue(WrongLinks), "0");
        EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM REGISTRATION WHERE ID = " + N(HisDocument.rID)), "0");
    }
    Reset(admin);
}

// The numbers come from the sequence "GLOBAL", which any login may move on
// (NEXTVAL): a user who makes and deletes records at the numbers it will
// give next, keeps records there, or takes a number it just gave another
// connection, would hold up or refuse everybody else's new records. A
// user's new registration takes only a number the sequence gave his own
// connection; the other users' and the administrator's new records are
// made as before.
TEST_F(ServerRules, AUserTakesOnlyANumberGivenToHisOwnConnection)
{
    auto admin = s_scratch->attach();
    Reset(admin);
    auto user = Login(m_user);
    auto other = Login(m_other);
    const auto registration = [](const std::string& id, std::int64_t creator = User) {
        return "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, UMASK, \"TYPE\") "
               "VALUES (" + id + ", CAST(1000000000 + MOD(" + id + ", 1000000000) AS VARCHAR(40)), 'NOTE', 1, 1, 103, "
               + N(creator) + ", " + N(creator) + ", 1, 0)";
    };
    const auto notGiven = [](std::int64_t number) {
        return "The record number " + N(number) + " was not given to this connection by the database: a new record "
               "takes its number from NEXTRECORD.";
    };
    // Where the sequence stands: the number given to him now, and the one
    // given to the other user's connection right after.
    const std::string given = user.queryValue("SELECT AVAL FROM NEXTVAL('GLOBAL')");
    const std::int64_t others = std::stoll(other.queryValue("SELECT AVAL FROM NEXTVAL('GLOBAL')"));
    const std::int64_t next = others + 1;
    // An old number nobody made a record with, given to the administrator.
    const std::int64_t old = std::stoll(admin.queryValue("SELECT AVAL FROM NEXTVAL('GLOBAL')"));
    const std::string before = admin.queryValue("SELECT COUNT(*) FROM ZQ_RECORD_NUMBER") + "|"
                               + admin.queryValue("SELECT COUNT(*) FROM ZQ_RECORD_RID") + "|"
                               + admin.queryValue("SELECT COUNT(*) FROM REGISTRATION");
    EXPECT_EQ(Attempt(user, "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 200) DO BEGIN "
                                + registration("(" + N(old + 1) + " + :I)") + "; DELETE FROM REGISTRATION WHERE ID = "
                                + N(old + 1) + " + :I; I = I + 1; END END"),
              notGiven(old + 1))
        << "made and deleted at the numbers to come";
    EXPECT_EQ(Attempt(user, registration(N(old + 1))), notGiven(old + 1)) << "kept at the next number";
    EXPECT_EQ(Attempt(user, registration(N(next + 5000))), notGiven(next + 5000)) << "far ahead";
    EXPECT_EQ(Attempt(user, registration(N(others))), notGiven(others)) << "given to the other user's connection";
    EXPECT_EQ(Attempt(user, registration(N(old))), notGiven(old)) << "an old number nobody used";
    EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM ZQ_RECORD_NUMBER") + "|"
                  + admin.queryValue("SELECT COUNT(*) FROM ZQ_RECORD_RID") + "|"
                  + admin.queryValue("SELECT COUNT(*) FROM REGISTRATION"),
              before)
        << "nothing of the refused statements is written";
    // The number given to him is his, once; the other user's is his.
    EXPECT_EQ(Attempt(user, registration(given)), "");
    EXPECT_EQ(Attempt(user, registration(given)), "The record number " + given + " was used before and is not used again.");
    EXPECT_EQ(Attempt(other, registration(N(others), Other)), "");

    // A number given to the other user's connection between two given to
    // his stays the other's: his run of numbers does not span it.
    const std::int64_t first = std::stoll(user.queryValue("SELECT AVAL FROM NEXTVAL('GLOBAL')"));
    const std::int64_t between = std::stoll(other.queryValue("SELECT AVAL FROM NEXTVAL('GLOBAL')"));
    const std::int64_t second = std::stoll(user.queryValue("SELECT AVAL FROM NEXTVAL('GLOBAL')"));
    ASSERT_EQ(between, first + 1);
    ASSERT_EQ(second, between + 1);
    EXPECT_EQ(Attempt(user, registration(N(between))), notGiven(between)) << "between two of his";

    // The other user's new notes, the program's way, each a number of its own.
    OtherUsersNewNotes(QStringLiteral("new "), 20, next);
    EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM NOTE n JOIN REGISTRATION r ON r.ID = n.REG_ID "
                               "WHERE n.SUBJECT STARTING 'new ' AND r.CREATOR = 98102"),
              "20");
    admin.execute("DELETE FROM NOTE WHERE SUBJECT STARTING 'new '");
    admin.execute("DELETE FROM REGISTRATION WHERE ID IN (" + given + ", " + N(others) + ")");
}

// So does a row: a user who puts rows of his own records at the numbers
// the sequence gives next, in one statement over a run of them, or at the
// number it just gave another connection, would make his colleagues' new
// rows fail on the key. In every isolation, and for a row of his note, an
// occurrence of his recurrent task and a link, that is refused and writes
// nothing; the other user's new notes, the program's way, then take those
// numbers; the number given to him is his.
TEST_F(ServerRules, AUsersRowTakesOnlyANumberGivenToHisOwnConnection)
{
    auto admin = s_scratch->attach();
    Reset(admin);
    auto user = Login(m_user);
    auto other = Login(m_other);
    const std::string given = user.queryValue("SELECT AVAL FROM NEXTVAL('GLOBAL')");
    const std::int64_t others = std::stoll(other.queryValue("SELECT AVAL FROM NEXTVAL('GLOBAL')"));
    const std::int64_t next = others + 1;
    constexpr int Run = 40;
    const std::string before = admin.queryValue(Snapshot());
    for (const CDatabase::Isolation isolation : Isolations) {
        SCOPED_TRACE(IsolationName(isolation));
        const auto attempt = UserAttempts(isolation);
        ASSERT_TRUE(attempt);
        for (const RowOfHis& row : RowsOfHis) {
            SCOPED_TRACE(row.table);
            const std::string ahead = attempt(InsertRowOfHis(row, "r.N", Numbers(next, Run)));
            bool named = false;
            for (int n = 0; n < Run; ++n)
                named = named || ahead == RowNumberNotGiven(row.table, next + n);
            EXPECT_TRUE(named) << "the numbers to come: " << ahead;
            EXPECT_EQ(attempt(InsertRowOfHis(row, N(others))), RowNumberNotGiven(row.table, others))
                << "given to the other user's connection";
            EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of the refused statements is written";
        }
    }
    OtherUsersNewNotes(QStringLiteral("next "), Run / 2, next);
    EXPECT_EQ(Attempt(user, InsertRowOfHis(RowsOfHis[0], given)), "");
    admin.execute("DELETE FROM NOTE WHERE SUBJECT STARTING 'next '");
    Reset(admin);
}

// A link a user makes inside a snapshot, from his note to another user's
// record, to a code list of the administrator's and to his own user record
// (or, in one block, to every record he may link his note to), holds none
// of them: their owners' and the administrator's writes pass at once while
// his transaction is open.
TEST_F(ServerRules, ALinkInsideASnapshotHoldsNothingOfAnothersRecord)
{
    auto admin = s_scratch->attach();
    const auto linkTo = [](std::int64_t id, std::int64_t to) {
        return "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (" + N(id) + ", "
               + N(Mine.rID) + ", " + N(to) + ", 10301)";
    };
    const std::string everyRecord =
        "EXECUTE BLOCK AS DECLARE R NUMERIC(18,0); DECLARE I INTEGER = 98340; BEGIN FOR SELECT ID FROM REGISTRATION "
        "WHERE ID IN (" + N(Theirs.rID) + ", " + N(TheirAccount.rID) + ", " + N(CodeList.rID) + ", " + N(HisUser.rID)
        + ", " + N(OtherUser.rID) + ") INTO :R DO BEGIN INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) "
          "VALUES (:I, " + N(Mine.rID) + ", :R, 10301); I = I + 1; END END";
    struct Case {
        const char* what;
        std::vector<std::string> links;
        const char* made;  // the number of links
    };
    const Case cases[] = {
        {"one link at a time",
         {linkTo(98331, Theirs.rID), linkTo(98332, CodeList.rID), linkTo(98333, HisUser.rID),
          linkTo(98334, OtherUser.rID)},
         "4"},
        {"to every record in one block", {everyRecord}, "5"},
    };
    // What the others write meanwhile: her note, the code list's language and
    // text, the other user's record, and the user's own record marked deleted.
    const std::string hers = "UPDATE NOTE SET SUBJECT = 'hers' WHERE ID = " + N(Theirs.rID + 1);
    const std::string chiefs[] = {"UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = " + N(CodeList.rID),
                                  "UPDATE STRING SET NAME = 'Shoe sizes' WHERE ID = " + N(CodeListText),
                                  "UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = " + N(OtherUser.rID),
                                  "UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = " + N(HisUser.rID)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(admin);
        auto user = Connect(CDatabase::Isolation::Snapshot);
        auto her = Connect(CDatabase::Isolation::ReadCommitted, m_other, 2);
        auto chief = Connect(CDatabase::Isolation::ReadCommitted, m_admin, 2);
        ASSERT_TRUE(user && her && chief);
        {
            zq::db::TransactionScope linking(*user);
            for (const std::string& sql : c.links)
                ASSERT_EQ(Within(*user, sql), "") << sql;
            EXPECT_EQ(Attempt(*her, hers), "");
            for (const std::string& sql : chiefs)
                EXPECT_EQ(Attempt(*chief, sql), "") << sql;
            linking.Commit();
        }
        EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE ID BETWEEN 98330 AND 98349"), c.made);
        EXPECT_EQ(admin.queryValue("SELECT SUBJECT FROM NOTE WHERE ID = " + N(Theirs.rID + 1)), "hers");
        EXPECT_EQ(admin.queryValue("SELECT \"TYPE\" FROM REGISTRATION WHERE ID = " + N(HisUser.rID)), "1");
    }
    Reset(admin);
}

// A user's open transaction that holds another user's record (a SELECT ...
// WITH LOCK, in any isolation) holds up her write: it fails after one lock
// timeout, not after several, says that the record (by its RID text; his
// table stability holds the whole table, which the server words as it
// does) is in use by another connection's unfinished work, and writes
// nothing; once his transaction ends, her write passes.
TEST_F(ServerRules, AHeldUpWriteFailsAfterOneLockTimeoutAndSaysSo)
{
    constexpr int TimeoutSeconds = 2;
    const std::string heldUp = zq::db::HeldUpWriteText(QString::fromStdString(Rid(Theirs.rID))).toStdString();
    const std::string tableHeldUp = zq::db::HeldUpWriteText().toStdString();
    const std::string writes[] = {"UPDATE NOTE SET SUBJECT = 'hers' WHERE ID = " + N(Theirs.rID + 1),
                                  "INSERT INTO STRING (ID, REG_ID, NAME) VALUES (98219, " + N(Theirs.rID) + ", 'hers')",
                                  "UPDATE REGISTRATION SET UMASK = 0 WHERE ID = " + N(Theirs.rID)};
    auto admin = s_scratch->attach();
    for (const auto isolation : Isolations) {
        for (const std::string& write : writes) {
            SCOPED_TRACE(std::string(IsolationName(isolation)) + ": " + write);
            Reset(admin);
            auto user = Connect(isolation);
            auto her = Connect(CDatabase::Isolation::ReadCommitted, m_other, TimeoutSeconds);
            ASSERT_TRUE(user && her);
            std::string refused;
            qint64 waited = 0;
            {
                zq::db::TransactionScope holding(*user);
                ASSERT_EQ(Within(*user, "SELECT ID FROM REGISTRATION WHERE ID = " + N(Theirs.rID) + " WITH LOCK"), "");
                const std::string before = admin.queryValue(Snapshot());
                QElapsedTimer timer;
                timer.start();
                refused = Attempt(*her, write);
                waited = timer.elapsed();
                EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of the held-up write is written";
            }
            EXPECT_EQ(refused, isolation == CDatabase::Isolation::TableStability ? tableHeldUp : heldUp);
            // One wait for the lock, not one per try of the record's stamp.
            EXPECT_LT(waited, 2 * TimeoutSeconds * 1000);
            EXPECT_EQ(Attempt(*her, write), "") << "once his transaction ended";
        }
    }
    Reset(admin);
}

} // namespace
