// Registering a new record: the RID from DBID and the sequence GLOBAL, the
// owner data from the login's user and its defaults for the table, and the
// failures that must leave nothing behind (no RID, no DBID), also for the
// Add of a registered table's row that runs the registration first.
#include "CatalogueFixture.h"

#include "catalogue/CDAOTabAUser.h"
#include "catalogue/CDAOTabCurrency.h"
#include "catalogue/CDAOTabRegistration.h"
#include "catalogue/WriteRow.h"

#include "core/db/CRecordsetU.h"

#include <functional>
#include <new>
#include <stdexcept>

using namespace zq::cattest;

namespace {

constexpr std::int64_t Account = 104;   // ATABLE.TYPE 68: owned records (bit 6)
constexpr std::int64_t Currency = 72;   // ATABLE.TYPE 4: owned by the database
constexpr std::int64_t Language = 1022;
// The RID keeps nine digits for the sequence number, so multiples of this value build sequence
// numbers whose higher digits have to drop out.
constexpr std::int64_t Billion = 1000000000;

// A test writer of CURRENCY rows (the table's Add belongs to a module).
class CurrencyWriter : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("CURRENCY"); }
    // Only these three columns are exchanged. The fill callback given to WriteRegisteredRow sets
    // the members, and this binding carries them into the row, so a column added here needs its
    // value set in the callbacks too.
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_Text(fx, "[NAME]", m_NAME, 255);
    }
    CIDString m_ID, m_REG_ID;
    QString m_NAME;
};

// The tests set the two sources of a RID, the DBID option and the sequence GLOBAL, then call
// GenerateRegID directly or through WriteRegisteredRow and read the stored REGISTRATION row back.
// SetUp notes the highest registration ID, and TearDown deletes what lies above it, together with
// the test's users, defaults and currencies. It also restores DBID and the sequence, since tests
// break both on purpose.
class Registration : public CatalogueTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, because db and tabs are used right after it. TearDown goes
        // the other way round and calls the base last, when its own SQL is done.
        CatalogueTest::SetUp();
        Register(tabs->m_tabATable, 1);
        Register(tabs->m_tabAOption, 0);
        Register(tabs->m_tabAUser, 0);
        Register(tabs->m_tabAUserObject, 0);
        Register(tabs->m_tabRegistration, 0);
        login = db->GetUser().trimmed();
        ASSERT_FALSE(login.isEmpty());
        // COALESCE turns the NULL that MAX gives for an empty table into 0, so the clean-up
        // condition ID > 0 then covers the rows made by the test.
        firstRegistration = Scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM REGISTRATION"));
    }
    void TearDown() override
    {
        // What the test made goes; the sequence moves above every ID again.
        Exec(QStringLiteral("DELETE FROM REGISTRATION WHERE ID > %1")
                 .arg(firstRegistration));
        Exec(QStringLiteral("DELETE FROM CURRENCY"));
        // Users and user defaults made by these tests get IDs from 88000 on. A test row with a
        // lower ID would stay behind after this clean-up.
        Exec(QStringLiteral("DELETE FROM AUSER_OBJECT WHERE ID >= 88000"));
        Exec(QStringLiteral("DELETE FROM AUSER WHERE ID >= 88000"));
        // An UPDATE alone would not be enough: one test deletes row 1001 altogether, and this
        // statement then inserts it again.
        Exec(QStringLiteral("UPDATE OR INSERT INTO AOPTION (ID, NAME, \"VALUE\") VALUES (1001, 'DBID', '1') MATCHING (ID)"));
        Exec(QStringLiteral("ALTER SEQUENCE \"GLOBAL\" RESTART WITH 50000000000"));
        CatalogueTest::TearDown();
    }

    // Writes straight to the table, past m_tabAOption. It only updates, so it has no effect while
    // row 1001 is deleted.
    void SetDBID(const QString& value) { Exec(QStringLiteral("UPDATE AOPTION SET \"VALUE\" = '%1' WHERE ID = 1001").arg(value)); }
    // The next value of GLOBAL will be g.
    void NextGlobal(std::int64_t g) { Exec(QStringLiteral("ALTER SEQUENCE \"GLOBAL\" RESTART WITH %1").arg(g - 1)); }
    // The login's user in database `dbid` (made when there is none).
    std::int64_t LoginUser(int dbid)
    {
        // FindByName gives 0 when the login has no user in that database, and only then is one
        // inserted. This keeps a second user with the same name and database from being made.
        const std::int64_t id = tabs->m_tabAUser.FindByName(*db, login, dbid);
        if (id)
            return id;
        // The number depends on the database, so users for two databases don't collide: database 2
        // gives 88002. It also lies in the range that TearDown deletes.
        const std::int64_t made = 88000 + dbid;
        Exec(QStringLiteral("INSERT INTO AUSER (ID, NAME, ABASE, UMASK) VALUES (%1, '%2', %3, 0)").arg(made).arg(login).arg(dbid));
        return made;
    }
    // Reads the row back by DirectAccess. When it is missing, the check fails with the ID in its
    // message and a default row is returned, so the caller's field checks still run.
    s_Registration Stored(std::int64_t rID)
    {
        s_Registration row;
        EXPECT_TRUE(tabs->m_tabRegistration.DirectAccess(*db, rID, row)) << rID;
        return row;
    }
    std::int64_t Count(const QString& table) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)); }

    QString login;
    std::int64_t firstRegistration = 0;
};

} // namespace

