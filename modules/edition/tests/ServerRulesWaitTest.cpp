// The write-rights rule where a write waits for another transaction on the
// same record, in plain SQL through the ODBC driver: a save that names the
// version it read is refused a change committed while its write waited, at
// the first such commit; a write that met another transaction says whether
// that one changed the record or still holds it; a write that holds follow
// one another on gives up within about one and a half lock timeouts,
// saying that the record is held up; a deletion waits for no colleague's
// hold of another record, nor a link for his hold of the record it names;
// and a link and the deletion of the record it
// names never leave the link naming nothing, a deletion through the
// program included, nor a tie of a task to an occurrence of a recurrent
// task and the task's deletion an occurrence naming a task that is gone.
#include "ProgramDeletion.h"
#include "ServerRulesFixture.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"
#include "core/db/HeldUpWrite.h"
#include "core/db/TransactionScope.h"
#include "facade/CDBObject.h"
#include "facade/RecordVersion.h"
#include "host/recordops/RecordDeletion.h"
#include "moduletables/CDAOTabTaskRecurrence.h"

#include "tests/support/RunningStatement.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using zq::editiontest::OutlastingLockTimeout;
using zq::fb::FbSession;

namespace {

using namespace zq::rulestest;

std::int64_t ConnectionOf(CExtDatabase& db)
{
    return db.SQL(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"), true);
}

// How often connection `connection` has waited for a record another
// transaction held, as the server counts it.
std::string LockWaitsOf(FbSession& monitor, std::int64_t connection)
{
    return monitor.queryValue("SELECT r.MON$RECORD_WAITS FROM MON$ATTACHMENTS a JOIN MON$RECORD_STATS r ON "
                              "r.MON$STAT_ID = a.MON$STAT_ID WHERE a.MON$ATTACHMENT_ID = " + N(connection));
}

// Many writes of the note's row, one after the other, as a save that wrote
// many rows of the note makes: many versions within a few milliseconds
// (where a version was a time, each was pushed a millisecond past the last
// and the note's ran about half a minute ahead of the clock, so that a
// later write could get a version given before).
void PutVersionAheadOfTheClock(FbSession& admin, std::int64_t noteRow)
{
    admin.execute("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 30000) DO BEGIN "
                  "UPDATE NOTE SET SUBJECT = 'row ' || :I WHERE ID = " + N(noteRow) + "; I = I + 1; END END");
}

// A link to the spare note and its deletion by two connections: the later
// one waits for the first one's unfinished work (table stability may be
// refused the table at once instead, `done`).
bool WaitsForTheFirst(FbSession& admin, std::int64_t laterConnection, CDatabase::Isolation isolation,
                      const std::atomic<bool>& done)
{
    return zq::test::WaitFor([&] {
        return zq::test::WaitsForALock(admin, laterConnection)
            || (isolation == CDatabase::Isolation::TableStability && done);
    }, 20000);
}

// What the later one is told in read committed once the first commits: the
// note named by its RID text, which the program's deletion keeps, by its
// number where a plain deletion took its registration.
std::string RefusalOfTheLater(bool linkFirst, const std::string& note)
{
    return linkFirst ? "A colleague's unfinished link names the record " + note
                           + ": it is not deleted. Try again in a moment."
                     : "The linked record " + note + " does not exist.";
}

// The orders of a link and the deletion of the record it names (or of a
// tie of a task to an occurrence and the deletion of the task): the first
// one commits while the later one waits for it, or the deletion is held
// open until the link has given up, then undone.
struct Order {
    const char* what;
    bool linkFirst;  // the link, or the tie
    bool firstCommits;
};
constexpr Order Orders[] = {
    {"the link (tie) first", true, true},
    {"the deletion first", false, true},
    {"the deletion first, held until the link (tie) gives up", false, false},
};

// The lock timeout of the connections of `order` in `isolation`: the later
// one waits until the first commits, which a timeout that outlasts the
// test's waits leaves to the commit alone, or gives up after `heldSeconds`:
// held until then, or in table stability, which waits for a table the
// first one wrote, as no record's wait shows (WaitsForTheFirst), so that the
// first commits only once that wait has run out.
int LockTimeoutOf(const Order& order, CDatabase::Isolation isolation, int heldSeconds)
{
    return order.firstCommits && isolation != CDatabase::Isolation::TableStability ? OutlastingLockTimeout
                                                                                     : heldSeconds;
}

// What a link is told that waited for the deletion of the record it names
// until its lock timeout: the record is held up by that unfinished work,
// named by its RID text where the linker's transaction reads it (table
// stability may be refused the table of registrations instead, which it
// says alike, naming nothing); never that it does not exist.
void ExpectHeldByTheDeletion(const std::string& said, CDatabase::Isolation isolation, const std::string& record)
{
    if (isolation == CDatabase::Isolation::TableStability) {
        EXPECT_NE(said.find("is in use by another connection's unfinished work. Try again in a moment."),
                  std::string::npos) << said;
        return;
    }
    EXPECT_EQ(said, "The linked record " + record + " is in use by another connection's unfinished work. Try again "
                    "in a moment.");
}

// The spare note deleted as the program's Delete does (RemoveFromDatabase)
// by `f`'s user, in its transaction; the program's message of a failure,
// empty when it committed.
std::string DeleteSpare(CDynDatabase& f)
{
    s_Registration reg;
    if (f.rID2RElem(Spare.rID, reg, false) != 1)
        return "(no registration)";
    return RemoveAsTheProgramDoes(f, reg);
}

// The links to the spare note and from it.
const std::string LinksOfSpare = "SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE LINK_REG_ID = " + N(Spare.rID)
                                 + " OR REG_ID = " + N(Spare.rID);
// The spare note as "marked:rows:among the records there are": gone when
// the program deleted it, there as every case starts.
const std::string SpareState = "SELECT BIN_AND(COALESCE(\"TYPE\", 0), 1) || ':' || (SELECT COUNT(*) FROM NOTE WHERE "
                               "REG_ID = r.ID) || ':' || (SELECT COUNT(*) FROM ZQ_RECORD_EXISTS e WHERE e.ID = r.ID) "
                               "FROM REGISTRATION r WHERE r.ID = " + N(Spare.rID);
constexpr const char* SpareGone = "1:0:0";
constexpr const char* SpareThere = "0:1:1";

// Runs the statements in one transaction of `db` (from any thread: nothing
// is shown); the program's message of the failure, empty when they passed
// and committed.
std::string WriteIn(CExtDatabase& db, const std::vector<std::string>& statements)
{
    try {
        zq::db::TransactionScope transaction(db);
        for (const std::string& sql : statements)
            db.ExecuteSQL(QString::fromStdString(sql));
        transaction.Commit();
        return {};
    } catch (const CDBException& e) {
        return e.GetMessage().toStdString();
    }
}

// His `count` connections (made by `connect`) that link her folder to his
// document (the link is the folder's data, so it stamps her folder), under
// link IDs from `firstId`: Takes(i) begins connection i's transaction with
// its link, which then holds the folder until Release(i) commits it.
class FolderHolds
{
public:
    FolderHolds(const std::function<std::unique_ptr<CExtDatabase>()>& connect, int count, int firstId)
        : m_firstId(firstId)
    {
        for (int i = 0; i < count; ++i)
            m_his.push_back(connect());
    }

    bool Ready() const
    {
        return std::all_of(m_his.begin(), m_his.end(), [](const auto& db) { return db != nullptr; });
    }
    int Count() const { return static_cast<int>(m_his.size()); }
    bool Takes(int i)
    {
        return m_his[i]->BeginTrans()
            && m_his[i]->ExecuteSQL(QStringLiteral("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) "
                                                   "VALUES (%1, %2, %3, 10105)")
                                        .arg(m_firstId + i)
                                        .arg(TheirFolder.rID)
                                        .arg(HisDocument.rID));
    }
    bool Release(int i) { return m_his[i]->CommitTrans(); }
    // The links his holds left.
    std::string Left() const
    {
        return "SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE ID BETWEEN " + N(m_firstId) + " AND "
            + N(m_firstId + Count() - 1);
    }

private:
    std::vector<std::unique_ptr<CExtDatabase>> m_his;
    int m_firstId;
};

// A save of the user's note that names the version it read (as the record
// forms do, RecordVersionGuard) writes its data and then the registration
// as it read it, permissions included, while the administrator's open
// transaction changes the note's permissions (UMASK 3) and commits during
// the save's wait for it. The save is refused with who changed the note,
// and nothing of it is stored: the administrator's change stands, also
// right after a save that wrote many rows of the note
// (PutVersionAheadOfTheClock).
TEST_F(ServerRules, ASaveIsRefusedAChangeCommittedWhileItsWriteWaited)
{
    struct Case {
        const char* what;
        bool ahead;
    };
    const Case cases[] = {
        {"the version at the clock", false},
        {"the version ahead of the clock", true},
    };
    const Registration& note = Spare;
    const std::string saveData = "UPDATE NOTE SET SUBJECT = 'saved' WHERE ID = " + N(note.rID + 1);
    auto admin = s_scratch->attach();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(admin);
        if (c.ahead) {
            PutVersionAheadOfTheClock(admin, note.rID + 1);
        }
        auto user = Connect(CDatabase::Isolation::ReadCommitted, m_user, OutlastingLockTimeout);
        auto chief = Connect(CDatabase::Isolation::ReadCommitted, m_admin);
        ASSERT_TRUE(user && chief);
        const std::int64_t userConnection = ConnectionOf(*user);
        // The save looks at the note's version and names it.
        const zq::facade::RecordVersion read = zq::facade::ReadRecordVersion(*user, note.rID);
        ASSERT_TRUE(read.found);
        const zq::facade::RecordVersionGuard guard(*user, note.rID, read.token);
        // The administrator's unfinished change; what his commit leaves, as he sees it.
        ASSERT_TRUE(chief->BeginTrans());
        ASSERT_TRUE(chief->ExecuteSQL(QStringLiteral("UPDATE REGISTRATION SET UMASK = 3 WHERE ID = %1").arg(note.rID)));
        const std::string committed = chief->SQL2String(QString::fromStdString(Snapshot()), true).toStdString();

        std::string refused = "(not run)";
        std::thread save([&] { refused = WriteIn(*user, {saveData, WriteRegistration(note)}); });
        const bool waiting = zq::test::WaitFor([&] { return zq::test::WaitsForALock(admin, userConnection); }, 20000);
        EXPECT_TRUE(chief->CommitTrans());
        save.join();
        EXPECT_TRUE(waiting);
        EXPECT_EQ(refused.rfind("The record was changed by " + m_admin.toStdString() + " at ", 0), 0u) << refused;
        EXPECT_EQ(admin.queryValue(Snapshot()), committed) << "nothing of the refused save is stored";
        EXPECT_EQ(admin.queryValue("SELECT UMASK FROM REGISTRATION WHERE ID = " + N(note.rID)), "3");
    }
    Reset(admin);
}

// The other user's open transaction changes her note (its language); the
// user's write of the note, of its data or of its registration itself (he
// locks it), waits for it. When she commits meanwhile (once it is seen
// waiting, well within half its lock timeout), a read-committed data write
// is stamped on top of her change (both stand), and every other write is
// refused as changed by her, with when; while she keeps it, every write
// says that the note is held up by unfinished work after one lock timeout.
// Nothing of a refused write is stored.
TEST_F(ServerRules, AWriteThatMetAnotherTransactionSaysWhetherItChangedTheRecordOrHoldsIt)
{
    constexpr int TimeoutSeconds = 2;
    const Registration& note = Grouped;  // hers, in his group
    const std::string data = "UPDATE NOTE SET SUBJECT = 'his' WHERE ID = " + N(note.rID + 1);
    const std::string registration = "UPDATE REGISTRATION SET UMASK = 0 WHERE ID = " + N(note.rID);
    const std::string heldUp = zq::db::HeldUpWriteText(QString::fromStdString(Rid(note.rID))).toStdString();
    const std::string changedByHer = "The record was changed by " + m_other.toStdString() + " at ";
    struct Case {
        CDatabase::Isolation isolation;
        const std::string& write;
        bool commits;
        std::string said;  // the start of what the write says; empty: written
    };
    const Case cases[] = {
        {CDatabase::Isolation::ReadCommitted, data, true, ""},
        {CDatabase::Isolation::ReadCommitted, registration, true, changedByHer},
        {CDatabase::Isolation::Snapshot, data, true, changedByHer},
        {CDatabase::Isolation::Snapshot, registration, true, changedByHer},
        {CDatabase::Isolation::ReadCommitted, data, false, heldUp},
        {CDatabase::Isolation::ReadCommitted, registration, false, heldUp},
        {CDatabase::Isolation::Snapshot, data, false, heldUp},
        {CDatabase::Isolation::Snapshot, registration, false, heldUp},
    };
    auto admin = s_scratch->attach();
    zq::MessageAnswerer quiet;  // the layer reports what it logs
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(IsolationName(c.isolation)) + ", " + c.write + (c.commits ? ", she commits" : ", she holds"));
        Reset(admin);
        auto user = Connect(c.isolation, m_user, c.commits ? OutlastingLockTimeout : TimeoutSeconds);
        auto her = Connect(CDatabase::Isolation::ReadCommitted, m_other);
        ASSERT_TRUE(user && her);
        const std::int64_t userConnection = ConnectionOf(*user);
        ASSERT_TRUE(her->BeginTrans());
        ASSERT_TRUE(her->ExecuteSQL(QStringLiteral("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = %1").arg(note.rID)));
        const std::string before = admin.queryValue(Snapshot());
        const std::string hers = her->SQL2String(QString::fromStdString(Snapshot()), true).toStdString();

