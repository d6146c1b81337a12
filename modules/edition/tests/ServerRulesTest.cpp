// The write-rights rule held by the server (the table of plain SQL a user
// tries is PlainSqlCases, run by ServerRulesPlainSql*Test): a user's login
// makes no logins, roles or grants; a deleted user's login writes nothing;
// one table of registrations gives the same answer through the program's
// rule (facade/RecordRights) and through the server. A login without
// grants reaches no object of the database and learns no text through the
// search routines.
#include "ServerRulesFixture.h"

#include "core/AppMessageBox.h"
#include "core/db/CDBException.h"
#include "core/db/RecordRuleRefusal.h"
#include "core/db/CExtDatabase.h"
#include "core/db/TransactionScope.h"
#include "facade/RecordRights.h"
#include "facade/RecordVersion.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using zq::fb::FbError;
using zq::fb::FbSession;
using zq::fb::Target;

namespace {

using namespace zq::rulestest;

// Logins, roles and grants are the administrator's: a user's login makes
// no login (a role's name included), lends itself no role or right, and
// changes no other login; nothing of it is written.
TEST_F(ServerRules, AUsersLoginMakesNoLoginsRolesOrGrants)
{
    const std::string user = m_user.toStdString();
    const std::string chief = m_admin.toStdString();
    const std::string password = "'" + m_password.toStdString() + "x'";
    const std::string statements[] = {
        "CREATE USER RDB$ADMIN PASSWORD " + password,
        "CREATE USER ZQ_NEW_" + user + " PASSWORD " + password,
        "ALTER USER " + chief + " PASSWORD " + password,
        "ALTER USER " + user + " GRANT ADMIN ROLE",
        "DROP USER " + m_stranger.toStdString(),
        "CREATE ROLE ZQ_ROLE_" + user,
        "GRANT RDB$ADMIN TO " + user,
        "GRANT RDB$ADMIN TO " + m_stranger.toStdString(),
        "GRANT INSERT, UPDATE, DELETE ON AUSER TO " + user,
        "GRANT UPDATE ON AOPTION TO RDB$ADMIN",
        "GRANT SELECT ON ZQ_STAMPING TO PUBLIC",
        "GRANT EXECUTE ON PROCEDURE ZQ_DATA_CHANGED TO " + user,
        "REVOKE ALL ON ALL FROM " + chief,
        "REVOKE SELECT ON REGISTRATION FROM " + m_stranger.toStdString(),
        "ALTER ROLE RDB$ADMIN SET AUTO ADMIN MAPPING",
    };
    auto admin = s_scratch->attach();
    // The logins are the server's, shared with the tests running beside
    // this one: the facts name only those the statements name.
    const std::string named = "'" + user + "', '" + chief + "', '" + m_stranger.toStdString() + "', 'ZQ_NEW_" + user
                              + "', 'RDB$ADMIN'";
    const std::string logins = "SELECT 'login ' || TRIM(SEC$USER_NAME) || ':' || IIF(COALESCE(SEC$ACTIVE, TRUE), 1, 0) "
                               "|| ':' || IIF(COALESCE(SEC$ADMIN, FALSE), 1, 0) FROM SEC$USERS "
                               "WHERE UPPER(SEC$USER_NAME) IN (" + named + ") ORDER BY 1";
    // Every grant, role and mapping, and the named logins, one fact a line.
    const auto facts = [&admin, &logins] {
        std::vector<std::string> all = admin.queryColumn(
            "SELECT TRIM(RDB$USER) || ':' || RDB$USER_TYPE || ':' || TRIM(RDB$PRIVILEGE) || ':' || "
            "COALESCE(RDB$GRANT_OPTION, 0) || ':' || TRIM(RDB$RELATION_NAME) || ':' || COALESCE(TRIM(RDB$FIELD_NAME), '') "
            "|| ':' || TRIM(COALESCE(RDB$GRANTOR, '')) FROM RDB$USER_PRIVILEGES ORDER BY 1");
        for (const char* sql : {"SELECT 'role ' || TRIM(RDB$ROLE_NAME) || ':' || COALESCE(RDB$SYSTEM_FLAG, 0) FROM RDB$ROLES "
                                "ORDER BY 1",
                                logins.c_str(),
                                "SELECT 'mapping ' || TRIM(SEC$MAP_NAME) FROM SEC$GLOBAL_AUTH_MAPPING ORDER BY 1",
                                "SELECT 'mapping ' || TRIM(RDB$MAP_NAME) FROM RDB$AUTH_MAPPING ORDER BY 1"})
            for (std::string& fact : admin.queryColumn(sql))
                all.push_back(std::move(fact));
        return all;
    };
    auto login = Login(m_user);
    for (const std::string& sql : statements) {
        SCOPED_TRACE(sql);
        const std::vector<std::string> before = facts();
        ASSERT_GT(before.size(), 100u);
        EXPECT_NE(Attempt(login, sql), "") << "allowed";
        EXPECT_EQ(facts(), before) << "nothing of a refused statement is written";
    }
}

// A deleted user keeps his row, which names his records; a login of his
// name, made again outside the program, is no user of the database and
// writes nothing. The program marks a deleted record by either of the two
// lowest bits of TYPE, and so does the server.
TEST_F(ServerRules, ADeletedUsersLoginWritesNothing)
{
    auto admin = s_scratch->attach();
    Reset(admin);
    auto login = Login(m_user);
    const std::string save = "UPDATE NOTE SET SUBJECT = 'changed' WHERE ID = " + N(Mine.rID + 1);
    EXPECT_EQ(Attempt(login, save), "") << "his own note, while he is a user";
    for (const int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        Reset(admin);
        admin.execute("UPDATE REGISTRATION SET \"TYPE\" = " + N(type) + " WHERE ID = " + N(HisUser.rID));
        const std::string before = admin.queryValue(Snapshot());
        for (const std::string& sql : {save, NewRegistration("NOTE", 103, 1, N(User), N(User), "0")}) {
            SCOPED_TRACE(sql);
            EXPECT_EQ(Attempt(login, sql), "The login " + m_user.toStdString() + " is no user of this database.");
        }
        EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of a refused statement is written";
    }
    Reset(admin);
}

// A user who deletes his record and makes it again under its number as
// another kind would turn the links to it into links the server refuses to
// make (his document in another user's folder becoming a note in it): a
// number once given to a record is not used again, and a record keeps its
// number. Whatever the order of his statements, committed one by one or
// in one block, no link of the database ends at a kind its index does not
// allow, and the refused statement writes nothing.
TEST_F(ServerRules, ARecordDeletedAndMadeAgainKeepsItsKind)
{
    const std::string link = "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98330, "
                             + N(TheirFolder.rID) + ", " + N(HisDocument.rID) + ", 10105)";
    const std::string unlink = "DELETE FROM OBJECT_RELATION2 WHERE ID = 98330";
    const std::string removeRow = "DELETE FROM JFILE3 WHERE REG_ID = " + N(HisDocument.rID);
    const std::string removeRecord = "DELETE FROM REGISTRATION WHERE ID = " + N(HisDocument.rID);
    const std::string asNote = "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, UMASK, "
                               "\"TYPE\") VALUES (" + N(HisDocument.rID) + ", '" + N(1000000000 + HisDocument.rID)
                               + "', 'NOTE', 1, 1, 103, 98101, 98101, 1, 0)";
    const std::string used = "The record number " + N(HisDocument.rID) + " was used before and is not used again.";
    const std::string otherOwner = "You may not change this record.";
    // A registration goes with nothing left naming it.
    const auto stillNamed = [](const std::string& table) {
        return "The record " + Rid(HisDocument.rID) + " is still named by a row of " + table
               + ": its rows and the links to it are removed before the record.";
    };
    struct Case {
        const char* what;
        std::vector<std::string> allowed;  // each committed on its own
        std::string refused;
        std::string refusal;
    };
    const Case cases[] = {
        {"all in one block", {},
         "EXECUTE BLOCK AS BEGIN " + link + "; " + removeRow + "; " + removeRecord + "; " + asNote + "; END",
         stillNamed("OBJECT_RELATION2")},
        {"each statement committed", {link, removeRow}, removeRecord, stillNamed("OBJECT_RELATION2")},
        {"its row left", {link, unlink}, removeRecord, stillNamed("JFILE3")},
        {"the link removed first", {link, unlink, removeRow, removeRecord}, asNote, used},
        {"the link removed first, all in one block", {},
         "EXECUTE BLOCK AS BEGIN " + link + "; " + unlink + "; " + removeRow + "; " + removeRecord + "; " + asNote
             + "; END",
         used},
        {"renumbered instead of deleted", {link}, "UPDATE REGISTRATION SET ID = 98293 WHERE ID = " + N(HisDocument.rID),
         otherOwner},
    };
    // Links of the cases' records whose kinds the index does not allow.
    const std::string wrongLinks =
        "SELECT COUNT(*) FROM OBJECT_RELATION2 l JOIN REGISTRATION a ON a.ID = l.REG_ID "
        "JOIN REGISTRATION b ON b.ID = l.LINK_REG_ID WHERE l.ID BETWEEN 98300 AND 98399 AND NOT EXISTS "
        "(SELECT 1 FROM OBJECT_RELATION_ALLOW w WHERE w.REL_INDEX = l.REL_INDEX AND w.OID = a.OID AND w.OTYPE = a.OTYPE "
        "AND w.LINK_OID = b.OID AND w.LINK_OTYPE = b.OTYPE)";
    auto admin = s_scratch->attach();
    auto user = Login(m_user);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(admin);
        for (const std::string& sql : c.allowed) {
            SCOPED_TRACE(sql);
            ASSERT_EQ(Attempt(user, sql), "");
        }
        const std::string before = admin.queryValue(Snapshot());
        EXPECT_EQ(Attempt(user, c.refused), c.refusal);
        EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of a refused statement is written";
        EXPECT_EQ(admin.queryValue(wrongLinks), "0");
        EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM REGISTRATION WHERE ID = " + N(HisDocument.rID)
                                   + " AND OID <> 101"),
                  "0");
    }
    // The administrator's deletion leaves what he leaves, but no link naming
    // nothing; the number is used all the same.
    Reset(admin);
    auto chief = Login(m_admin);
    ASSERT_EQ(Attempt(user, link), "");
    EXPECT_EQ(Attempt(chief, removeRecord), stillNamed("OBJECT_RELATION2"));
    ASSERT_EQ(Attempt(chief, "EXECUTE BLOCK AS BEGIN " + unlink + "; " + removeRecord + "; END"), "");
    EXPECT_EQ(Attempt(user, asNote), used);
    EXPECT_EQ(admin.queryValue(wrongLinks), "0");
    // A number the administrator freed is his to use again.
    Reset(admin);
    EXPECT_EQ(Attempt(user, "EXECUTE BLOCK AS BEGIN " + removeRow + "; " + removeRecord + "; END"), "");
    EXPECT_EQ(Attempt(chief, asNote), "");
    Reset(admin);
}