TEST_F(Registration, TheRidJoinsTheDatabaseNumberAndTheSequence)
{
    // A number is given to one record only, so each case has its own.
    struct Case { int dbid; std::int64_t g; const char* rid; };
    // The RID is DBID * 1000000000 + G % 1000000000, written without leading zeros. For DBID 2 and
    // G 3000000006 the remainder is 6 and the text is 2000000006; DBID 0 with G 12 gives just 12.
    const Case cases[] = {
        {0, 12, "12"},
        {2, 13, "2000000013"},
        {7, 14, "7000000014"},
        {0, 3 * Billion + 5, "5"},
        {2, 3 * Billion + 6, "2000000006"},  // only the last nine digits of G count
        {7, 3 * Billion + 7, "7000000007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "DBID " << c.dbid << ", G " << c.g);
        SetDBID(QString::number(c.dbid));
        // The sequence is restarted one below the wanted number, because the first value drawn
        // comes out one higher: for 12 it restarts with 11, and the registration gets 12 as its
        // ID.
        NextGlobal(c.g);
        const std::int64_t rID = tabs->m_tabRegistration.GenerateRegID(*db, Currency, 1, 0);
        ASSERT_EQ(rID, c.g) << "the RID text is derived from the record's own number";
        const s_Registration row = Stored(rID);
        EXPECT_EQ(row.REG_ID, QString::fromLatin1(c.rid));
        EXPECT_EQ(row.OWNER, c.dbid);
        // These small IDs can lie below firstRegistration, where TearDown would not find them, so
        // each case removes its own row.
        Exec(QStringLiteral("DELETE FROM REGISTRATION WHERE ID = %1").arg(rID));
    }
}

TEST_F(Registration, OwnerDataFollowTheTableAndTheUsersDefaults)
{
    SetDBID(QStringLiteral("2"));
    const std::int64_t user = LoginUser(2);
    struct Case {
        const char* what;
        std::int64_t table;
        bool defaults;
        std::int32_t owner, umask;
        std::int64_t creator, group, language;
    };
    // The first two cases differ only in the AUSER_OBJECT row, so the group 555 can come from
    // nowhere else. The third has such a row too, yet creator, group, mask and language all stay
    // 0, as CURRENCY belongs to the database and not to a user.
    const Case cases[] = {
        {"owned table with defaults", Account, true, 2, 1, user, 555, Language},
        {"owned table without defaults", Account, false, 2, 1, user, 0, Language},
        {"database's table", Currency, true, 2, 0, 0, 0, 0},  // the given language is not used
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The defaults of the case before would otherwise still count for the same user and table,
        // and the fixed ID 88100 could not be inserted twice.
        Exec(QStringLiteral("DELETE FROM AUSER_OBJECT WHERE ID >= 88000"));
        if (c.defaults)
            Exec(QStringLiteral("INSERT INTO AUSER_OBJECT (ID, AUSER, OID, DEFAULT_GROUP) VALUES (88100, %1, %2, 555)")
                     .arg(user).arg(c.table));
        const std::int64_t rID = tabs->m_tabRegistration.GenerateRegID(*db, c.table, 3, Language);
        ASSERT_GT(rID, 0);
        const s_Registration row = Stored(rID);
        EXPECT_EQ(row.TABLE, c.table == Account ? QStringLiteral("ACCOUNT") : QStringLiteral("CURRENCY"));
        EXPECT_EQ(row.OID, c.table);
        EXPECT_EQ(row.OTYPE, 3);
        EXPECT_EQ(row.TYPE, 0);
        EXPECT_EQ(row.OWNER, c.owner);
        EXPECT_EQ(row.UMASK, c.umask);
        EXPECT_EQ(row.CREATOR, c.creator);
        // The owning user is the creator at first. Both come from the login's user in the database
        // that DBID names, here 2.
        EXPECT_EQ(row.OWNERU, c.creator);
        EXPECT_EQ(row.OWNERG, c.group);
        EXPECT_EQ(row.DEFAULT_LANGUAGE, c.language);
        EXPECT_FALSE(row.OWNER_PENDING.IsNull());
        EXPECT_TRUE(row.LINK_REG_ID.isEmpty());
    }
}

TEST_F(Registration, AFailedRegistrationStoresNothing)
{
    struct Case { const char* what; std::function<void()> breakIt; const char* logged; };
    // The lambdas only describe the damage; it is done in the loop, after DBID and the sequence
    // are back in order, so each case has exactly one cause. A sequence value of -3 counts as no
    // value.
    const std::vector<Case> cases = {
        {"no sequence value", [&] { NextGlobal(-3); }, "The sequence GLOBAL gave no value"},
        {"no DBID", [&] { Exec(QStringLiteral("DELETE FROM AOPTION WHERE ID = 1001")); }, "The database has no number"},
        {"DBID not a number", [&] { SetDBID(QStringLiteral("x")); }, "The database has no number"},
        {"unknown table", [] {}, "Table 99999 is not listed in ATABLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec(QStringLiteral("UPDATE OR INSERT INTO AOPTION (ID, NAME, \"VALUE\") VALUES (1001, 'DBID', '1') MATCHING (ID)"));
        NextGlobal(60000000000);
        c.breakIt();
        const std::int64_t before = Count(QStringLiteral("REGISTRATION"));
        // Emptied just before the call, so that the count of one below stands for this failure
        // alone.
        answers.Clear();
        // The last case breaks nothing in the database; its fault is the table number 99999 passed
        // here instead of Currency.
        EXPECT_EQ(tabs->m_tabRegistration.GenerateRegID(*db, std::string(c.what) == "unknown table" ? 99999 : Currency, 1, 0), -1);
        EXPECT_EQ(Count(QStringLiteral("REGISTRATION")), before);
        // Looks for a half-made record as well: a row stored before its RID was known would carry
        // an empty text or -1.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTRATION WHERE REG_ID = '' OR REG_ID = '-1'")), 0);
        EXPECT_TRUE(LogHas(QStringLiteral("CDAOTabRegistration::GenerateRegID: ") + QString::fromLatin1(c.logged)));
        EXPECT_EQ(answers.Count(), 1) << "shown once";
        EXPECT_TRUE(db->NoTransPending()) << "its own transaction is over";
    }

    // Inside the caller's transaction the error goes to the caller.
    NextGlobal(-3);
    ASSERT_TRUE(db->BeginTrans());
    EXPECT_THROW(tabs->m_tabRegistration.GenerateRegID(*db, Currency, 1, 0), CDBException);
    // GenerateRegID must not end a transaction it did not begin. It throws and leaves it open, and
    // the caller rolls back.
    EXPECT_FALSE(db->NoTransPending());
    db->Rollback();
}

TEST_F(Registration, TheAddOfARegisteredRowKeepsZeroUntilBothAreWritten)
{
    CDAOTabCurrency currencies;
    Register(currencies, 1);
    s_Currency row;
    row.NAME = QStringLiteral("Euro");
    // The lambda holds row by reference, so a NAME changed between two calls is seen by the next
    // one. The fill callback reads row.ID and row.REG_ID, so both must have their new numbers
    // before it runs.
    auto add = [&] {
        return zq::catalogue::WriteRegisteredRow<CurrencyWriter>(
            currencies, tabs->m_tabRegistration, *db, QStringLiteral("CurrencyTest::Add: "), row.ID, row.REG_ID, Currency,
            1, 0, [&](CurrencyWriter& rs) {
                rs.m_ID.SetInt64(row.ID);
                rs.m_REG_ID.SetInt64(row.REG_ID);
                rs.m_NAME = row.NAME;
            });
    };
    NextGlobal(-3);
    const std::int64_t registrations = Count(QStringLiteral("REGISTRATION"));
    EXPECT_EQ(add(), -1);
    // The zeros tell the caller that the row is still new. A number left over from the failed
    // attempt would point to a record that does not exist.
    EXPECT_EQ(row.ID, 0);
    EXPECT_EQ(row.REG_ID, 0);
    EXPECT_EQ(Count(QStringLiteral("CURRENCY")), 0) << "no row with REG_ID -1";
    EXPECT_EQ(Count(QStringLiteral("REGISTRATION")), registrations);

    // A row the database refuses (a name longer than its column) takes its
    // registration back with it.
    NextGlobal(61000000000);
    row.NAME = QString(300, QLatin1Char('x'));
    EXPECT_EQ(add(), -1);
    EXPECT_EQ(row.ID, 0);
    EXPECT_EQ(row.REG_ID, 0);
    EXPECT_EQ(Count(QStringLiteral("REGISTRATION")), registrations);

    // The retry works, in one transaction.
    row.NAME = QStringLiteral("Euro");
    // The same row object is used again after two failures. It gets through because both attempts
    // put its IDs back to 0.
    ASSERT_EQ(add(), 0);
    EXPECT_GT(row.ID, 0);
    EXPECT_GT(row.REG_ID, 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT REG_ID FROM CURRENCY WHERE ID = %1").arg(row.ID)), row.REG_ID);
    EXPECT_EQ(Stored(row.REG_ID).OID, Currency);
    EXPECT_EQ(currencies.Get(*db, row.ID).NAME, QStringLiteral("Euro")) << "the cache holds it at once";
}

TEST_F(Registration, AnExceptionOfAnotherKindInsideTheWriteLeavesNothingAndNoTransaction)
{
    CDAOTabCurrency currencies;
    Register(currencies, 1);
    NextGlobal(62000000000);
    const std::int64_t registrations = Count(QStringLiteral("REGISTRATION"));
    // Neither type derives from the other, so a handler written for one of them would miss the
    // second case. Unlike a database error, which gives -1, these exceptions have to reach the
    // caller.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"std::runtime_error", [] { throw std::runtime_error("a helper failed"); }},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }},
    };
    for (const auto& [name, fail] : cases) {
        SCOPED_TRACE(name);
        s_Currency row;
        row.NAME = QStringLiteral("Euro");
        // The registration is written, then the row's fill fails.
        EXPECT_ANY_THROW(zq::catalogue::WriteRegisteredRow<CurrencyWriter>(
            currencies, tabs->m_tabRegistration, *db, QStringLiteral("CurrencyTest::Add: "), row.ID, row.REG_ID,
            Currency, 1, 0, [&fail](CurrencyWriter&) { fail(); }));
        // The transaction was begun inside WriteRegisteredRow, so it has to be rolled back there
        // before the exception goes on. Left open, it would still hold the registration already
        // written.
        EXPECT_TRUE(db->NoTransPending());
        EXPECT_EQ(Count(QStringLiteral("CURRENCY")), 0);
        EXPECT_EQ(Count(QStringLiteral("REGISTRATION")), registrations);
    }
}

TEST_F(Registration, UserDefaultsAreFoundFromTheCacheOrTheDatabase)
{
    Exec(QStringLiteral("INSERT INTO AUSER_OBJECT (ID, AUSER, OID, DEFAULT_GROUP) VALUES (88200, 77, 104, 9)"));
    Exec(QStringLiteral("INSERT INTO AUSER_OBJECT (ID, AUSER, OID, DEFAULT_GROUP) VALUES (88201, 77, 35, 8)"));
    for (const int cacheType : {0, 1, 2, 3}) {
        SCOPED_TRACE(cacheType);
        tabs->m_tabAUserObject.SetCacheType(cacheType, 17);
        // The condition 1 = 1 takes in all rows. Under types 0 and 3 nothing is loaded beforehand,
        // and Find has to give the same answers.
        if (cacheType == 1 || cacheType == 2)
            tabs->m_tabAUserObject.DBLoad(*db, QStringLiteral("1 = 1"));
        struct Case { std::int64_t user, oid; bool found; std::int64_t group; };
        // User and table must both match: 77/72 has the right user only, 78/104 the right table
        // only. The row is new for each case, so a group of 0 shows that a miss wrote nothing into
        // it.
        for (const Case& c : {Case {77, 104, true, 9}, Case {77, 35, true, 8}, Case {77, 72, false, 0}, Case {78, 104, false, 0}}) {
            s_AUserObject row;
            EXPECT_EQ(tabs->m_tabAUserObject.Find(*db, c.user, c.oid, &row) != 0, c.found) << c.user << "/" << c.oid;
            EXPECT_EQ(row.DEFAULT_GROUP, c.group);
        }
    }
}

TEST_F(Registration, InsideOneTransactionWhatChangesThroughTheTableObjectsIsReadAgain)
{
    SetDBID(QStringLiteral("2"));
    const std::int64_t user = LoginUser(2);
    NextGlobal(5000012);
    auto ridOf = [&](std::int64_t rID) { return Stored(rID).REG_ID; };

    ASSERT_TRUE(db->BeginTrans());
    const std::int64_t first = tabs->m_tabRegistration.GenerateRegID(*db, Account, 1, Language);
    EXPECT_EQ(ridOf(first), QStringLiteral("2005000012"));
    // This first call reads the defaults while there are none. If that result were kept for the
    // whole transaction, the second registration would get 0 again and not 555.
    EXPECT_EQ(Stored(first).OWNERG, 0);

    // Defaults written and taken in by their table object.
    db->ExecuteSQL(QStringLiteral("INSERT INTO AUSER_OBJECT (ID, AUSER, OID, DEFAULT_GROUP) VALUES (88300, %1, %2, 555)")
                       .arg(user)
                       .arg(Account));
    // Loading row 88300 through the table object is what makes the new defaults known within the
    // running transaction; the INSERT alone goes past it.
    tabs->m_tabAUserObject.DBLoad(*db, 88300);
    const std::int64_t second = tabs->m_tabRegistration.GenerateRegID(*db, Account, 1, Language);
    EXPECT_EQ(ridOf(second), QStringLiteral("2005000013"));
    EXPECT_EQ(Stored(second).OWNERG, 555);

    // The option written through its table object.
    ASSERT_TRUE(tabs->m_tabAOption.SetValue(*db, QStringLiteral("DBID"), QStringLiteral("7")));
    const std::int64_t third = tabs->m_tabRegistration.GenerateRegID(*db, Account, 1, Language);
    // The sequence runs on from 5000012 to 5000014, while the leading number changes from 2 to 7
    // with the option.
    EXPECT_EQ(ridOf(third), QStringLiteral("7005000014"));
    db->Rollback();

    // A change made past the table objects counts from the next transaction.
    Exec(QStringLiteral("INSERT INTO AUSER_OBJECT (ID, AUSER, OID, DEFAULT_GROUP) VALUES (88301, %1, %2, 556)")
             .arg(user)
             .arg(Account));
    // The rolled back transaction had seen DBID 7 and group 555. Neither may live on: the next one
    // has to read 2 and 556 from the database, although no table object was told of the change.
    SetDBID(QStringLiteral("2"));
    NextGlobal(40);
    ASSERT_TRUE(db->BeginTrans());
    const std::int64_t fourth = tabs->m_tabRegistration.GenerateRegID(*db, Account, 1, Language);
    const std::int64_t fifth = tabs->m_tabRegistration.GenerateRegID(*db, Account, 1, Language);
    ASSERT_TRUE(db->CommitTrans());
    EXPECT_EQ(ridOf(fourth), QStringLiteral("2000000040"));
    EXPECT_EQ(ridOf(fifth), QStringLiteral("2000000041"));
    for (const std::int64_t rID : {fourth, fifth}) {
        EXPECT_EQ(Stored(rID).OWNERG, 556);
        EXPECT_EQ(Stored(rID).CREATOR, user);
        // The way back from the RID text to the record's ID, checked after the commit for both
        // records.
        EXPECT_EQ(tabs->m_tabRegistration.RID2rID(*db, ridOf(rID)), rID) << "its RID leads to it";
    }
}