        std::string said = "(not run)";
        std::thread writing([&] { said = WriteIn(*user, {c.write}); });
        if (c.commits) {
            EXPECT_TRUE(zq::test::WaitFor([&] { return zq::test::WaitsForALock(admin, userConnection); }, 20000));
            EXPECT_TRUE(her->CommitTrans());
            writing.join();
        } else {
            writing.join();
            EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of the held-up write is stored";
            EXPECT_TRUE(her->Rollback());
        }
        if (c.said.empty()) {
            EXPECT_EQ(said, "");
            EXPECT_EQ(admin.queryValue("SELECT SUBJECT || ':' || COALESCE(r.DEFAULT_LANGUAGE, 0) FROM NOTE n JOIN "
                                       "REGISTRATION r ON r.ID = n.REG_ID WHERE n.ID = " + N(note.rID + 1)),
                      "his:1022")
                << "both writes stand";
        } else {
            EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
            if (c.commits) {
                EXPECT_EQ(admin.queryValue(Snapshot()), hers) << "nothing of the refused write is stored";
            }
        }
    }
    Reset(admin);
}

// He links her folder to his document (the link is the folder's data, so
// it stamps her folder) from four connections in turn, each holding the
// folder until it commits, the next linking at once. Her write of the folder
// waits for the first of them; once it has waited past half her lock
// timeout (with seconds of it left, so that a slow machine's commit still
// comes within it), he commits. Her write does not try again, which could
// wait a whole lock timeout more for his next connection: it fails, saying
// that the folder is held up, within one and a half lock timeouts of her
// beginning, and nothing of it is stored; his holds go on. (His next
// connection takes the folder only once her write has ended: had it been
// waiting too, the server could have handed the folder to it first and let
// her wait on, which no database routine can cut short.)
TEST_F(ServerRules, AWriteHeldByHoldsOneAfterAnotherGivesUpWithinOneAndAHalfLockTimeouts)
{
    constexpr int TimeoutSeconds = 8;
    constexpr int Holders = 4;
    const std::string hers = "UPDATE JFILE3 SET NAME = 'hers' WHERE ID = " + N(TheirFolder.rID + 1);
    // Her folder's row, and the registrations she changed last.
    const std::string footprint =
        "SELECT (SELECT NAME || ':' || CAST(UPDATE_TIME AS VARCHAR(30)) FROM JFILE3 WHERE ID = " + N(TheirFolder.rID + 1)
        + ") || '|' || (SELECT COUNT(*) FROM REGISTRATION WHERE ID BETWEEN 98200 AND 98299 AND DATA_CHANGE_LOGIN = '"
        + m_other.toStdString() + "') FROM RDB$DATABASE";
    auto admin = s_scratch->attach();
    zq::MessageAnswerer quiet;  // the layer reports what it logs
    Reset(admin);
    const std::string before = admin.queryValue(footprint);

    FolderHolds his([&] { return Connect(CDatabase::Isolation::ReadCommitted, m_user); }, Holders, 98340);
    ASSERT_TRUE(his.Ready());
    auto her = Connect(CDatabase::Isolation::ReadCommitted, m_other, TimeoutSeconds);
    ASSERT_TRUE(her);
    const std::int64_t herConnection = ConnectionOf(*her);
    // His next connection takes the folder as the one before lets it go.
    ASSERT_TRUE(his.Takes(0));

    std::string said = "(not run)";
    qint64 waited = 0;
    std::thread writing([&] {
        QElapsedTimer timer;
        timer.start();
        said = WriteIn(*her, {hers});
        waited = timer.elapsed();
    });
    const bool waitedLong = zq::test::WaitFor([&] {
        return zq::test::WaitsForALock(admin, herConnection)
            && zq::test::RunningForMs(admin, herConnection) >= TimeoutSeconds * 600;
    }, 30000);
    EXPECT_TRUE(his.Release(0));
    writing.join();
    EXPECT_TRUE(his.Takes(1));
    for (int i = 1; i < Holders; ++i) {
        EXPECT_TRUE(his.Release(i));
        if (i + 1 < Holders) {
            EXPECT_TRUE(his.Takes(i + 1));
        }
    }

    EXPECT_TRUE(waitedLong);
    EXPECT_EQ(said, zq::db::HeldUpWriteText(QString::fromStdString(Rid(TheirFolder.rID))).toStdString());
    EXPECT_LT(waited, TimeoutSeconds * 1500) << "one wait and a half at most";
    EXPECT_EQ(admin.queryValue(footprint), before) << "nothing of her write is stored";
    EXPECT_EQ(admin.queryValue(his.Left()), N(Holders));
    Reset(admin);
}