// A writer inside a snapshot, or in table stability, that began before the
// administrator's change is judged by the users, group memberships, grants
// and records committed when he writes, as a writer in read committed is:
// what the snapshot still shows does not let him write, and a link's far end
// is taken as it is now. A link he removes or moves after the record that
// gave him his right went to another user, or was marked deleted, is
// refused so too (one marked deleted took its links along, which read
// committed sees). Table stability keeps REGISTRATION to itself from the
// statement that writes it on, so nothing else can read it then: a
// registration it reads that changed since the transaction began is
// refused as changed when the write itself is one of REGISTRATION or stamps
// it, where read committed names what changed.
TEST_F(ServerRules, AWriterInAnOldSnapshotIsJudgedByWhoHeIsNow)
{
    const std::string noUser = "The login " + m_user.toStdString() + " is no user of this database.";
    const std::string otherOwner = "You may not change this record.";
    const std::string leftGroup = "DELETE FROM AUSER_GROUP WHERE ID = 98160";
    const std::string deleted = "UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = " + N(HisUser.rID);
    const std::string noteGivenAway = "UPDATE REGISTRATION SET OWNERU = 98102 WHERE ID = " + N(Mine.rID);
    const std::string noteMarkedDeleted = "UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = " + N(Mine.rID);
    // The program's removal of his login, all but the end of his connections
    // (which the program cannot always end): the login and its grants go.
    const std::string removedLogin = "removed login";
    struct Case {
        const char* what;
        std::string change;  // the administrator's, committed while the user's transaction runs
        std::string write;   // the user's
        std::string refusal; // the whole refusal, or the server's own words in it
        // The registration the change writes, which table stability may
        // refuse as changed since it began (0: none).
        std::int64_t changed = 0;
        // What read committed is told, where it sees what the change removed.
        std::optional<std::string> readCommitted = std::nullopt;
    };
    const Case cases[] = {
        {"taken out of the group", leftGroup, "UPDATE NOTE SET SUBJECT = 'x' WHERE ID = " + N(Grouped.rID + 1),
         otherOwner},
        {"taken out of the group, the group's lock", leftGroup,
         "UPDATE REGISTRATION SET UMASK = 0 WHERE ID = " + N(Grouped.rID), otherOwner},
        {"taken out of the group, a new record of the group", leftGroup,
         NewRegistration("NOTE", 103, 1, "98101", "NULL", "98150"),
         "A new record cannot be given to a group the user is not in."},
        {"the group deleted, a new record of it", "DELETE FROM AGROUP WHERE ID = 98150",
         NewRegistration("NOTE", 103, 1, "98101", "NULL", "98150"),
         "A new record cannot be given to a group the user is not in."},
        {"his user deleted", deleted, "UPDATE NOTE SET SUBJECT = 'x' WHERE ID = " + N(Mine.rID + 1), noUser,
         HisUser.rID},
        {"his user deleted, a new record", deleted, NewRegistration("NOTE", 103, 1, "98101", "98101", "0"), noUser,
         HisUser.rID},
        {"the other user deleted, his note given to him",
         "UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = " + N(OtherUser.rID),
         "UPDATE REGISTRATION SET OWNERU = 98102 WHERE ID = " + N(Mine.rID),
         "The user 98102 does not exist or is deleted: a record cannot be given to him.", OtherUser.rID},
        // A link draws its right, and its ends, from registrations: one
        // changed since the snapshot began is taken as it is now.
        {"his note given to another user, a link to it from another's note", noteGivenAway,
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98331, " + N(Theirs.rID) + ", "
             + N(Mine.rID) + ", 10301)",
         otherOwner},
        {"another's account marked deleted, a link to it from his note",
         "UPDATE REGISTRATION SET \"TYPE\" = 1 WHERE ID = " + N(TheirAccount.rID),
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98332, " + N(Mine.rID) + ", "
             + N(TheirAccount.rID) + ", 10301)",
         "The linked record " + Rid(TheirAccount.rID) + " does not exist."},
        {"his note given to another user, the link to it from another's note removed", noteGivenAway,
         "DELETE FROM OBJECT_RELATION2 WHERE ID = 98302", otherOwner},
        // Marked deleted, the note went with the links naming it: read
        // committed finds none left to remove, an older snapshot is refused.
        {"his note marked deleted, the link to it from another's note removed", noteMarkedDeleted,
         "DELETE FROM OBJECT_RELATION2 WHERE ID = 98302", otherOwner, 0, ""},
        {"his note given to another user, the link to it moved to his account", noteGivenAway,
         "UPDATE OBJECT_RELATION2 SET LINK_REG_ID = " + N(HisAccount.rID) + " WHERE ID = 98302", otherOwner},
        {"his note given to another user, the link to it turned to start from his other note", noteGivenAway,
         "UPDATE OBJECT_RELATION2 SET REG_ID = " + N(Spare.rID) + ", LINK_REG_ID = " + N(Theirs.rID) + " WHERE ID = 98302",
         otherOwner},
        {"his login removed", removedLogin, "UPDATE NOTE SET SUBJECT = 'x' WHERE ID = " + N(Mine.rID + 1),
         "no permission for "},
        {"his login removed, a new record", removedLogin, NewRegistration("NOTE", 103, 1, "98101", "98101", "0"),
         "no permission for "},
    };
    auto admin = s_scratch->attach();
    for (const auto isolation : Isolations) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + IsolationName(isolation));
            Reset(admin);
            auto user = Connect(isolation);
            ASSERT_TRUE(user);
            QString refused;
            {
                zq::db::TransactionScope transaction(*user);
                // The user reads: his transaction, and a snapshot's view,
                // begin (on a table nobody writes: table stability keeps
                // what it read from other writers).
                EXPECT_EQ(user->SQL(QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE"), false), 1);
                if (c.change == removedLogin) {
                    admin.executeLoginStatement("DROP USER " + m_user.toStdString(), "removing the user's login");
                    m_logins->Manager().DropPermissions(m_user);
                } else {
                    admin.execute(c.change);
                }
                const std::string before = admin.queryValue(Snapshot());
                try {
                    zq::MessageAnswerer quiet;  // the layer reports what it logs
                    user->ExecuteSQL(QString::fromStdString(c.write));
                    transaction.Commit();
                } catch (const CDBException& e) {
                    refused = e.GetMessage();
                }
                EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of a refused statement is written";
            }
            if (c.change == removedLogin) {
                EXPECT_TRUE(refused.contains(QString::fromStdString(c.refusal))) << refused.toStdString();
            } else if (isolation == CDatabase::Isolation::TableStability && c.changed != 0
                       && refused.toStdString() != c.refusal) {
                EXPECT_EQ(refused.toStdString(), "The record " + Rid(c.changed) + " was changed after this transaction began.");
            } else if (isolation == CDatabase::Isolation::ReadCommitted && c.readCommitted) {
                EXPECT_EQ(refused.toStdString(), *c.readCommitted);
            } else {
                EXPECT_EQ(refused.toStdString(), c.refusal);
            }
            user->Close();
            // Who the user was, again.
            if (c.change == removedLogin) {
                admin.executeLoginStatement("CREATE USER " + m_user.toStdString() + " PASSWORD '" + m_password.toStdString()
                                                + "'",
                                            "making the user's login again");
                m_logins->Manager().GrantPermissions(m_user);
            }
            People(admin);
        }
    }
    Reset(admin);
}

