// The keys of a record held by the server: a new record's RID text is the
// one derived from its number and nobody takes another's (the texts the next
// numbers will get, or a deleted record's), a number or text the
// administrator used is used up too, the program's writer passes over a
// number whose text is taken (a whole run of them across the wrap of the
// texts at once), a registration goes only with nothing
// left naming it, whatever the isolation of the deleting transaction, and a
// task goes with its occurrence of a recurrent task only where the user may
// change that recurrent task.
#include "ServerRulesFixture.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"
#include "core/db/TransactionScope.h"
#include "moduletables/CDAOTabNote.h"

#include "catalogue/TableIds.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using zq::fb::FbSession;

namespace {

using namespace zq::rulestest;

// A new registration of the user's at `number` under the RID text `rid`, of
// the table `table` (as SQL text).
std::string NewRecordAt(const std::string& number, const std::string& rid, const std::string& table = "NOTE",
                        int oid = 103)
{
    return "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, UMASK, \"TYPE\") "
           "VALUES (" + number + ", '" + rid + "', '" + table + "', 1, 1, " + N(oid) + ", 98101, 98101, 1, 0)";
}

std::int64_t NextNumber(FbSession& s)
{
    return std::stoll(s.queryValue("SELECT AVAL FROM NEXTVAL('GLOBAL')"));
}

// What the keys and registrations of the whole database hold.
const std::string Keys = "SELECT (SELECT COUNT(*) FROM ZQ_RECORD_RID) || '|' || (SELECT COUNT(*) FROM ZQ_RECORD_NUMBER) "
                         "|| '|' || (SELECT COUNT(*) FROM REGISTRATION) || '|' || (SELECT COUNT(*) FROM OBJECT_RELATION2) "
                         "FROM RDB$DATABASE";

std::string StillNamed(std::int64_t rID, const std::string& table)
{
    return "The record " + Rid(rID) + " is still named by a row of " + table
           + ": its rows and the links to it are removed before the record.";
}

// A user's plain SQL on his own numbers, under the RID texts of the numbers
// the sequence gives next (one by one and in a block), and his note's text
// changed to one of them, is refused in every isolation and writes nothing;
// then the other user's new notes, the program's way, are all saved, each
// under the text of its own number. His own number's text is his.
TEST_F(ServerRules, NobodyTakesTheRidTextsOthersWillGet)
{
    auto admin = s_scratch->attach();
    Reset(admin);
    auto user = Login(m_user);
    std::vector<std::int64_t> his;
    for (int i = 0; i < 3; ++i)
        his.push_back(NextNumber(user));
    const std::int64_t next = his.back() + 1;
    std::string block = "EXECUTE BLOCK AS BEGIN ";
    for (std::size_t i = 0; i < his.size(); ++i)
        block += NewRecordAt(N(his[i]), Rid(next + static_cast<std::int64_t>(i))) + "; ";
    block += "END";
    const std::string notHis = "The RID text " + Rid(next) + " is not the one of the record number " + N(his[0])
                               + ": a new record's RID text is " + Rid(his[0]) + ".";
    const std::string before = admin.queryValue(Keys) + admin.queryValue(Snapshot());
    for (const CDatabase::Isolation isolation : Isolations) {
        SCOPED_TRACE(IsolationName(isolation));
        const auto attempt = UserAttempts(isolation);
        ASSERT_TRUE(attempt);
        EXPECT_EQ(attempt(block), notHis);
        EXPECT_EQ(attempt(NewRecordAt(N(his[0]), Rid(next))), notHis);
        EXPECT_EQ(attempt("UPDATE REGISTRATION SET REG_ID = '" + Rid(next) + "' WHERE ID = " + N(Mine.rID)),
                  "You may not change this record.");
        EXPECT_EQ(admin.queryValue(Keys) + admin.queryValue(Snapshot()), before) << "nothing of them is written";
    }

    OtherUsersNewNotes(QStringLiteral("texts "), 20, next);
    EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM NOTE n JOIN REGISTRATION r ON r.ID = n.REG_ID "
                               "WHERE n.SUBJECT STARTING 'texts ' AND r.CREATOR = 98102 "
                               "AND r.REG_ID = CAST(1000000000 + MOD(r.ID, 1000000000) AS VARCHAR(40))"),
              "20");
    // His own number under its own text is his.
    EXPECT_EQ(Attempt(user, NewRecordAt(N(his[0]), Rid(his[0]))), "");
    admin.execute("DELETE FROM NOTE WHERE SUBJECT STARTING 'texts '");
    admin.execute("DELETE FROM REGISTRATION WHERE ID = " + N(his[0]));
}