// A form that loaded the note takes the note's later versions as its user's
// own only along a run of his connection's stored writes that began at what
// it loaded. A write of his that was undone is in no run, and its version
// is given to no later write, also right after many writes of the note
// (PutVersionAheadOfTheClock): a colleague's change committed after it
// gets a version of its own, and the user's next write on top of that
// change (a page of the window linking the note) does not make the
// colleague's change his.
// Without the colleague, his writes after the undone one are his own.
TEST_F(ServerRules, AnUndoneWriteLeavesNoRunOfOwnWritesForAColleaguesChangeToJoin)
{
    struct Case {
        const char* what;
        bool colleagueBetween;
    };
    const Case cases[] = {
        {"a colleague's change after the undone write", true},
        {"nobody's change after the undone write", false},
    };
    const Registration& note = Spare;
    const QString data = QStringLiteral("UPDATE NOTE SET SUBJECT = '%1' WHERE ID = %2");
    const qint64 row = note.rID + 1;
    auto admin = s_scratch->attach();
    zq::MessageAnswerer quiet;  // the layer reports what it logs
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(admin);
        PutVersionAheadOfTheClock(admin, row);
        auto user = Connect(CDatabase::Isolation::ReadCommitted, m_user);
        auto chief = Connect(CDatabase::Isolation::ReadCommitted, m_admin);
        ASSERT_TRUE(user && chief);
        const zq::facade::RecordVersion loaded = zq::facade::ReadRecordVersion(*user, note.rID);
        ASSERT_TRUE(loaded.found);

        ASSERT_TRUE(user->BeginTrans());
        ASSERT_TRUE(user->ExecuteSQL(data.arg(QStringLiteral("undone")).arg(row)));
        const std::int64_t undone = zq::facade::ReadRecordVersion(*user, note.rID).token;
        ASSERT_TRUE(user->Rollback());
        ASSERT_EQ(zq::facade::ReadRecordVersion(*user, note.rID).token, loaded.token);

        if (c.colleagueBetween) {
            ASSERT_TRUE(chief->ExecuteSQL(data.arg(QStringLiteral("hers")).arg(row)));
            const std::int64_t hers = zq::facade::ReadRecordVersion(*user, note.rID).token;
            EXPECT_NE(hers, undone) << "the colleague's change has a version of its own";
            EXPECT_FALSE(zq::facade::IsOwnWrite(*user, note.rID, hers));
        }
        ASSERT_TRUE(user->ExecuteSQL(data.arg(QStringLiteral("page")).arg(row)));
        const zq::facade::RecordVersion now = zq::facade::ReadRecordVersion(*user, note.rID);
        EXPECT_TRUE(zq::facade::IsOwnWrite(*user, note.rID, now.token));
        EXPECT_EQ(zq::facade::ReachedByOwnWrites(now, loaded.token), !c.colleagueBetween);
    }
    Reset(admin);
}

// A save that names the version it read finds a colleague's change under
// a write of her own (her page linked the note since): the server's
// refusal names the colleague and the time of his change, not her own
// login and the time of her link; so does a second colleague's change on
// top of it all, which it names instead (the latest one she has not seen).
TEST_F(ServerRules, TheRefusalOfASaveNamesTheChangeItHasNotSeen)
{
    const Registration& note = Spare;
    const std::string changed = "SELECT CAST(DATA_CHANGE AS VARCHAR(30)) FROM REGISTRATION WHERE ID = " + N(note.rID);
    // "The record was changed by LOGIN at DD.MM.YYYY HH:MM:SS." of the stored time.
    const auto refusal = [](const QString& login, const std::string& at) {
        const QDateTime t = QDateTime::fromString(QString::fromStdString(at).left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return ("The record was changed by " + login + " at " + t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + ".")
            .toStdString();
    };
    const std::string herLink = "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98343, "
                                + N(note.rID) + ", " + N(Mine.rID) + ", 10301)";
    const std::string herSave = "UPDATE NOTE SET SUBJECT = 'hers' WHERE ID = " + N(note.rID + 1);
    auto admin = s_scratch->attach();
    zq::MessageAnswerer quiet;  // the layer reports what it logs
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "another colleague's change after her link" : "her link on his change");
        Reset(admin);
        auto her = Connect(CDatabase::Isolation::ReadCommitted, m_user);
        auto his = Connect(CDatabase::Isolation::ReadCommitted, m_other);
        auto chief = Connect(CDatabase::Isolation::ReadCommitted, m_admin);
        ASSERT_TRUE(her && his && chief);
        admin.execute("UPDATE REGISTRATION SET OWNERG = " + N(Group) + " WHERE ID = " + N(note.rID));
        admin.execute("UPDATE OR INSERT INTO AUSER_GROUP (ID, AGROUP, AUSER) VALUES (98161, " + N(Group) + ", " + N(Other)
                      + ") MATCHING (ID)");
        const zq::facade::RecordVersion loaded = zq::facade::ReadRecordVersion(*her, note.rID);
        ASSERT_TRUE(loaded.found);
        ASSERT_EQ(WriteIn(*his, {"UPDATE NOTE SET REMIND_TEXT = 'his' WHERE ID = " + N(note.rID + 1)}), "");
        std::string expected = refusal(m_other, admin.queryValue(changed));
        ASSERT_EQ(WriteIn(*her, {herLink}), "");
        if (second) {
            ASSERT_EQ(WriteIn(*chief, {"UPDATE NOTE SET REMIND_TEXT = 'chief' WHERE ID = " + N(note.rID + 1)}), "");
            expected = refusal(m_admin, admin.queryValue(changed));
        }
        const std::string before = admin.queryValue("SELECT SUBJECT FROM NOTE WHERE ID = " + N(note.rID + 1));
        {
            const zq::facade::RecordVersionGuard guard(*her, note.rID, loaded.token);
            EXPECT_EQ(WriteIn(*her, {herSave}), expected);
        }
        EXPECT_EQ(admin.queryValue("SELECT SUBJECT FROM NOTE WHERE ID = " + N(note.rID + 1)), before);
    }
    admin.execute("DELETE FROM AUSER_GROUP WHERE ID = 98161");
    Reset(admin);
}