// What a client's cache refresh needs stays open to the user; the journal
// itself is written only by the database.
TEST_F(ServerRules, TheUserFoldsTheJournalButWritesNoneOfIt)
{
    auto user = Login(m_user);
    EXPECT_NO_THROW(user.queryValue("SELECT FOLDED FROM JOURNAL_FOLD(NULL)"));
    EXPECT_NO_THROW(user.queryValue("SELECT COUNT(*) FROM JTABLE"));
    EXPECT_NO_THROW(user.execute("INSERT INTO CONNTMP (ID) VALUES (1)"));
    EXPECT_NO_THROW(user.queryValue("SELECT COUNT(*) FROM ZQ_OWN_WRITE"));
    for (const char* sql : {"UPDATE JCOUNT SET CNT = 0", "DELETE FROM JDELETE", "UPDATE JSTATE SET PRUNED_BELOW = 0"}) {
        SCOPED_TRACE(sql);
        const std::string answer = Attempt(user, sql);
        EXPECT_NE(answer.find("no permission"), std::string::npos) << answer;
    }
}

// The stamp's mark and routine, the numbers given to records and the
// versions' sequence belong to the database: no login the program makes
// reads or writes them or calls the routine, the administrator's neither;
// nor does one write what its connection wrote of records.
TEST_F(ServerRules, NoLoginReachesTheStampsOwnState)
{
    for (const QString& login : {m_user, m_admin}) {
        auto s = Login(login);
        for (const char* sql : {"INSERT INTO ZQ_STAMPING (RID, CHECKED) VALUES (98211, 0)",
                                "SELECT COUNT(*) FROM ZQ_STAMPING", "EXECUTE PROCEDURE ZQ_DATA_CHANGED(98211, 0)",
                                "DELETE FROM ZQ_RECORD_NUMBER", "SELECT COUNT(*) FROM ZQ_RECORD_NUMBER",
                                "INSERT INTO ZQ_RECORD_NUMBER (ID) VALUES (1)", "SELECT COUNT(*) FROM ZQ_RECORD_RID",
                                "INSERT INTO ZQ_RECORD_RID (REG_ID, ID) VALUES ('1000099999', 99999)",
                                "DELETE FROM ZQ_RECORD_RID", "SELECT COUNT(*) FROM ZQ_UNLINKED",
                                "INSERT INTO ZQ_UNLINKED (LINK_RID) VALUES (98201)",
                                "EXECUTE PROCEDURE ZQ_TAKE_RID('1000099999', 99999, 1)",
                                "SELECT GEN_ID(ZQ_VERSION, 1) FROM RDB$DATABASE",
                                "SELECT NEXT VALUE FOR ZQ_VERSION FROM RDB$DATABASE",
                                "INSERT INTO ZQ_OWN_WRITE (RID, FROM_VERSION, TO_VERSION) VALUES (98211, 0, 1)",
                                "UPDATE ZQ_OWN_WRITE SET TO_VERSION = 0", "DELETE FROM ZQ_OWN_WRITE"}) {
            SCOPED_TRACE(login.toStdString() + ": " + sql);
            const std::string answer = Attempt(s, sql);
            EXPECT_NE(answer.find("no permission"), std::string::npos) << answer;
        }
    }
}

