// The writers of the access tables (AUSER, AGROUP, AUSER_GROUP, AUSER_OBJECT,
// ABASE) and the two finds by user, on the facade of the host with zqGuard
// and zqAdmin loaded on a scratch database.
#include "tests/support/ModuleTestHost.h"

#include "catalogue/CDAOTabAUser.h"
#include "core/db/CDBException.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using zq::test::ModuleHostOptions;
using zq::test::ModuleTestHost;

// Checks the Add methods of the access tables and the lookups by user against a real database.
// Each test starts its own host, fills row structs, passes them to the facade's table objects and
// then compares three things: the return value, the fields Add wrote back into the struct, and
// what SQL reads from the tables. A struct keeps its ID between calls, and that ID decides whether
// the next Add inserts or updates. Failures are checked both with and without a transaction opened
// by the caller, since Add reports them differently in the two cases.
class AccessWriters : public ::testing::Test
{
protected:
    // Options is static because it runs while the fixture is still being built, before host
    // exists.
    AccessWriters() : host(Options()) {}
    static ModuleHostOptions Options()
    {
        ModuleHostOptions o;
        o.modules = {QStringLiteral("zqGuard")};
        return o;
    }
    // The host starts here and not in the constructor, because a fatal ASSERT needs a void
    // function; when it fails, the test body is skipped.
    void SetUp() override { ASSERT_TRUE(host.Start()) << host.Error().toStdString(); }

    CDynDatabase& F() { return host.Facade(); }
    CExtDatabase& Db() { return host.Database(); }
    // Runs any query that yields one integer, so it also reads single columns such as UMASK, not
    // just counts.
    std::int64_t Count(const QString& sql) { return Db().SQL(sql, true); }
    QString Text(const QString& sql) { return Db().SQL2String(sql, true); }
    int DBID() { return F().GetDBID(); }

    ModuleTestHost host;
};