// How he holds his note in an open transaction: its row changed (which
// stamps its registration), or its registration locked.
struct HoldOfHisNote {
    const char* what;
    std::string hold;
};

std::vector<HoldOfHisNote> HoldsOfHisNote()
{
    return {
        {"his note's row changed", "UPDATE NOTE SET SUBJECT = 'held' WHERE ID = " + N(Mine.rID + 1)},
        {"his note's registration locked", "SELECT ID FROM REGISTRATION WHERE ID = " + N(Mine.rID) + " WITH LOCK"},
    };
}

// Begins his transaction with the hold.
void Hold(CExtDatabase& his, const HoldOfHisNote& hold)
{
    ASSERT_TRUE(his.BeginTrans());
    if (hold.hold.rfind("SELECT", 0) == 0) {
        ASSERT_EQ(his.SQL(QString::fromStdString(hold.hold), false), Mine.rID);
    } else {
        ASSERT_TRUE(his.ExecuteSQL(QString::fromStdString(hold.hold)));
    }
}

// He keeps a transaction open that holds his note: its row changed, or its
// registration locked. What she does meanwhile waits for nothing of his
// (the server counts no wait of her connection for a record) and is done
// with no message; his note and its open change stay his:
// - he linked his note to hers (his right); her deletion of her note through
//   the program removes his link without writing his note: nothing of her
//   note is left and his link is gone;
// - her save links her note to his (her right, on her note): the link is
//   stored.
TEST_F(ServerRules, NeitherDeletingNorLinkingWaitsForAColleaguesHoldOfAnotherRecord)
{
    const std::string hisLink = "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98340, "
                                + N(Mine.rID) + ", " + N(Theirs.rID) + ", 10301)";
    // Her link at a number from the sequence, as her program's save makes it.
    const std::string herLink = "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) SELECT AVAL, "
                                + N(Theirs.rID) + ", " + N(Mine.rID) + ", 10301 FROM NEXTVAL('GLOBAL')";
    // Her note's rows and the links from it and to it (the program's
    // deletion keeps a record's registration).
    const std::string nothingOfHers = "SELECT (SELECT COUNT(*) FROM NOTE WHERE REG_ID = " + N(Theirs.rID)
                                      + ") + (SELECT COUNT(*) FROM STRING WHERE REG_ID = " + N(Theirs.rID)
                                      + ") + (SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE REG_ID = " + N(Theirs.rID)
                                      + " OR LINK_REG_ID = " + N(Theirs.rID) + ") FROM RDB$DATABASE";
    auto admin = s_scratch->attach();
    zq::MessageAnswerer told;
    for (const bool deleting : {true, false}) {
        for (const HoldOfHisNote& c : HoldsOfHisNote()) {
            SCOPED_TRACE(std::string(deleting ? "her deletion, " : "her link, ") + c.what);
            Reset(admin);
            auto his = Connect(CDatabase::Isolation::ReadCommitted, m_user);
            auto her = m_logins->Connect(m_other, m_password);
            ASSERT_TRUE(his && her);
            const std::int64_t herConnection = ConnectionOf(her->m_database);
            if (deleting) {
                ASSERT_EQ(Attempt(*his, hisLink), "");
            }
            ASSERT_NO_FATAL_FAILURE(Hold(*his, c));
            told.Clear();
            if (deleting) {
                // The program's deletion: the links to the note, then its graph, in one transaction.
                zq::db::TransactionScope deletion(her->m_database);
                EXPECT_TRUE(her->m_database.ExecuteSQL(
                    QStringLiteral("DELETE FROM OBJECT_RELATION2 WHERE LINK_REG_ID = %1").arg(Theirs.rID), true));
                EXPECT_EQ(CDBObject(her.get()).DeleteObject(Theirs.rID, false, false), 0) << told.LastText().toStdString();
                EXPECT_TRUE(deletion.Commit());
            } else {
                EXPECT_EQ(WriteIn(her->m_database, {herLink}), "");
            }
            EXPECT_EQ(LockWaitsOf(admin, herConnection), "0") << "she waited for his hold";
            EXPECT_EQ(told.Count(), 0) << told.LastText().toStdString();
            if (deleting) {
                EXPECT_EQ(admin.queryValue(nothingOfHers), "0");
            } else {
                EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE ID > 99999 AND REG_ID = "
                                           + N(Theirs.rID) + " AND LINK_REG_ID = " + N(Mine.rID)),
                          "1");
            }
            EXPECT_TRUE(his->Rollback());
            EXPECT_EQ(admin.queryValue("SELECT SUBJECT FROM NOTE WHERE ID = " + N(Mine.rID + 1)), "n" + N(Mine.rID));
        }
    }
    Reset(admin);
}

// A link to her note and the deletion of that note, by two connections in
// either order, both in read committed, in a snapshot or in table
// stability: the later waits for the other's unfinished work and is
// refused once that commits (in read committed saying why), so that no link
// is ever left naming nothing. A deletion still at work when the link's
// wait ends is said to hold the note: once it is undone, the same link goes
// through.
TEST_F(ServerRules, ALinkAndTheDeletionOfItsRecordNeverLeaveALinkNamingNothing)
{
    constexpr int TimeoutSeconds = 1;  // of a link that gives up
    const std::string link = "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98341, "
                             + N(Theirs.rID) + ", " + N(Spare.rID) + ", 10301)";
    const std::string deletion = "EXECUTE BLOCK AS BEGIN DELETE FROM NOTE WHERE REG_ID = " + N(Spare.rID)
                                 + "; DELETE FROM OBJECT_RELATION2 WHERE LINK_REG_ID = " + N(Spare.rID)
                                 + "; DELETE FROM REGISTRATION WHERE ID = " + N(Spare.rID) + "; END";
    const std::string namingNothing = "SELECT COUNT(*) FROM OBJECT_RELATION2 l WHERE NOT EXISTS (SELECT 1 FROM "
                                      "REGISTRATION r WHERE r.ID = l.LINK_REG_ID)";
    const std::string linked = "SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE ID = 98341";
    const std::string noteThere = "SELECT COUNT(*) FROM REGISTRATION WHERE ID = " + N(Spare.rID);
    auto admin = s_scratch->attach();
    zq::MessageAnswerer quiet;  // the layer reports what it logs
    for (const Order& order : Orders) {
        const bool linkFirst = order.linkFirst;
        for (const CDatabase::Isolation isolation : Isolations) {
            SCOPED_TRACE(std::string(order.what) + ", " + IsolationName(isolation));
            Reset(admin);
            const int lockTimeout = LockTimeoutOf(order, isolation, TimeoutSeconds);
            auto linker = Connect(isolation, m_other, lockTimeout);
            auto deleter = Connect(isolation, m_user, lockTimeout);
            ASSERT_TRUE(linker && deleter);
            CExtDatabase& first = linkFirst ? *linker : *deleter;
            CExtDatabase& second = linkFirst ? *deleter : *linker;
            const std::int64_t secondConnection = ConnectionOf(second);
            ASSERT_TRUE(first.BeginTrans());
            ASSERT_TRUE(first.ExecuteSQL(QString::fromStdString(linkFirst ? link : deletion)));
            std::string said = "(not run)";
            std::atomic<bool> done {false};
            std::thread later([&] {
                said = WriteIn(second, {linkFirst ? deletion : link});
                done = true;
            });
            if (!order.firstCommits) {
                later.join();
                ExpectHeldByTheDeletion(said, isolation, Rid(Spare.rID));
                EXPECT_TRUE(first.Rollback());
                EXPECT_EQ(WriteIn(*linker, {link}), "") << "the same link once the deletion is undone";
                EXPECT_EQ(admin.queryValue(linked), "1");
                EXPECT_EQ(admin.queryValue(noteThere), "1");
                continue;
            }
            const bool waited = WaitsForTheFirst(admin, secondConnection, isolation, done);
            EXPECT_TRUE(first.CommitTrans());
            later.join();
            EXPECT_TRUE(waited);
            EXPECT_NE(said, "") << "the later one is refused";
            if (isolation == CDatabase::Isolation::ReadCommitted) {
                EXPECT_EQ(said, RefusalOfTheLater(linkFirst, linkFirst ? Rid(Spare.rID) : N(Spare.rID)));
            }
            // A snapshot, which still sees the note, is told it is gone.
            if (isolation == CDatabase::Isolation::Snapshot && !linkFirst) {
                EXPECT_EQ(said, RefusalOfTheLater(linkFirst, Rid(Spare.rID)));
            }
            EXPECT_EQ(admin.queryValue(linked), linkFirst ? "1" : "0");
            EXPECT_EQ(admin.queryValue(noteThere), linkFirst ? "1" : "0");
            EXPECT_EQ(admin.queryValue(namingNothing), "0");
        }
    }
    Reset(admin);
}