// A note made as the program once made records, its RID text derived from
// the number the sequence gave just before its own: deleted by its owner,
// its text is not given to his new document at that other number, in any
// isolation, though the number itself was never a record's.
TEST_F(ServerRules, ADeletedRecordsRidTextNamesNoOtherRecord)
{
    auto admin = s_scratch->attach();
    Reset(admin);
    // A number of the cases' new records, given to each of the user's connections.
    const std::int64_t textNumber = 98295;
    const std::int64_t number = NextNumber(admin);
    const std::int64_t row = NextNumber(admin);
    admin.execute(NewRecordAt(N(number), Rid(textNumber)));
    admin.execute("INSERT INTO NOTE (ID, REG_ID, SUBJECT) VALUES (" + N(row) + ", " + N(number) + ", 'older')");
    auto user = Login(m_user);
    ASSERT_EQ(Attempt(user, "EXECUTE BLOCK AS BEGIN DELETE FROM NOTE WHERE REG_ID = " + N(number)
                                + "; DELETE FROM REGISTRATION WHERE ID = " + N(number) + "; END"),
              "");
    const std::string asDocument = NewRecordAt(N(textNumber), Rid(textNumber), "JFILE3", 101);
    const std::string taken = "The RID text " + Rid(textNumber) + " was given to another record before and is not used "
                              "again.";
    const std::string before = admin.queryValue(Keys);
    for (const CDatabase::Isolation isolation : Isolations) {
        SCOPED_TRACE(IsolationName(isolation));
        const auto attempt = UserAttempts(isolation);
        ASSERT_TRUE(attempt);
        EXPECT_EQ(attempt(asDocument), taken);
        EXPECT_EQ(admin.queryValue(Keys), before) << "nothing of it is written";
    }
    EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM REGISTRATION WHERE REG_ID = '" + Rid(textNumber) + "'"), "0");
}

// A number the administrator gave a record and deleted it with is used up
// for a user as any other (his own writes are not checked, his numbers are
// taken all the same).
TEST_F(ServerRules, AnAdministratorsDeletedNumberIsRefusedToAUser)
{
    auto admin = s_scratch->attach();
    Reset(admin);
    auto chief = Login(m_admin);
    auto user = Login(m_user);
    // A number given to the user's connection, which the administrator took.
    const std::int64_t number = NextNumber(user);
    ASSERT_EQ(Attempt(chief, NewRecordAt(N(number), Rid(number))), "");
    ASSERT_EQ(Attempt(chief, "DELETE FROM REGISTRATION WHERE ID = " + N(number)), "");
    EXPECT_EQ(Attempt(user, NewRecordAt(N(number), Rid(number))),
              "The record number " + N(number) + " was used before and is not used again.");
    EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM REGISTRATION WHERE ID = " + N(number)), "0");
}