// A save's own writes are its connection's stored writes from the version
// it names on: its writes in several transactions pass one after the
// other, and the guard knows the version they left. A version the same
// connection wrote on top of the administrator's change (a page of another
// window linking the note) is none of the save's: the save is refused, and
// nothing of it is stored.
TEST_F(ServerRules, ASavesOwnWritesAreThoseItStoresWhileItNamesItsVersion)
{
    const std::string dataSave = "UPDATE NOTE SET SUBJECT = 'saved' WHERE ID = 98202";
    auto admin = s_scratch->attach();
    auto chief = Login(m_admin);
    CExtDatabase user(CExtDatabase::Firebird);
    ASSERT_TRUE(user.OpenEx(zq::editiontest::ConnectString(*s_scratch, m_user, m_password)));
    zq::MessageAnswerer quiet;  // the layer reports what it logs
    const auto write = [&](const std::string& sql) {
        try {
            user.ExecuteSQL(QString::fromStdString(sql));
            return std::string();
        } catch (const CDBException& e) {
            return e.GetMessage().toStdString();
        }
    };
    {
        Reset(admin);
        const zq::facade::RecordVersion read = zq::facade::ReadRecordVersion(user, Mine.rID);
        const zq::facade::RecordVersionGuard guard(user, Mine.rID, read.token);
        EXPECT_EQ(write(dataSave), "");
        EXPECT_EQ(write("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = 98201"), "");
        EXPECT_EQ(write("UPDATE NOTE SET SUBJECT = 'saved again' WHERE ID = 98202"), "");
        EXPECT_EQ(guard.Expected(), zq::facade::ReadRecordVersion(user, Mine.rID).token);
    }
    Reset(admin);
    const zq::facade::RecordVersion read = zq::facade::ReadRecordVersion(user, Mine.rID);
    ASSERT_EQ(Attempt(chief, "UPDATE REGISTRATION SET UMASK = 3 WHERE ID = 98201"), "");
    // The link at a number from the sequence, as the program's page makes it.
    EXPECT_EQ(write("INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) SELECT AVAL, 98201, 98281, 10301 "
                    "FROM NEXTVAL('GLOBAL')"),
              "");
    const std::string before = admin.queryValue(Snapshot());
    const zq::facade::RecordVersionGuard guard(user, Mine.rID, read.token);
    EXPECT_EQ(guard.Expected(), read.token);
    const std::string refused = write(dataSave);
    EXPECT_EQ(refused.rfind("The record was changed by ", 0), 0u) << refused;
    EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of the refused save is written";
    EXPECT_EQ(admin.queryValue("SELECT UMASK FROM REGISTRATION WHERE ID = 98201"), "3");
}