// Her save of her folder names the version it read while his four
// connections link documents into the folder one after another, each
// taking it the moment the one before commits. Her save (its data row, or
// the folder's registration itself) waits for the first; when he commits,
// it is refused at once as changed by him, without waiting for his next
// connection, and nothing of it is stored.
TEST_F(ServerRules, ASaveNamingItsVersionIsRefusedAtTheFirstCommitOfHoldsOneAfterAnother)
{
    constexpr int Holders = 4;
    struct Case {
        const char* what;
        std::string save;
    };
    const Case cases[] = {
        {"her folder's row", "UPDATE JFILE3 SET NAME = 'hers' WHERE ID = " + N(TheirFolder.rID + 1)},
        {"her folder's registration", "UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = " + N(TheirFolder.rID)},
    };
    const std::string hersNow = "SELECT NAME || ':' || COALESCE(r.DEFAULT_LANGUAGE, 0) FROM JFILE3 f JOIN REGISTRATION r "
                                "ON r.ID = f.REG_ID WHERE f.ID = " + N(TheirFolder.rID + 1);
    auto admin = s_scratch->attach();
    zq::MessageAnswerer quiet;  // the layer reports what it logs
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(admin);
        const std::string before = admin.queryValue(hersNow);
        FolderHolds his([&] { return Connect(CDatabase::Isolation::ReadCommitted, m_user); }, Holders, 98350);
        ASSERT_TRUE(his.Ready());
        auto her = Connect(CDatabase::Isolation::ReadCommitted, m_other, OutlastingLockTimeout);
        ASSERT_TRUE(her);
        const std::int64_t herConnection = ConnectionOf(*her);
        const zq::facade::RecordVersion read = zq::facade::ReadRecordVersion(*her, TheirFolder.rID);
        ASSERT_TRUE(read.found);
        const zq::facade::RecordVersionGuard guard(*her, TheirFolder.rID, read.token);
        ASSERT_TRUE(his.Takes(0));

        std::string said = "(not run)";
        std::atomic<bool> ended {false};
        std::thread writing([&] {
            said = WriteIn(*her, {c.save});
            ended = true;
        });
        EXPECT_TRUE(zq::test::WaitFor([&] { return zq::test::WaitsForALock(admin, herConnection); }, 30000));
        EXPECT_FALSE(ended) << "her save waits for his first hold";
        // The next takes the folder the moment this one lets it go, and holds
        // it until her save has ended: had it tried again, it would wait for
        // him still.
        EXPECT_TRUE(his.Release(0));
        EXPECT_TRUE(his.Takes(1));
        const bool endedAtHisFirstCommit = zq::test::WaitFor([&] { return ended.load(); }, 20000);
        for (int i = 1; i < Holders; ++i) {
            EXPECT_TRUE(his.Release(i));
            if (i + 1 < Holders) {
                EXPECT_TRUE(his.Takes(i + 1));
            }
        }
        writing.join();

        EXPECT_TRUE(endedAtHisFirstCommit) << "refused at his first commit, not after his next connection's hold";
        EXPECT_EQ(said.rfind("The record was changed by " + m_user.toStdString() + " at ", 0), 0u) << said;
        EXPECT_EQ(admin.queryValue(hersNow), before) << "nothing of her save is stored";
        EXPECT_EQ(admin.queryValue(his.Left()), N(Holders));
    }
    Reset(admin);
}