// The program's writer meets RID texts taken at the numbers it is given
// next (records whose texts repeat those numbers' last nine digits): it
// takes the next number whose text is free, inside a caller's transaction
// and in one of its own, and nobody reads the server's refusal.
TEST_F(ServerRules, ANewRecordWhoseTextIsTakenTakesTheNextNumber)
{
    auto admin = s_scratch->attach();
    Reset(admin);
    zq::MessageAnswerer quiet;
    auto other = m_logins->Connect(m_other, m_password);
    ASSERT_TRUE(other);
    auto* notes = other->m_tableList.Get<CDAOTabNote>(daoNOTE);
    for (const bool callersTransaction : {true, false}) {
        SCOPED_TRACE(callersTransaction ? "in the caller's transaction" : "in a transaction of its own");
        // Five numbers of the administrator's under the texts of the five
        // numbers after them.
        std::vector<std::int64_t> taken;
        for (int i = 0; i < 5; ++i)
            taken.push_back(NextNumber(admin));
        for (std::size_t i = 0; i < taken.size(); ++i)
            admin.execute(NewRecordAt(N(taken[i]), Rid(taken.back() + 1 + static_cast<std::int64_t>(i))));
        s_Note note;
        note.SUBJECT = QStringLiteral("taken");
        if (callersTransaction) {
            zq::db::TransactionScope transaction(other->m_database);
            ASSERT_EQ(notes->Add(other->m_database, &note, 0, 1), 0);
            ASSERT_TRUE(transaction.Commit());
        } else {
            ASSERT_EQ(notes->Add(other->m_database, &note, 0, 1), 0);
        }
        EXPECT_GT(note.REG_ID, taken.back() + 5);
        EXPECT_EQ(admin.queryValue("SELECT REG_ID FROM REGISTRATION WHERE ID = " + N(note.REG_ID)), Rid(note.REG_ID));
        EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM NOTE WHERE REG_ID = " + N(note.REG_ID)), "1");
        admin.execute("DELETE FROM NOTE WHERE REG_ID = " + N(note.REG_ID));
        admin.execute("DELETE FROM REGISTRATION WHERE ID = " + N(note.REG_ID));
        for (const std::int64_t n : taken)
            admin.execute("DELETE FROM REGISTRATION WHERE ID = " + N(n));
    }
    EXPECT_EQ(quiet.Count(), 0) << quiet.LastText().toStdString();
}