// Each writer: ID 0 inserts and writes the new ID back, the same row again updates.
TEST_F(AccessWriters, InsertWritesTheNewIDBackAndASecondAddUpdates)
{
    struct Case {
        const char* table;
        std::function<std::int64_t(bool second)> add;  // the row's ID after the Add
        QString column;                                // a column the second Add changed
        QString after;
    };
    // The rows live outside the lambdas, which capture them by reference. So the second Add sees
    // the ID written by the first, and later cases can use user.ID and group.ID.
    s_AUser user;
    s_AGroup group;
    s_ABase base;
    s_AUserGroup member;
    s_AUserObject right;
    // The order matters: the membership and the right refer to the user and the group, so those
    // two have to be added first.
    const std::vector<Case> cases = {
        {"AUSER",
         [&](bool second) {
             // REG_ID is left unset here; Add fills it in, and the membership and right below copy
             // it.
             user.NAME = QStringLiteral("Writer");
             user.NOTE = second ? QStringLiteral("changed") : QStringLiteral("first");
             user.ABASE = DBID();
             user.UMASK = 146;
             user.ACCOUNT_RID = QStringLiteral("100000000123");
             EXPECT_EQ(F().m_tabAUser.Add(Db(), &user), 0);
             return user.ID;
         },
         QStringLiteral("NOTE"), QStringLiteral("changed")},
        {"AGROUP",
         [&](bool second) {
             group.NAME = second ? QStringLiteral("Sales") : QStringLiteral("Sale");
             EXPECT_EQ(F().m_tabAGroup.Add(Db(), &group), 0);
             return group.ID;
         },
         QStringLiteral("NAME"), QStringLiteral("Sales")},
        {"ABASE",
         [&](bool second) {
             base.NAME = QStringLiteral("Branch");
             base.DB_ID = 77;
             base.TYPE = second ? 5 : 1;
             base.ROUTING_DB = 1;
             base.PUBLIC_KEY = QStringLiteral("key");
             EXPECT_EQ(F().m_tabABase.Add(Db(), &base), 0);
             return base.ID;
         },
         QStringLiteral("\"TYPE\""), QStringLiteral("5")},
        {"AUSER_GROUP",
         [&](bool second) {
             member.AUSER = user.ID;
             // The first Add stores group 1 and the second the group added above, so the update
             // shows in the AGROUP column.
             member.AGROUP = second ? group.ID : 1;
             member.REG_ID = user.REG_ID;
             EXPECT_EQ(F().m_tabAUserGroup.Add(Db(), &member), 0);
             return member.ID;
         },
         QStringLiteral("AGROUP"), QString()},
        {"AUSER_OBJECT",
         [&](bool second) {
             right.AUSER = user.ID;
             right.OID = 35;
             right.DEFAULT_GROUP = second ? group.ID : 0;
             right.REG_ID = user.REG_ID;
             EXPECT_EQ(F().m_tabAUserObject.Add(Db(), &right), 0);
             return right.ID;
         },
         QStringLiteral("DEFAULT_GROUP"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        // The table may already hold rows, so the counts are compared with this starting value and
        // not with fixed numbers.
        const std::int64_t before = Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        const std::int64_t id = c.add(false);
        // Fatal, because an ID of 0 would make the second Add insert again and every later check
        // would mislead.
        ASSERT_GT(id, 0);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), before + 1);
        EXPECT_EQ(c.add(true), id) << "the second Add keeps the row";
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), before + 1);
        // An empty `after` stands for the new group's ID, which isn't known yet when the case
        // table is built.
        const QString expected = c.after.isEmpty() ? QString::number(group.ID) : c.after;
        EXPECT_EQ(Text(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3").arg(c.column, table).arg(id)), expected);
    }
    // Every column of the user as written.
    EXPECT_EQ(Text(QStringLiteral("SELECT NAME FROM AUSER WHERE ID = %1").arg(user.ID)), QStringLiteral("Writer"));
    EXPECT_EQ(Count(QStringLiteral("SELECT ABASE FROM AUSER WHERE ID = %1").arg(user.ID)), DBID());
    EXPECT_EQ(Count(QStringLiteral("SELECT UMASK FROM AUSER WHERE ID = %1").arg(user.ID)), 146);
    // The struct got its REG_ID from Add, so this compares the value written back with the one
    // stored.
    EXPECT_EQ(Count(QStringLiteral("SELECT REG_ID FROM AUSER WHERE ID = %1").arg(user.ID)), user.REG_ID);
    EXPECT_EQ(Text(QStringLiteral("SELECT ACCOUNT_RID FROM AUSER WHERE ID = %1").arg(user.ID)),
              QStringLiteral("100000000123"));
    EXPECT_EQ(Count(QStringLiteral("SELECT REG_ID FROM AUSER_OBJECT WHERE ID = %1").arg(right.ID)), user.REG_ID);
    EXPECT_EQ(Count(QStringLiteral("SELECT ROUTING_DB FROM ABASE WHERE ID = %1").arg(base.ID)), 1);
    EXPECT_EQ(Text(QStringLiteral("SELECT PUBLIC_KEY FROM ABASE WHERE ID = %1").arg(base.ID)), QStringLiteral("key"));
    // The writer's own cache holds the rows at once.
    EXPECT_EQ(F().m_tabAUser.Get(Db(), user.ID).NOTE, QStringLiteral("changed"));
    EXPECT_EQ(F().m_tabABase.Get(Db(), base.ID).TYPE, 5);
}