// Her note deleted the program's way (RemoveFromDatabase: the links naming
// it go, then its rows, and its registration stays, marked deleted) and a
// colleague's link to it, by two connections in either order, both in read
// committed, in a snapshot or in table stability: the later waits for the
// other's unfinished work and is refused once that commits, in read
// committed with the words of the plain deletion, so that no link is left
// naming the deleted note. A deletion still at work when his link's wait
// ends is said to hold the note, which is still there (in read committed
// and in a snapshot naming it): once she undoes it, the same link goes
// through. Once the deletion is committed a new link to it is refused in
// every isolation, to it and from it, also through his program's own link
// writer, and the note stays gone.
TEST_F(ServerRules, ARecordDeletedThroughTheProgramIsGoneForEveryLaterLink)
{
    constexpr int TimeoutSeconds = 1;  // of a link that gives up
    const std::string link = "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98341, "
                             + N(Theirs.rID) + ", " + N(Spare.rID) + ", 10301)";
    auto admin = s_scratch->attach();
    zq::MessageAnswerer quiet;  // the layer reports what it logs
    for (const Order& order : Orders) {
        const bool linkFirst = order.linkFirst;
        for (const CDatabase::Isolation isolation : Isolations) {
            SCOPED_TRACE(std::string(order.what) + ", " + IsolationName(isolation));
            Reset(admin);
            const int lockTimeout = LockTimeoutOf(order, isolation, TimeoutSeconds);
            auto linker = Connect(isolation, m_other, lockTimeout);
            auto deleter = m_logins->Connect(m_user, m_password, lockTimeout);
            ASSERT_TRUE(linker && deleter);
            ASSERT_TRUE(deleter->m_database.SetIsolation(isolation));
            const std::int64_t secondConnection = ConnectionOf(linkFirst ? deleter->m_database : *linker);
            std::string said = "(not run)";
            std::atomic<bool> done {false};
            std::thread later;
            std::optional<zq::db::TransactionScope> deletion;
            if (linkFirst) {
                ASSERT_TRUE(linker->BeginTrans());
                ASSERT_TRUE(linker->ExecuteSQL(QString::fromStdString(link)));
                later = std::thread([&] {
                    said = DeleteSpare(*deleter);
                    done = true;
                });
            } else {
                deletion.emplace(deleter->m_database);
                s_Registration reg;
                ASSERT_EQ(deleter->rID2RElem(Spare.rID, reg, false), 1);
                zq::host::recordops::RemoveFromDatabase(*deleter, reg);
                later = std::thread([&] {
                    said = WriteIn(*linker, {link});
                    done = true;
                });
            }
            if (!order.firstCommits) {
                later.join();
                ExpectHeldByTheDeletion(said, isolation, Rid(Spare.rID));
                deletion->Rollback();
                EXPECT_EQ(WriteIn(*linker, {link}), "") << "the same link once the deletion is undone";
                EXPECT_EQ(admin.queryValue(LinksOfSpare), "1");
                EXPECT_EQ(admin.queryValue(SpareState), SpareThere);
                continue;
            }
            const bool waited = WaitsForTheFirst(admin, secondConnection, isolation, done);
            if (linkFirst)
                EXPECT_TRUE(linker->CommitTrans());
            else
                EXPECT_TRUE(deletion->Commit());
            later.join();
            EXPECT_TRUE(waited);
            EXPECT_NE(said, "") << "the later one is refused";
            if (isolation == CDatabase::Isolation::ReadCommitted
                || (isolation == CDatabase::Isolation::Snapshot && !linkFirst)) {
                EXPECT_EQ(said, RefusalOfTheLater(linkFirst, Rid(Spare.rID)));
            }
            EXPECT_EQ(admin.queryValue(LinksOfSpare), linkFirst ? "1" : "0");
            EXPECT_EQ(admin.queryValue(SpareState), linkFirst ? SpareThere : SpareGone);
        }
    }

    // Deleted and committed: every later link is refused, whatever it sees.
    Reset(admin);
    {
        auto deleter = m_logins->Connect(m_user, m_password);
        ASSERT_TRUE(deleter);
        ASSERT_EQ(DeleteSpare(*deleter), "");
    }
    ASSERT_EQ(admin.queryValue(SpareState), SpareGone);
    const std::string fromIt = "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98342, "
                               + N(Spare.rID) + ", " + N(HisAccount.rID) + ", 10301)";
    for (const CDatabase::Isolation isolation : Isolations) {
        SCOPED_TRACE(IsolationName(isolation));
        auto his = Connect(isolation, m_other, TimeoutSeconds);
        auto hers = Connect(isolation, m_user, TimeoutSeconds);
        ASSERT_TRUE(his && hers);
        EXPECT_EQ(Attempt(*his, link), "The linked record " + Rid(Spare.rID) + " does not exist.");
        EXPECT_EQ(Attempt(*hers, fromIt), "The linked record " + Rid(Spare.rID) + " does not exist.");
    }
    {
        auto his = m_logins->Connect(m_other, m_password);
        ASSERT_TRUE(his);
        s_ObjectRelation2 row;
        row.REG_ID = Theirs.rID;
        row.LINK_REG_ID = Spare.rID;
        row.REL_INDEX = 10301;
        std::string said;
        try {
            zq::db::TransactionScope transaction(his->m_database);
            if (his->m_tabObjectRelation2.Add(his->m_database, &row) == 0 && transaction.Commit())
                said = "(stored)";
        } catch (const CDBException& e) {
            said = e.GetMessage().toStdString();
        }
        EXPECT_EQ(said, "The linked record " + Rid(Spare.rID) + " does not exist.") << "his program's link writer";
    }
    EXPECT_EQ(admin.queryValue(LinksOfSpare), "0");
    EXPECT_EQ(admin.queryValue(SpareState), SpareGone);
    Reset(admin);
}

// Her task in a group she shares with him, and its row of TASK: he ties it
// to an occurrence of his recurrent task (HisRule), she deletes it.
constexpr Registration GroupsTask{98293, "TASK", 35, 1, Other, Group, 1, 0, 2};
constexpr std::int64_t GroupsTaskRow = GroupsTask.rID + 1;

// A tie of her task to his occurrence of 2 January 2030 and her deletion of
// the task: as plain SQL (her task's row deleted), or as the program writes
// them (the row "Add existing" on the Subtasks page writes, through the
// table object; her deletion through the program, its checks first where it
// is the later);
// the tie by him or by the administrator.
struct TieAndDeletion {
    const char* what;
    bool program;
    bool byAdministrator;
};
constexpr TieAndDeletion TiesAndDeletions[] = {
    {"plain SQL", false, false},
    {"through the program", true, false},
    {"the administrator's tie, in plain SQL", false, true},
};

// The occurrences that name a task row that is gone.
constexpr const char* OccurrencesNamingNothing =
    "SELECT COUNT(*) FROM TASK_RECURRENCE o WHERE o.TASK_OVERRIDE IS NOT NULL AND NOT EXISTS "
    "(SELECT 1 FROM TASK t WHERE t.ID = o.TASK_OVERRIDE)";
// Her task as "its rows:marked deleted:occurrences naming it".
const std::string GroupsTaskState =
    "SELECT (SELECT COUNT(*) FROM TASK WHERE ID = " + N(GroupsTaskRow) + ") || ':' || (SELECT BIN_AND(COALESCE("
    "\"TYPE\", 0), 1) FROM REGISTRATION WHERE ID = " + N(GroupsTask.rID) + ") || ':' || (SELECT COUNT(*) FROM "
    "TASK_RECURRENCE WHERE TASK_OVERRIDE = " + N(GroupsTaskRow) + ") FROM RDB$DATABASE";

// The tie in `db`'s open transaction, as the way writes it (a failure throws).
void Tie(CExtDatabase& db, const TieAndDeletion& way, CDAOTabTaskRecurrence& recurrences)
{
    if (!way.program) {
        db.ExecuteSQL(QStringLiteral("INSERT INTO TASK_RECURRENCE (ID, REG_ID, \"DATE\", TASK, TASK_OVERRIDE) VALUES "
                                     "(98298, %1, '2030-01-02', %2, %3)")
                          .arg(HisRule.rID)
                          .arg(HisRule.rID + 1)
                          .arg(GroupsTaskRow));
        return;
    }
    s_TaskRecurrence tie;
    tie.REG_ID = HisRule.rID;
    tie.DATE = CTimestamp(2030, 1, 2);
    tie.TASK = HisRule.rID + 1;
    tie.TASK_OVERRIDE = GroupsTaskRow;
    if (recurrences.Add(db, &tie) != 0) {
        CDBException e(SQL_ERROR);
        e.m_strError = QStringLiteral("the tie was not written");
        throw e;
    }
}

// The tie in a transaction of its own: the program's message of its
// failure, empty when it committed.
std::string TieAlone(CExtDatabase& db, const TieAndDeletion& way, CDAOTabTaskRecurrence& recurrences)
{
    try {
        zq::db::TransactionScope transaction(db);
        Tie(db, way, recurrences);
        transaction.Commit();
        return {};
    } catch (const CDBException& e) {
        return e.GetMessage().toStdString();
    }
}

// Her deletion of the task in `f`'s open transaction, as the way deletes it.
void DeleteGroupsTask(CDynDatabase& f, const TieAndDeletion& way)
{
    if (!way.program) {
        f.m_database.ExecuteSQL(QStringLiteral("DELETE FROM TASK WHERE ID = %1").arg(GroupsTaskRow));
        return;
    }
    s_Registration reg;
    if (f.rID2RElem(GroupsTask.rID, reg, false) != 1) {
        CDBException e(SQL_ERROR);
        e.m_strError = QStringLiteral("her task was not read");
        throw e;
    }
    zq::host::recordops::RemoveFromDatabase(f, reg);
}

// Her deletion in a transaction of its own, the program's checks first: the
// failure in the program's words, empty when it committed.
std::string DeleteGroupsTaskAlone(CDynDatabase& f, const TieAndDeletion& way)
{
    if (way.program)
        return DeleteAsTheProgramDoes(f, GroupsTask.rID);
    try {
        zq::db::TransactionScope transaction(f.m_database);
        DeleteGroupsTask(f, way);
        transaction.Commit();
        return {};
    } catch (const CDBException& e) {
        return e.GetMessage().toStdString();
    }
}