// A registration whose deleting transaction began before the other user
// linked her note to it, and which removes every row and link it sees, is
// refused in a snapshot and in table stability; in read committed it sees
// her link and takes it along. Nothing of a refused deletion is written.
TEST_F(ServerRules, ARegistrationGoesOnlyWithNothingNamingItWhenItsTransactionBeganBefore)
{
    const std::string herLink = "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98340, "
                                + N(Theirs.rID) + ", " + N(Spare.rID) + ", 10301)";
    const std::string deletion = "EXECUTE BLOCK AS BEGIN DELETE FROM NOTE WHERE REG_ID = " + N(Spare.rID)
                                 + "; DELETE FROM OBJECT_RELATION2 WHERE LINK_REG_ID = " + N(Spare.rID)
                                 + "; DELETE FROM REGISTRATION WHERE ID = " + N(Spare.rID) + "; END";
    auto admin = s_scratch->attach();
    auto other = Login(m_other);
    for (const CDatabase::Isolation isolation : Isolations) {
        SCOPED_TRACE(IsolationName(isolation));
        Reset(admin);
        auto deleter = Connect(isolation, m_user, 3);
        ASSERT_TRUE(deleter);
        std::string refused;
        std::string before;
        {
            zq::db::TransactionScope deleting(*deleter);
            EXPECT_EQ(deleter->SQL(QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE"), false), 1);
            ASSERT_EQ(Attempt(other, herLink), "");
            before = admin.queryValue(Snapshot());
            try {
                zq::MessageAnswerer quiet;
                deleter->ExecuteSQL(QString::fromStdString(deletion));
                deleting.Commit();
            } catch (const CDBException& e) {
                refused = e.GetMessage().toStdString();
            }
        }
        if (isolation == CDatabase::Isolation::ReadCommitted) {
            EXPECT_EQ(refused, "");
            EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM OBJECT_RELATION2 WHERE LINK_REG_ID = " + N(Spare.rID)), "0");
        } else {
            EXPECT_EQ(refused, StillNamed(Spare.rID, "OBJECT_RELATION2"));
            EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of the refused deletion is written";
        }
        EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM OBJECT_RELATION2 l WHERE NOT EXISTS (SELECT 1 FROM REGISTRATION "
                                   "r WHERE r.ID = l.LINK_REG_ID) AND l.ID BETWEEN 98300 AND 98399"),
                  "0")
            << "no link names nothing";
    }
    // Inside a snapshot that began after her link, his block sees it and
    // takes it along.
    Reset(admin);
    ASSERT_EQ(Attempt(other, herLink), "");
    auto deleter = Connect(CDatabase::Isolation::Snapshot);
    ASSERT_TRUE(deleter);
    EXPECT_EQ(Attempt(*deleter, deletion), "");
    EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM REGISTRATION WHERE ID = " + N(Spare.rID)), "0");
    Reset(admin);
}

// His account goes with its row and the administrator's link to it, as the
// program deletes it, in one transaction of any isolation; but table
// stability that removed a link holds the table of links for itself, so it
// cannot count the links others made since it began: it is refused there,
// and the account goes once the link went in a transaction before.
TEST_F(ServerRules, ARecordGoesWithItsRowsAndTheLinksToIt)
{
    const std::string unlink = "DELETE FROM OBJECT_RELATION2 WHERE LINK_REG_ID = " + N(HisAccount.rID);
    const std::string deletion = "EXECUTE BLOCK AS BEGIN DELETE FROM ACCOUNT WHERE REG_ID = " + N(HisAccount.rID) + "; "
                                 + unlink + "; DELETE FROM REGISTRATION WHERE ID = " + N(HisAccount.rID) + "; END";
    const std::string nothingNamesIt = "SELECT COUNT(*) FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM OBJECT_RELATION2 "
                                       "WHERE LINK_REG_ID = " + N(HisAccount.rID) + " OR REG_ID = " + N(HisAccount.rID)
                                       + ") AND NOT EXISTS (SELECT 1 FROM ACCOUNT WHERE REG_ID = " + N(HisAccount.rID)
                                       + ")";
    auto admin = s_scratch->attach();
    for (const CDatabase::Isolation isolation : Isolations) {
        SCOPED_TRACE(IsolationName(isolation));
        Reset(admin);
        const auto attempt = UserAttempts(isolation);
        ASSERT_TRUE(attempt);
        if (isolation != CDatabase::Isolation::TableStability) {
            EXPECT_EQ(attempt(deletion), "");
        } else {
            const std::string before = admin.queryValue(Snapshot());
            EXPECT_EQ(attempt(deletion), "The links others made to the record " + Rid(HisAccount.rID) + " cannot be read "
                                         "inside this transaction, which holds the table of links: remove the links in "
                                         "one transaction and the record in the next.");
            EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of the refused deletion is written";
            EXPECT_EQ(attempt(unlink), "");
            EXPECT_EQ(attempt("EXECUTE BLOCK AS BEGIN DELETE FROM ACCOUNT WHERE REG_ID = " + N(HisAccount.rID)
                              + "; DELETE FROM REGISTRATION WHERE ID = " + N(HisAccount.rID) + "; END"),
                      "");
        }
        EXPECT_EQ(admin.queryValue(nothingNamesIt), "1");
        EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM REGISTRATION WHERE ID = " + N(HisAccount.rID)), "0");
    }
    Reset(admin);
}

// The user's task that is the subtask of an occurrence of a recurrent task,
// deleted as plain SQL in every isolation: of a recurrent task he may change
// (the other user's, in their group) it takes the occurrence's row along,
// a change of the recurrent task made by him, and the occurrence another
// task of his is the subtask of keeps its row; of one he may not change it
// is refused, naming that recurrent task, and nothing is written.
TEST_F(ServerRules, ATaskGoesWithItsOccurrenceOnlyWhereTheRecurrentTaskMayChange)
{
    constexpr Registration Subtask{98296, "TASK", 35, 1, User, 0, 1, 0, 2};
    constexpr Registration NextSubtask{98294, "TASK", 35, 1, User, 0, 1, 0, 2};
    constexpr Registration GroupsRule{98293, "TASK", 35, 1, Other, Group, 1, 0, 3};
    struct Case {
        const char* what;
        const Registration& rule;
        std::string refusal;  // empty: deleted
    };
    const Case cases[] = {
        {"a recurrent task of his group", GroupsRule, ""},
        {"another owner's recurrent task", TheirTask,
         "This task is the subtask of an occurrence of the recurrent task " + Rid(TheirTask.rID)
             + ", which you may not change: it is not deleted."},
    };
    const std::string deletion = "DELETE FROM TASK WHERE ID = " + N(Subtask.rID + 1);
    const std::string occurrence = "SELECT COUNT(*) FROM TASK_RECURRENCE WHERE TASK_OVERRIDE = " + N(Subtask.rID + 1);
    auto admin = s_scratch->attach();
    for (const Case& c : cases)
        for (const CDatabase::Isolation isolation : Isolations) {
            SCOPED_TRACE(std::string(c.what) + ", " + IsolationName(isolation));
            Reset(admin);
            admin.execute("EXECUTE BLOCK AS BEGIN " + WriteRegistration(Subtask) + "; " + WriteRegistration(GroupsRule)
                          + "; " + WriteRegistration(NextSubtask)
                          + "; INSERT INTO TASK (ID, REG_ID, SUBJECT) VALUES (" + N(Subtask.rID + 1) + ", "
                          + N(Subtask.rID) + ", 'subtask'); INSERT INTO TASK (ID, REG_ID, SUBJECT) VALUES ("
                          + N(GroupsRule.rID + 1) + ", " + N(GroupsRule.rID) + ", 'rule');"
                          " INSERT INTO TASK (ID, REG_ID, SUBJECT) VALUES (" + N(NextSubtask.rID + 1) + ", "
                          + N(NextSubtask.rID) + ", 'next subtask');"
                          " INSERT INTO TASK_RECURRENCE (ID, REG_ID, \"DATE\", TASK, TASK_OVERRIDE) VALUES (98298, "
                          + N(c.rule.rID) + ", '2030-01-02', " + N(c.rule.rID + 1) + ", " + N(Subtask.rID + 1)
                          + "); INSERT INTO TASK_RECURRENCE (ID, REG_ID, \"DATE\", TASK, TASK_OVERRIDE) VALUES (98297, "
                          + N(c.rule.rID) + ", '2030-01-03', " + N(c.rule.rID + 1) + ", " + N(NextSubtask.rID + 1)
                          + "); END");
            const std::string before = admin.queryValue(Snapshot());
            const auto attempt = UserAttempts(isolation);
            ASSERT_TRUE(attempt);
            EXPECT_EQ(attempt(deletion), c.refusal);
            if (c.refusal.empty()) {
                EXPECT_EQ(admin.queryValue(occurrence), "0") << "the occurrence is a plain one again";
                EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM TASK_RECURRENCE WHERE ID = 98297 AND TASK_OVERRIDE = "
                                           + N(NextSubtask.rID + 1)),
                          "1")
                    << "the next occurrence keeps its task";
                EXPECT_EQ(admin.queryValue("SELECT TRIM(DATA_CHANGE_LOGIN) FROM REGISTRATION WHERE ID = "
                                           + N(c.rule.rID)),
                          m_user.toStdString());
            } else {
                EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of the refused deletion is written";
                EXPECT_EQ(admin.queryValue(occurrence), "1");
            }
        }
    Reset(admin);
}