// A save that names the version it started from (the record forms' guard,
// RecordVersionGuard), by the user's login: a change of the record by
// another connection that lands between the save's look and its writes
// refuses the writes with who made it, and nothing of them is written;
// without one the save is written.
TEST_F(ServerRules, ASaveNamingItsVersionIsRefusedAChangeThatCameBetween)
{
    const std::string dataSave = "UPDATE NOTE SET SUBJECT = 'saved' WHERE ID = 98202";
    const std::string wholeRegistration = WriteRegistration(Mine);  // as read before the change
    struct Case {
        const char* what;
        std::string between;  // empty: nothing comes between
        std::string save;
    };
    const Case cases[] = {
        {"nothing came between", "", dataSave},
        {"the subject", "UPDATE NOTE SET SUBJECT = 'between' WHERE ID = 98202", dataSave},
        {"a text of the note", "INSERT INTO STRING (ID, REG_ID, NAME) VALUES (98205, 98201, 'between')", dataSave},
        {"a link from the note",
         "INSERT INTO OBJECT_RELATION2 (ID, REG_ID, LINK_REG_ID, REL_INDEX) VALUES (98319, 98201, 98281, 10301)", dataSave},
        {"the language", "UPDATE REGISTRATION SET DEFAULT_LANGUAGE = 1022 WHERE ID = 98201", dataSave},
        {"the owner group", "UPDATE REGISTRATION SET OWNERG = 98150 WHERE ID = 98201", wholeRegistration},
        {"the lock", "UPDATE REGISTRATION SET UMASK = 0 WHERE ID = 98201", wholeRegistration},
        {"the permissions", "UPDATE REGISTRATION SET UMASK = 3 WHERE ID = 98201", wholeRegistration},
        {"the owner", "UPDATE REGISTRATION SET OWNERU = 98102, OWNERG = 98150 WHERE ID = 98201", dataSave},
    };
    auto admin = s_scratch->attach();
    auto chief = Login(m_admin);
    CExtDatabase user(CExtDatabase::Firebird);
    ASSERT_TRUE(user.OpenEx(zq::editiontest::ConnectString(*s_scratch, m_user, m_password)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(admin);
        // The user's save looks at the record's version and names it ...
        const zq::facade::RecordVersion read = zq::facade::ReadRecordVersion(user, Mine.rID);
        ASSERT_TRUE(read.found);
        const zq::facade::RecordVersionGuard guard(user, Mine.rID, read.token);
        // ... the administrator's change comes between ...
        if (!c.between.empty()) {
            EXPECT_EQ(Attempt(chief, c.between), "");
        }
        const std::string before = admin.queryValue(Snapshot());
        // ... and the save writes.
        QString refused;
        try {
            zq::MessageAnswerer quiet;  // the layer reports what it logs
            user.ExecuteSQL(QString::fromStdString(c.save));
        } catch (const CDBException& e) {
            refused = e.GetMessage();
        }
        if (c.between.empty()) {
            EXPECT_EQ(refused.toStdString(), "");
            EXPECT_NE(admin.queryValue(Snapshot()), before);
        } else {
            EXPECT_TRUE(refused.startsWith(QStringLiteral("The record was changed by %1 at ").arg(m_admin)))
                << refused.toStdString();
            EXPECT_EQ(admin.queryValue(Snapshot()), before) << "nothing of the refused save is written";
        }
    }
}

// One table of registrations, each asked for its data and for its lock and
// owner: the program's rule and the server give the same answer, and the
// program shows the server's refusal in the words of its own.
TEST_F(ServerRules, TheServerAnswersAsTheProgramsRule)
{
    constexpr std::int64_t rID = 98401;
    auto admin = s_scratch->attach();
    admin.execute("UPDATE OR INSERT INTO NOTE (ID, REG_ID, SUBJECT) VALUES (98402, " + N(rID) + ", 'probe') MATCHING (ID)");
    CExtDatabase user(CExtDatabase::Firebird);
    ASSERT_TRUE(user.OpenEx(zq::editiontest::ConnectString(*s_scratch, m_user, m_password)));

    const zq::facade::RightsSubject who = TheUser();

    int cases = 0, refused = 0;
    for (const int owner : {1, 2})
        for (const std::int64_t owneru : {User, Other})
            for (const std::int64_t ownerg : {std::int64_t(0), Group, OtherGroup})
                for (const int umask : {0, 1})
                    for (const int type : {0, 1, 2})
                        for (const int oid : {103, 67})
                            for (const auto change : {zq::facade::RecordChange::Data, zq::facade::RecordChange::Access}) {
                                const Registration r{rID, "NOTE", oid, owner, owneru, ownerg, umask, type};
                                admin.execute(WriteRegistration(r));
                                s_Registration reg;
                                reg.ID = rID;
                                reg.OWNER = owner;
                                reg.OWNERU = owneru;
                                reg.OWNERG = ownerg;
                                reg.UMASK = umask;
                                reg.TYPE = type;
                                reg.OID = oid;
                                const auto right = zq::facade::CheckRecordChange(change, reg, oid == 103, who);
                                const QString expected = right == zq::facade::RecordRight::Allowed
                                                             ? QString()
                                                             : zq::facade::RefusalText(right);
                                QString answer;
                                try {
                                    zq::MessageAnswerer quiet;  // the layer reports what it logs
                                    user.ExecuteSQL(change == zq::facade::RecordChange::Data
                                                        ? QStringLiteral("UPDATE NOTE SET SUBJECT = 'w' WHERE ID = 98402")
                                                        : QStringLiteral("UPDATE REGISTRATION SET UMASK = %1 WHERE ID = %2")
                                                              .arg(1 - umask)
                                                              .arg(rID));
                                } catch (const CDBException& e) {
                                    answer = e.GetMessage();
                                }
                                SCOPED_TRACE(testing::Message() << "OWNER " << owner << " OWNERU " << owneru << " OWNERG "
                                                                << ownerg << " UMASK " << umask << " TYPE " << type
                                                                << " OID " << oid << " access "
                                                                << (change == zq::facade::RecordChange::Access));
                                EXPECT_EQ(answer.toStdString(), expected.toStdString());
                                ++cases;
                                refused += expected.isEmpty() ? 0 : 1;
                            }
    EXPECT_EQ(cases, 288);
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, cases);
}