// A tie of her task to an occurrence of his recurrent task and her deletion
// of that task, by two connections in either order, both in read committed,
// in a snapshot or in table stability, as plain SQL and as the program
// writes them, his tie or the administrator's: the later waits for the
// other's unfinished work and is refused once that commits, in words (in
// read committed and in a snapshot the very words below), so that no
// occurrence is ever left naming a task that is gone. A deletion still at
// work when the tie's wait ends is said to hold the task: once it is
// undone, the same tie goes through.
TEST_F(ServerRules, ATieAndTheDeletionOfItsTaskNeverLeaveAnOccurrenceNamingAGoneTask)
{
    constexpr int TimeoutSeconds = 1;  // of a tie that gives up
    const std::string tieRefused = "A colleague's unfinished tie of an occurrence names the task " + Rid(GroupsTask.rID)
                                   + ": it is not deleted. Try again in a moment.";
    const std::string taskGone = "The row " + N(GroupsTaskRow) + " of TASK this occurrence names as its task does not "
                                 "exist.";
    const std::string taskHeld = zq::db::HeldUpWriteText(QString::fromStdString(Rid(GroupsTask.rID))).toStdString();
    CDAOTabTaskRecurrence recurrences;
    auto admin = s_scratch->attach();
    zq::MessageAnswerer quiet;  // the layer reports what it logs
    admin.execute("UPDATE OR INSERT INTO AUSER_GROUP (ID, AGROUP, AUSER) VALUES (98161, " + N(Group) + ", " + N(Other)
                  + ") MATCHING (ID)");
    for (const TieAndDeletion& way : TiesAndDeletions)
        for (const Order& order : Orders) {
            const bool tieFirst = order.linkFirst;
            for (const CDatabase::Isolation isolation : Isolations) {
                SCOPED_TRACE(std::string(way.what) + ", " + order.what + ", " + IsolationName(isolation));
                Reset(admin);
                admin.execute("EXECUTE BLOCK AS BEGIN " + WriteRegistration(GroupsTask)
                              + "; INSERT INTO TASK (ID, REG_ID, SUBJECT) VALUES (" + N(GroupsTaskRow) + ", "
                              + N(GroupsTask.rID) + ", 'their task'); END");
                ASSERT_EQ(admin.queryValue(GroupsTaskState), "1:0:0");
                const int lockTimeout = LockTimeoutOf(order, isolation, TimeoutSeconds);
                auto tier = Connect(isolation, way.byAdministrator ? m_admin : m_user, lockTimeout);
                auto deleter = m_logins->Connect(m_other, m_password, lockTimeout);
                ASSERT_TRUE(tier && deleter);
                ASSERT_TRUE(deleter->m_database.SetIsolation(isolation));
                const std::int64_t laterConnection = ConnectionOf(tieFirst ? deleter->m_database : *tier);
                std::string said = "(not run)";
                std::atomic<bool> done {false};
                std::thread later;
                std::optional<zq::db::TransactionScope> first;
                if (tieFirst) {
                    first.emplace(*tier);
                    ASSERT_NO_THROW(Tie(*tier, way, recurrences));
                    later = std::thread([&] {
                        said = DeleteGroupsTaskAlone(*deleter, way);
                        done = true;
                    });
                } else {
                    first.emplace(deleter->m_database);
                    ASSERT_NO_THROW(DeleteGroupsTask(*deleter, way));
                    later = std::thread([&] {
                        said = TieAlone(*tier, way, recurrences);
                        done = true;
                    });
                }
                if (!order.firstCommits) {
                    later.join();
                    if (isolation == CDatabase::Isolation::TableStability) {
                        EXPECT_NE(said.find("is in use by another connection's unfinished work. Try again in a moment."),
                                  std::string::npos) << said;
                    } else {
                        EXPECT_EQ(said, taskHeld);
                    }
                    first->Rollback();
                    EXPECT_EQ(TieAlone(*tier, way, recurrences), "") << "the same tie once the deletion is undone";
                    EXPECT_EQ(admin.queryValue(GroupsTaskState), "1:0:1");
                    continue;
                }
                const bool waited = WaitsForTheFirst(admin, laterConnection, isolation, done);
                EXPECT_TRUE(first->Commit());
                later.join();
                EXPECT_TRUE(waited);
                EXPECT_NE(said, "") << "the later one is refused";
                EXPECT_EQ(said.find("[ZqFirebird]"), std::string::npos) << said;
                if (isolation != CDatabase::Isolation::TableStability) {
                    EXPECT_EQ(said, tieFirst ? tieRefused : taskGone);
                }
                EXPECT_EQ(admin.queryValue(GroupsTaskState), tieFirst ? "1:0:1" : (way.program ? "0:1:0" : "0:0:0"));
                EXPECT_EQ(admin.queryValue(OccurrencesNamingNothing), "0");
            }
        }
    admin.execute("DELETE FROM AUSER_GROUP WHERE ID = 98161");
    Reset(admin);
}