// The RID texts repeat every 10^9 numbers. The administrator moves the
// sequence a cycle on and registers 100,000 notes at old numbers nobody
// used, each under the text derived from its number: the texts the next
// 100,000 numbers derive. The user may not do so: in a transaction he
// keeps open, his registration of the next 50 old numbers, whose texts are
// those of the numbers to come, is refused and nothing of it is written;
// he holds 50 new records of his own there, at numbers the database gave
// his connection. The other user's next 20
// notes through the program's writer are all saved, none waiting for his
// transaction, and nothing is shown, the first past the whole run (the
// database skipped it in the one call that gave the number), each at a
// number above 10^9 under the text the database and the program derive
// alike.
TEST_F(ServerRules, TextsTakenAcrossTheWrapAreSkippedInOneStepAndNobodyHoldsThem)
{
    constexpr std::int64_t Cycle = 1000000000;
    constexpr int Run = 100000;
    constexpr int Held = 50;
    auto admin = s_scratch->attach();
    Reset(admin);
    const std::int64_t first = NextNumber(admin) + 1;
    admin.queryValue("SELECT GEN_ID(\"GLOBAL\", " + N(Cycle) + ") FROM RDB$DATABASE");
    auto chief = Login(m_admin);
    const auto oldNumbers = [&](std::int64_t from, std::int64_t to) {
        return "EXECUTE BLOCK AS DECLARE N BIGINT = " + N(from) + "; BEGIN WHILE (N < " + N(to) + ") DO BEGIN "
               + NewRecordAt(":N", "' || CAST(1000000000 + MOD(:N, 1000000000) AS VARCHAR(40)) || '")
               + "; N = N + 1; END END";
    };
    ASSERT_EQ(Attempt(chief, oldNumbers(first, first + Run)), "");
    ASSERT_EQ(admin.queryValue("SELECT COUNT(*) FROM ZQ_RECORD_RID WHERE REG_ID BETWEEN '" + Rid(first) + "' AND '"
                               + Rid(first + Run - 1) + "'"),
              N(Run));

    // In a transaction he keeps open, the user registers old numbers under
    // the texts of the numbers to come, which is refused, and new records
    // of his own.
    auto his = Connect(CDatabase::Isolation::ReadCommitted, m_user);
    ASSERT_TRUE(his);
    const std::string keys = admin.queryValue(Keys);
    ASSERT_TRUE(his->BeginTrans());
    std::string refused = "(stored)";
    try {
        his->ExecuteSQL(QString::fromStdString(oldNumbers(first + Run, first + Run + Held)));
    } catch (const CDBException& e) {
        refused = e.GetMessage().toStdString();
    }
    EXPECT_EQ(refused, "The record number " + N(first + Run) + " was not given to this connection by the database: a new "
                       "record takes its number from NEXTRECORD.");
    EXPECT_EQ(admin.queryValue(Keys), keys) << "nothing of it is written";
    for (int i = 0; i < Held; ++i) {
        const std::int64_t number = his->SQL(QStringLiteral("SELECT AVAL FROM NEXTRECORD"), true);
        ASSERT_TRUE(his->ExecuteSQL(QString::fromStdString(NewRecordAt(N(number), Rid(number)))));
    }

    zq::MessageAnswerer quiet;  // a refused note would be reported
    auto other = m_logins->Connect(m_other, m_password);
    ASSERT_TRUE(other);
    // A wait for his transaction would last the program's lock time-out.
    const qint64 lockTimeoutMs =
        1000 * other->m_database.SQL(QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'LOCK_TIMEOUT') FROM RDB$DATABASE"),
                                     true);
    ASSERT_GT(lockTimeoutMs, 0);
    auto* notes = other->m_tableList.Get<CDAOTabNote>(daoNOTE);
    std::vector<std::int64_t> made;
    for (int i = 0; i < 20; ++i) {
        s_Note note;
        note.SUBJECT = QStringLiteral("wrapped %1").arg(i);
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(notes->Add(other->m_database, &note, 0, 1), 0) << i;
        const qint64 took = timer.elapsed();
        std::cout << "new record " << i << " at " << note.REG_ID << ": " << took << " ms\n";
        EXPECT_LT(took, lockTimeoutMs / 2) << "it waited for his open transaction";
        made.push_back(note.REG_ID);
    }
    EXPECT_TRUE(his->CommitTrans());
    EXPECT_EQ(quiet.Count(), 0) << quiet.LastText().toStdString();
    EXPECT_GE(made.front(), first + Cycle + Run) << "past the run";
    for (const std::int64_t rID : made) {
        SCOPED_TRACE(rID);
        EXPECT_GT(rID, Cycle);
        EXPECT_EQ(admin.queryValue("SELECT REG_ID FROM REGISTRATION WHERE ID = " + N(rID)),
                  std::to_string(Cycle + rID % Cycle));
    }
    EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM REGISTRATION WHERE CREATOR = 98101 AND ID > " + N(Cycle)), N(Held));
}

} // namespace