TEST_F(AccessWriters, UsersAndGroupsAreRegisteredFirst)
{
    s_AUser user;
    user.NAME = QStringLiteral("Registered");
    user.ABASE = DBID();
    s_AGroup group;  // an empty name is stored as an empty text
    ASSERT_EQ(F().m_tabAUser.Add(Db(), &user), 0);
    ASSERT_EQ(F().m_tabAGroup.Add(Db(), &group), 0);
    // `table` is the OID expected in the registration: 110 for a user and 111 for a group, as the
    // seeders write them.
    struct Case { std::int64_t rID, id; int table; };
    for (const Case& c : {Case {user.REG_ID, user.ID, 110}, Case {group.REG_ID, group.ID, 111}}) {
        SCOPED_TRACE(c.table);
        ASSERT_GT(c.rID, 0);
        s_Registration reg;
        ASSERT_TRUE(F().rID2RElem(c.rID, reg, false));
        EXPECT_EQ(reg.OID, c.table);
        EXPECT_EQ(reg.OTYPE, 1);
        EXPECT_FALSE(reg.REG_ID.isEmpty());
        // The way back: the registration ID has to lead to the row that was just added.
        EXPECT_EQ(F().rID2ID(c.rID, false), c.id);
    }
    // Counted in SQL because a NULL name would not match = '', so this tells an empty text from a
    // missing one.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM AGROUP WHERE ID = %1 AND NAME = ''").arg(group.ID)), 1);
    // A row with its registration keeps it.
    const std::int64_t rID = user.REG_ID;
    // Taken after both inserts, so any registration added by the update below would raise the
    // count.
    const std::int64_t registrations = Count(QStringLiteral("SELECT COUNT(*) FROM REGISTRATION"));
    user.NOTE = QStringLiteral("again");
    ASSERT_EQ(F().m_tabAUser.Add(Db(), &user), 0);
    EXPECT_EQ(user.REG_ID, rID);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM REGISTRATION")), registrations);
}