// The program's deletion of her note (RemoveFromDatabase) held half-way by
// a colleague's lock on the note's row, while his program links to the note,
// or from it, in the deleter's isolation: his link waits for the deletion
// and is refused once it commits (in read committed saying why), and
// nothing of the note is left: no row, no link to it or from it, no longer
// among the records there are. His link committed before the deletion
// began is taken along; his link from the note still open when the
// deletion began refuses the deletion, which changes nothing. Table
// stability, whose reads of the note's table a row lock holds already, is
// refused what it cannot read: never told done while the note's row stays.
TEST_F(ServerRules, AColleaguesLinkMeetingTheProgramsDeletionIsRefusedOrTakenAlong)
{
    constexpr int TimeoutSeconds = 1;  // of a wait that runs out
    const std::string linkTo = "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98343, "
                               + N(Theirs.rID) + ", " + N(Spare.rID) + ", 10301)";
    const std::string linkFrom = "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98344, "
                                 + N(Spare.rID) + ", " + N(TheirAccount.rID) + ", 10301)";
    auto admin = s_scratch->attach();
    zq::MessageAnswerer quiet;  // the layer reports what it logs
    // A link the deletion meets half-way: it waits, then is refused.
    struct Meeting {
        const char* what;
        std::string link;
        std::string refusal;  // in read committed
    };
    const Meeting meetings[] = {
        {"his link to the note", linkTo, "The linked record " + Rid(Spare.rID) + " does not exist."},
        {"his link from the note", linkFrom, "The record " + Rid(Spare.rID) + " no longer exists."},
    };
    for (const CDatabase::Isolation isolation : Isolations) {
        // A wait for the other's unfinished work lasts until he ends it, in
        // table stability until it runs out (its wait for the table, which no
        // record's wait shows, is over before he ends his work).
        const int lockTimeout =
            isolation == CDatabase::Isolation::TableStability ? TimeoutSeconds : OutlastingLockTimeout;
        for (const Meeting& m : meetings) {
            SCOPED_TRACE(std::string(m.what) + ", " + IsolationName(isolation));
            Reset(admin);
            auto holder = Connect(CDatabase::Isolation::ReadCommitted, m_other, TimeoutSeconds);
            auto linker = Connect(isolation, m_other, lockTimeout);
            auto deleter = m_logins->Connect(m_user, m_password, lockTimeout);
            ASSERT_TRUE(holder && linker && deleter);
            ASSERT_TRUE(deleter->m_database.SetIsolation(isolation));
            const std::int64_t deleting = ConnectionOf(deleter->m_database), linkerConnection = ConnectionOf(*linker);
            // His lock on the note's row holds the deletion once it is under way.
            ASSERT_TRUE(holder->BeginTrans());
            ASSERT_EQ(holder->SQL(QStringLiteral("SELECT ID FROM NOTE WHERE ID = %1 WITH LOCK").arg(Spare.rID + 1), true),
                      Spare.rID + 1);
            std::string deleted = "(not run)", linked = "(not run)";
            std::atomic<bool> deletionDone {false};
            std::thread deletion([&] {
                deleted = DeleteSpare(*deleter);
                deletionDone = true;
            });
            // Table stability waits for the table, which no record's wait shows.
            EXPECT_TRUE(zq::test::WaitFor([&] {
                return zq::test::WaitsForALock(admin, deleting)
                    || (isolation == CDatabase::Isolation::TableStability && deletionDone);
            }, 20000));
            std::atomic<bool> linkDone {false};
            std::thread linking([&] {
                linked = WriteIn(*linker, {m.link});
                linkDone = true;
            });
            EXPECT_TRUE(zq::test::WaitFor([&] {
                return zq::test::WaitsForALock(admin, linkerConnection)
                    || (isolation == CDatabase::Isolation::TableStability && linkDone);
            }, 20000)) << "his link waits for the deletion";
            EXPECT_TRUE(holder->Rollback());
            deletion.join();
            linking.join();
            if (isolation == CDatabase::Isolation::TableStability && !deleted.empty()) {
                // The lock holds table stability's read of the note's table
                // itself: the deletion, unable to read the note, is refused
                // and changes nothing.
                EXPECT_EQ(deleted, "The record could not be deleted");
                EXPECT_EQ(admin.queryValue(SpareState), SpareThere);
                continue;
            }
            EXPECT_EQ(deleted, "");
            EXPECT_NE(linked, "") << "his link is refused";
            if (isolation == CDatabase::Isolation::ReadCommitted) {
                EXPECT_EQ(linked, m.refusal);
            }
            EXPECT_EQ(admin.queryValue(SpareState), SpareGone);
            EXPECT_EQ(admin.queryValue(LinksOfSpare), "0");
        }

        // Committed before the deletion began: taken along.
        {
            SCOPED_TRACE(std::string("his links committed before, ") + IsolationName(isolation));
            Reset(admin);
            auto linker = Connect(CDatabase::Isolation::ReadCommitted, m_other, TimeoutSeconds);
            auto deleter = m_logins->Connect(m_user, m_password);
            ASSERT_TRUE(linker && deleter);
            ASSERT_EQ(WriteIn(*linker, {linkTo}), "");
            ASSERT_EQ(WriteIn(*Connect(CDatabase::Isolation::ReadCommitted, m_user, TimeoutSeconds), {linkFrom}), "");
            ASSERT_TRUE(deleter->m_database.SetIsolation(isolation));
            EXPECT_EQ(DeleteSpare(*deleter), "");
            EXPECT_EQ(admin.queryValue(SpareState), SpareGone);
            EXPECT_EQ(admin.queryValue(LinksOfSpare), "0");
        }

        // His link from the note open when the deletion begins: it holds the
        // note, and his commit refuses the deletion, which changes nothing.
        {
            SCOPED_TRACE(std::string("his link from the note first, ") + IsolationName(isolation));
            Reset(admin);
            auto linker = Connect(CDatabase::Isolation::ReadCommitted, m_other, TimeoutSeconds);
            auto deleter = m_logins->Connect(m_user, m_password, lockTimeout);
            ASSERT_TRUE(linker && deleter);
            ASSERT_TRUE(deleter->m_database.SetIsolation(isolation));
            ASSERT_TRUE(linker->BeginTrans());
            ASSERT_TRUE(linker->ExecuteSQL(QString::fromStdString(linkFrom)));
            const std::int64_t deleting = ConnectionOf(deleter->m_database);
            std::string deleted = "(not run)";
            std::thread deletion([&] { deleted = DeleteSpare(*deleter); });
            // Table stability waits for the table, which no record's wait shows.
            EXPECT_TRUE(zq::test::WaitFor([&] {
                return zq::test::WaitsForALock(admin, deleting) || isolation == CDatabase::Isolation::TableStability;
            }, 20000));
            EXPECT_TRUE(linker->CommitTrans());
            deletion.join();
            if (isolation == CDatabase::Isolation::TableStability && deleted.empty()) {
                // It began after his commit (nothing shows its wait): his link went with it.
                EXPECT_EQ(admin.queryValue(SpareState), SpareGone);
                EXPECT_EQ(admin.queryValue(LinksOfSpare), "0");
            } else {
                if (isolation == CDatabase::Isolation::TableStability) {
                    EXPECT_EQ(deleted.find("[ZqFirebird]"), std::string::npos) << deleted;
                } else {
                    EXPECT_EQ(deleted.rfind("The record was changed by " + m_other.toStdString() + " at ", 0), 0u)
                        << deleted;
                }
                EXPECT_EQ(admin.queryValue(SpareState), SpareThere) << "nothing of the deletion";
                EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE ID = 98344"), "1");
            }
        }
    }
    Reset(admin);
}

// The program's deletion of her note while his program adds a link to it
// and removes it again, over and over, each committed: the deletion either
// leaves nothing of the note or is refused in the program's words with
// nothing changed, never the server's own error, and the note never stays
// marked deleted among the records there are.
TEST_F(ServerRules, TheProgramsDeletionAmongAColleaguesLinksComingAndGoingLeavesNothingOrNothingChanged)
{
    constexpr int TimeoutSeconds = 4;
    constexpr int Rounds = 4;
    const std::string state = "SELECT BIN_AND(COALESCE(\"TYPE\", 0), 1) || ':' || (SELECT COUNT(*) FROM NOTE WHERE "
                              "REG_ID = r.ID) || ':' || (SELECT COUNT(*) FROM ZQ_RECORD_EXISTS e WHERE e.ID = r.ID) || ':' "
                              "|| (SELECT COUNT(*) FROM OBJECT_RELATION2 l WHERE l.LINK_REG_ID = r.ID OR l.REG_ID = r.ID) "
                              "FROM REGISTRATION r WHERE r.ID = " + N(Spare.rID);
    auto admin = s_scratch->attach();
    zq::MessageAnswerer quiet;  // the layer reports what it logs
    for (const CDatabase::Isolation isolation : Isolations) {
        for (int round = 0; round < Rounds; ++round) {
            SCOPED_TRACE(std::string(IsolationName(isolation)) + ", round " + N(round));
            Reset(admin);
            auto linker = Connect(CDatabase::Isolation::ReadCommitted, m_other, TimeoutSeconds);
            auto deleter = m_logins->Connect(m_user, m_password);
            ASSERT_TRUE(linker && deleter);
            ASSERT_TRUE(deleter->m_database.SetIsolation(isolation));
            std::atomic<bool> stop {false};
            std::atomic<int> made {0};
            std::thread churn([&] {
                for (int id = 98350; !stop; ++id) {
                    const std::string link = "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES ("
                                             + N(id) + ", " + N(Theirs.rID) + ", " + N(Spare.rID) + ", 10301)";
                    if (WriteIn(*linker, {link}) == "") {
                        ++made;
                        WriteIn(*linker, {"DELETE FROM OBJECT_RELATION2 WHERE ID = " + N(id)});
                    }
                }
            });
            EXPECT_TRUE(zq::test::WaitFor([&] { return made > round; }, 20000));
            std::string deleted;
            try {
                s_Registration reg;
                ASSERT_EQ(deleter->rID2RElem(Spare.rID, reg, false), 1);
                zq::db::TransactionScope transaction(deleter->m_database);
                zq::host::recordops::RemoveFromDatabase(*deleter, reg);
                transaction.Commit();
            } catch (const CDBException& e) {
                deleted = e.GetMessage().toStdString();
            }
            stop = true;
            churn.join();
            const std::string now = admin.queryValue(state);
            if (deleted.empty()) {
                EXPECT_EQ(now, "1:0:0:0") << "nothing of the note is left";
            } else {
                EXPECT_EQ(now.substr(0, 6), "0:1:1:") << deleted << ": the refused deletion changed nothing";
                EXPECT_EQ(deleted.find("[ZqFirebird]"), std::string::npos) << deleted;
                EXPECT_EQ(deleted.find("GDS"), std::string::npos) << deleted;
            }
        }
    }
    Reset(admin);
}

} // namespace