// Every object of the database, listed from the system tables, answers a
// login without grants "no permission"; the text searches tell it nothing,
// neither does a login that may call them but not read the strings.
TEST_F(ServerRules, ALoginWithoutGrantsReachesNothing)
{
    const QString bare = m_logins->MakeBareLogin(QStringLiteral("ZQN"), m_password);
    auto admin = s_scratch->attach();
    std::vector<std::string> probes;
    for (const std::string& t : admin.queryColumn(
             "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
        probes.push_back("SELECT COUNT(*) FROM \"" + t + "\"");
    for (const std::string& p : admin.queryColumn(
             "SELECT TRIM(p.RDB$PROCEDURE_NAME) || '|' || COALESCE(p.RDB$PROCEDURE_TYPE, 2) || '|' || "
             "(SELECT COUNT(*) FROM RDB$PROCEDURE_PARAMETERS a WHERE a.RDB$PROCEDURE_NAME = p.RDB$PROCEDURE_NAME "
             "AND a.RDB$PARAMETER_TYPE = 0 AND a.RDB$PACKAGE_NAME IS NULL) FROM RDB$PROCEDURES p "
             "WHERE COALESCE(p.RDB$SYSTEM_FLAG, 0) = 0 AND p.RDB$PACKAGE_NAME IS NULL")) {
        const auto a = p.find('|'), b = p.rfind('|');
        const std::string args = NullArguments(std::stoi(p.substr(b + 1)));
        const std::string name = "\"" + p.substr(0, a) + "\"" + (args.empty() ? "" : "(" + args + ")");
        probes.push_back(p.substr(a + 1, b - a - 1) == "1" ? "SELECT * FROM " + name : "EXECUTE PROCEDURE " + name);
    }
    for (const std::string& f : admin.queryColumn(
             "SELECT TRIM(f.RDB$FUNCTION_NAME) || '|' || (SELECT COUNT(*) FROM RDB$FUNCTION_ARGUMENTS a "
             "WHERE a.RDB$FUNCTION_NAME = f.RDB$FUNCTION_NAME AND a.RDB$PACKAGE_NAME IS NULL "
             "AND a.RDB$ARGUMENT_POSITION <> COALESCE(f.RDB$RETURN_ARGUMENT, 0)) FROM RDB$FUNCTIONS f "
             "WHERE COALESCE(f.RDB$SYSTEM_FLAG, 0) = 0 AND f.RDB$PACKAGE_NAME IS NULL")) {
        const auto a = f.find('|');
        const std::string args = NullArguments(std::stoi(f.substr(a + 1)));
        probes.push_back("SELECT \"" + f.substr(0, a) + "\"(" + args + ") FROM RDB$DATABASE");
    }
    for (const std::string& g : admin.queryColumn(
             "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
        probes.push_back("SELECT GEN_ID(\"" + g + "\", 0) FROM RDB$DATABASE");
    ASSERT_GT(probes.size(), 60u);

    auto nobody = Login(bare);
    for (const std::string& sql : probes) {
        SCOPED_TRACE(sql);
        const std::string answer = Attempt(nobody, sql);
        EXPECT_NE(answer.find("no permission"), std::string::npos) << answer;
    }

    // A text it may not read, probed a character at a time.
    const std::string text = "Salary of Smith: 91000";
    admin.execute("UPDATE OR INSERT INTO STRING (ID, NAME) VALUES (98501, '" + text + "') MATCHING (ID)");
    admin.execute("UPDATE OR INSERT INTO STRING2 (ID, NAME) VALUES (98502, '" + text + "') MATCHING (ID)");
    // A login that may call the searches but not read the strings.
    const QString caller = m_logins->MakeBareLogin(QStringLiteral("ZQC"), m_password);
    for (const char* routine : {"STRINGLIKE", "STRING2LIKE", "FOLDLATIN"})
        admin.execute(std::string("GRANT EXECUTE ON FUNCTION ") + routine + " TO " + caller.toStdString());
    for (const char* routine : {"STRINGLIKE", "STRING2LIKE"})
        admin.execute(std::string("GRANT EXECUTE ON PROCEDURE ") + routine + " TO " + caller.toStdString());
    auto searcher = Login(caller);
    for (FbSession* s : {&nobody, &searcher}) {
        int learnt = 0;
        for (const char* call : {"SELECT STRINGLIKE(98501, 1021, '%1%') FROM RDB$DATABASE",
                                 "SELECT STRING2LIKE(98502, 1021, '%2%') FROM RDB$DATABASE",
                                 "SELECT RET FROM STRINGLIKE(98501, 1021, '%3%')",
                                 "SELECT RET FROM STRING2LIKE(98502, 1021, '%4%')"})
            for (const char c : std::string("S019")) {
                std::string sql = call;
                sql.replace(sql.find('%') + 1, 1, std::string(1, c));
                SCOPED_TRACE(sql);
                try {
                    learnt += s->queryValue(sql) == "1" ? 1 : 0;
                    ADD_FAILURE() << "answered";
                } catch (const FbError& e) {
                    EXPECT_NE(std::string(e.what()).find("no permission"), std::string::npos) << e.what();
                }
            }
        EXPECT_EQ(learnt, 0);
    }
    // The user, who may read the strings, finds the text.
    auto user = Login(m_user);
    EXPECT_EQ(user.queryValue("SELECT STRINGLIKE(98501, 1021, '%91000') FROM RDB$DATABASE"), "1");
    EXPECT_EQ(user.queryValue("SELECT RET FROM STRING2LIKE(98502, 1021, 'Salary%')"), "1");
}

} // namespace