// A name the database refuses (the same in another case, in the same
// database) leaves nothing behind, and the row may be tried again.
TEST_F(AccessWriters, RefusedUserLeavesNothingAndCanBeTriedAgain)
{
    s_AUser first;
    first.NAME = QStringLiteral("Anna");
    first.ABASE = DBID();
    ASSERT_EQ(F().m_tabAUser.Add(Db(), &first), 0);
    const std::int64_t users = Count(QStringLiteral("SELECT COUNT(*) FROM AUSER"));
    const std::int64_t registrations = Count(QStringLiteral("SELECT COUNT(*) FROM REGISTRATION"));
    // Clears what the first Add left, so the log and message checks below see the refused Add
    // alone.
    host.ClearLog();
    host.Answers().Clear();

    s_AUser second;
    // Differs from "Anna" in case only and has the same ABASE, which is what the database refuses.
    second.NAME = QStringLiteral("ANNA");
    second.ABASE = DBID();
    EXPECT_EQ(F().m_tabAUser.Add(Db(), &second), -1);
    // Both IDs have to be 0 again; a leftover ID would make the retry update a row that doesn't
    // exist.
    EXPECT_EQ(second.ID, 0);
    EXPECT_EQ(second.REG_ID, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM AUSER")), users);
    // An unchanged count shows that no registration stays behind for the refused user.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM REGISTRATION")), registrations);
    EXPECT_TRUE(host.Logged(QStringLiteral("CDAOTabAUser::Add: ")));
    EXPECT_EQ(host.Answers().Count(), 1) << "the database's message is shown";
    EXPECT_TRUE(Db().NoTransPending());

    // The same struct is used again on purpose, so anything the failed Add left in it would show
    // here.
    second.NAME = QStringLiteral("Anne");
    ASSERT_EQ(F().m_tabAUser.Add(Db(), &second), 0);
    EXPECT_GT(second.ID, 0);
    EXPECT_GT(second.REG_ID, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM AUSER")), users + 1);
}

// Inside the caller's transaction the error reaches the caller, which rolls back.
TEST_F(AccessWriters, InTheCallersTransactionTheErrorIsThrownOn)
{
    s_AUser first;
    first.NAME = QStringLiteral("Bert");
    first.ABASE = DBID();
    ASSERT_EQ(F().m_tabAUser.Add(Db(), &first), 0);
    const std::int64_t groups = Count(QStringLiteral("SELECT COUNT(*) FROM AGROUP"));
    host.ClearLog();
    host.Answers().Clear();
    ASSERT_TRUE(Db().BeginTrans());
    s_AGroup group;
    group.NAME = QStringLiteral("Inside");
    // This insert succeeds inside the open transaction and serves as the witness for the rollback
    // below.
    ASSERT_EQ(F().m_tabAGroup.Add(Db(), &group), 0);
    s_AUser second;
    second.NAME = QStringLiteral("bert");
    second.ABASE = DBID();
    // Without a transaction of the caller the same refusal returns -1; here it has to throw, so
    // the caller can undo its earlier work too.
    EXPECT_THROW(F().m_tabAUser.Add(Db(), &second), CDBException);
    EXPECT_EQ(second.ID, 0);
    EXPECT_EQ(second.REG_ID, 0);
    EXPECT_TRUE(host.Logged(QStringLiteral("CDAOTabAUser::Add: ")));
    EXPECT_EQ(host.Answers().Count(), 0) << "the caller reports";
    Db().Rollback();
    // The group is gone as well, so neither Add committed the caller's transaction.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM AGROUP")), groups);
}

TEST_F(AccessWriters, FindByUserEmptiesItsArrayAndFindAppends)
{
    s_AUser user;
    user.NAME = QStringLiteral("Member");
    user.ABASE = DBID();
    ASSERT_EQ(F().m_tabAUser.Add(Db(), &user), 0);
    s_AGroup a, b;
    a.NAME = QStringLiteral("A");
    b.NAME = QStringLiteral("B");
    ASSERT_EQ(F().m_tabAGroup.Add(Db(), &a), 0);
    ASSERT_EQ(F().m_tabAGroup.Add(Db(), &b), 0);

    // Starts with three default rows, so the test can tell an emptied array from an untouched one.
    CAUserGroupArray memberships(3);
    EXPECT_FALSE(F().m_tabAUserGroup.FindByUser(Db(), user.ID, memberships));
    EXPECT_TRUE(memberships.empty()) << "a user without groups leaves the array empty";
    for (const s_AGroup* g : {&a, &b}) {
        s_AUserGroup m;
        m.AUSER = user.ID;
        m.AGROUP = g->ID;
        m.REG_ID = user.REG_ID;
        ASSERT_EQ(F().m_tabAUserGroup.Add(Db(), &m), 0);
    }
    // Uses a.ID as well, so a search that went by group instead of user would return a third row.
    s_AUserGroup other;  // another user's membership
    other.AUSER = user.ID + 1000;
    other.AGROUP = a.ID;
    ASSERT_EQ(F().m_tabAUserGroup.Add(Db(), &other), 0);
    // The array is passed in again and must hold just this user's two memberships.
    ASSERT_TRUE(F().m_tabAUserGroup.FindByUser(Db(), user.ID, memberships));
    ASSERT_EQ(memberships.size(), 2u);
    for (const s_AUserGroup& m : memberships)
        EXPECT_EQ(m.AUSER, user.ID);

    for (const std::int64_t oid : {35, 103}) {
        s_AUserObject r;
        r.AUSER = user.ID;
        r.OID = oid;
        r.REG_ID = user.REG_ID;
        ASSERT_EQ(F().m_tabAUserObject.Add(Db(), &r), 0);
    }
    // Whole-table cache (1) and cache with reads (3, the start cache's choice).
    for (const int cacheType : {3, 1}) {
        SCOPED_TRACE(cacheType);
        // Both cache types have to give the same result from the same two rows; type 1 gets the
        // table loaded explicitly first.
        F().m_tabAUserObject.SetCacheType(cacheType, 1);
        if (cacheType == 1)
            F().m_tabAUserObject.DBLoad(Db(), QStringLiteral("1 = 1"));  // the whole table, as at the start
        // One default row is there beforehand, so two rights found make a returned total of 1 + 2
        // = 3.
        CAUserObjectArray rights(1);
        EXPECT_EQ(F().m_tabAUserObject.Find(Db(), user.ID, rights), 3) << "appended to what was there";
        // The default row still comes first, so Find neither cleared nor reordered the array.
        EXPECT_EQ(rights[0].ID, 0);
        EXPECT_EQ(rights[1].AUSER, user.ID);
        EXPECT_EQ(rights[2].REG_ID, user.REG_ID);
        CAUserObjectArray none;
        // A user without rights gives 0 on an empty array.
        EXPECT_EQ(F().m_tabAUserObject.Find(Db(), user.ID + 1000, none), 0);
    }
}

} // namespace
