// The facade: login values, identity conversions through the caches and
// directly, refused outside input, record texts and multi-language texts.
#include "FacadeFixture.h"

#include "facade/RecordVersion.h"

#include "core/TextUtil.h"

#include <optional>

namespace zq::facadetest {
namespace {

// A form that loaded a version takes the record's version now as its user's
// own doing only where this connection's run of writes that made it began
// at or before what the form loaded.
TEST(FacadeAlone, AVersionIsReachedByOwnWritesOnlyFromWhereTheirRunBegan)
{
    struct Case {
        const char* what;
        bool found;
        std::optional<std::int64_t> ownSince;
        std::int64_t loaded;
        bool own;
    };
    const Case cases[] = {
        {"the run began at what the form loaded", true, 40, 40, true},
        {"the form loaded a version within the run", true, 40, 45, true},
        {"the run began on a change after what the form loaded", true, 42, 41, false},
        {"another connection wrote the version", true, std::nullopt, 40, false},
        {"the record is gone", false, 40, 40, false},
        {"the form loaded a version the record never had (newer)", true, 40, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zq::facade::RecordVersion now;
        now.found = c.found;
        now.token = 50;
        now.ownSince = c.ownSince;
        EXPECT_EQ(zq::facade::ReachedByOwnWrites(now, c.loaded), c.own);
    }
}

TEST(FacadeAlone, NotConnectedFacadeHasNoLoginValues)
{
    CDynDatabase f(CExtDatabase::Firebird);
    EXPECT_EQ(f.m_DBID, -1);
    EXPECT_EQ(f.m_localBaseID, -1);
    EXPECT_EQ(f.m_currentUserID, 0);
    f.Disconnect();
    f.Disconnect(); // twice is harmless
    EXPECT_EQ(f.m_DBID, -1);
}

TEST(FacadeAlone, FailedConnectLeavesTheFacadeResetAndThrows)
{
    EnsureApplication();
    CDynDatabase f(CExtDatabase::Firebird);
    EXPECT_THROW(f.Connect("DRIVER=ZqFirebird;DBNAME=/nonexistent/zq-none.fdb;UID=SYSDBA;PWD=x;"), CDBException);
    EXPECT_FALSE(f.m_database.IsOpen());
}

TEST(FacadeAlone, InitCacheNeedsTheThreeTables)
{
    CDynDatabase f(CExtDatabase::Firebird);
    EXPECT_ANY_THROW(f.InitCache());
    EXPECT_EQ(f.m_DBID, -1);
}

using Facade = FacadeTest;

TEST_F(Facade, InitCacheSetsDBIDLocalBaseAndCurrentUser)
{
    auto s = Session();
    EXPECT_EQ(F().m_DBID, 1);
    EXPECT_EQ(F().m_localBaseID, 1010);
    const std::int64_t user = Count(s, "SELECT ID FROM AUSER WHERE NAME = 'SYSDBA' AND ABASE = 1");
    EXPECT_GT(user, 0);
    EXPECT_EQ(F().m_currentUserID, user);
    EXPECT_EQ(F().GetDBStatus(), 0);
    EXPECT_TRUE(F().IsDBAdmin());
}

TEST_F(Facade, HasAccessFollowsOwnerLockAndGroup)
{
    s_Registration reg;
    reg.OWNER = F().m_DBID;
    reg.UMASK = 1;
    reg.OWNERU = F().m_currentUserID;
    EXPECT_TRUE(F().HasAccess(F().m_currentUserID, reg));
    s_Registration foreign = reg;
    foreign.OWNER = 2;
    EXPECT_FALSE(F().HasAccess(F().m_currentUserID, foreign));
    s_Registration locked = reg;
    locked.UMASK = 0;
    EXPECT_FALSE(F().HasAccess(F().m_currentUserID, locked));
    s_Registration other = reg;
    other.OWNERU = 424242;
    other.OWNERG = 434343;
    EXPECT_FALSE(F().HasAccess(F().m_currentUserID, other));
}

TEST(RightsRule, AnswersEveryKindOfRecordAndChange)
{
    using zq::facade::RecordChange;
    using zq::facade::RecordRight;
    constexpr std::int64_t Me = 7;
    constexpr std::int64_t MyGroup = 70;
    struct Case {
        const char* what;
        std::int32_t owner;   // OWNER (this database is 1)
        std::int64_t ownerU;
        std::int64_t ownerG;
        std::int32_t umask;
        std::int32_t type;    // REGISTRATION.TYPE
        bool ownedTable;
        bool admin;
        RecordRight data;
        RecordRight access;
    };
    const Case cases[] = {
        {"mine, unlocked", 1, Me, 0, 1, 0, true, false, RecordRight::Allowed, RecordRight::Allowed},
        {"mine, locked", 1, Me, 0, 0, 0, true, false, RecordRight::Locked, RecordRight::Allowed},
        {"my group's", 1, 99, MyGroup, 1, 0, true, false, RecordRight::Allowed, RecordRight::Allowed},
        {"my group's, locked", 1, 99, MyGroup, 0, 0, true, false, RecordRight::Locked, RecordRight::Allowed},
        {"another user's", 1, 99, 71, 1, 0, true, false, RecordRight::NotOwner, RecordRight::NotOwner},
        {"another user's, administrator", 1, 99, 0, 1, 0, true, true, RecordRight::NotOwner, RecordRight::Allowed},
        {"mine, another database", 2, Me, 0, 1, 0, true, true, RecordRight::OtherDatabase,
         RecordRight::OtherDatabase},
        {"mine, marked deleted", 1, Me, 0, 1, 1, true, true, RecordRight::Deleted, RecordRight::Deleted},
        {"mine, owner deleted", 1, Me, 0, 1, 2, true, false, RecordRight::Deleted, RecordRight::Deleted},
        // Records of tables without owners (users, groups, code lists) are the administrator's.
        {"table without owners", 1, 0, 0, 0, 0, false, false, RecordRight::NotOwner, RecordRight::NotOwner},
        {"table without owners, administrator", 1, 0, 0, 0, 0, false, true, RecordRight::Allowed, RecordRight::Allowed},
        {"table without owners, named as mine", 1, Me, MyGroup, 1, 0, false, false, RecordRight::NotOwner,
         RecordRight::NotOwner},
        {"table without owners, another database", 3, 0, 0, 0, 0, false, true, RecordRight::OtherDatabase,
         RecordRight::OtherDatabase},
        {"table without owners, another database, user", 3, 0, 0, 0, 0, false, false, RecordRight::OtherDatabase,
         RecordRight::OtherDatabase},
        {"table without owners, marked deleted", 1, 0, 0, 0, 1, false, true, RecordRight::Deleted,
         RecordRight::Deleted},
        {"table without owners, marked deleted, user", 1, 0, 0, 0, 1, false, false, RecordRight::Deleted,
         RecordRight::Deleted},
        {"no owner in an owned table", 1, 0, 0, 1, 0, true, false, RecordRight::NotOwner, RecordRight::NotOwner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_Registration reg;
        reg.ID = 5;
        reg.OWNER = c.owner;
        reg.OWNERU = c.ownerU;
        reg.OWNERG = c.ownerG;
        reg.UMASK = c.umask;
        reg.TYPE = c.type;
        zq::facade::RightsSubject who;
        who.thisDatabase = 1;
        who.user = Me;
        who.administrator = c.admin;
        who.inGroup = [](std::int64_t group) { return group == MyGroup; };
        EXPECT_EQ(zq::facade::CheckRecordChange(RecordChange::Data, reg, c.ownedTable, who), c.data);
        EXPECT_EQ(zq::facade::CheckRecordChange(RecordChange::Access, reg, c.ownedTable, who), c.access);
    }
    // A table the database does not list counts as owned; bit 6 decides the rest.
    EXPECT_TRUE(zq::facade::IsOwnedTable(std::nullopt));
    EXPECT_TRUE(zq::facade::IsOwnedTable(68));
    EXPECT_FALSE(zq::facade::IsOwnedTable(4));
    EXPECT_FALSE(zq::facade::IsOwnedTable(0));
}

TEST_F(Facade, TheRightsOfTheCurrentLoginFollowTheTablesOwnership)
{
    s_Registration language;  // a table without owners (LANGUAGE_DOMAIN)
    ASSERT_EQ(F().rID2RElem(1121, language, false), 1);
    EXPECT_FALSE(F().IsOwnedTable(30));
    EXPECT_TRUE(F().IsOwnedTable(104));
    EXPECT_TRUE(F().IsOwnedTable(424242)) << "a table without ATABLE row counts as owned";
    EXPECT_EQ(language.UMASK, 0);
    EXPECT_FALSE(F().HasAccess(F().m_currentUserID, language)) << "nobody owns it";
    EXPECT_TRUE(F().MayChange(zq::facade::RecordChange::Data, language)) << "the administrator's";
    EXPECT_TRUE(F().MayChange(zq::facade::RecordChange::Access, language));
    s_Registration account = language;
    account.OID = 104;
    account.OWNERU = F().m_currentUserID + 1;
    account.UMASK = 1;
    EXPECT_EQ(F().CheckRecordChange(zq::facade::RecordChange::Data, account), zq::facade::RecordRight::NotOwner);
    EXPECT_TRUE(F().MayChange(zq::facade::RecordChange::Access, account)) << "the administrator changes its owner";

    // Another login administers the database: the login is an ordinary
    // user, to whom the language is closed, his own account open.
    auto s = Session();
    const std::string admin = s.queryValue("SELECT \"VALUE\" FROM AOPTION WHERE NAME = 'DBADMIN'");
    s.execute("UPDATE AOPTION SET \"VALUE\" = 'CHIEF' WHERE NAME = 'DBADMIN'");
    EXPECT_EQ(F().CheckRecordChange(zq::facade::RecordChange::Data, language), zq::facade::RecordRight::NotOwner);
    EXPECT_EQ(F().CheckRecordChange(zq::facade::RecordChange::Access, language), zq::facade::RecordRight::NotOwner);
    s_Registration own = account;
    own.OWNERU = F().m_currentUserID;
    EXPECT_TRUE(F().MayChange(zq::facade::RecordChange::Data, own));
    s.execute("UPDATE AOPTION SET \"VALUE\" = '" + admin + "' WHERE NAME = 'DBADMIN'");
}

TEST_F(Facade, IdentityConversionsAgreeThroughCacheAndDirectly)
{
    // The seeded language records: rID 1121, RID 1000001121, row 1021.
    for (const bool cache : {true, false}) {
        SCOPED_TRACE(cache ? "through the caches" : "directly");
        EXPECT_EQ(F().rID2RID(1121, cache), "1000001121");
        EXPECT_EQ(F().RID2rID("1000001121", cache), 1121);
        EXPECT_EQ(F().rID2ID(1121, cache), 1021);
        EXPECT_EQ(F().RID2ID("1000001121", cache), 1021);
        EXPECT_EQ(F().ID2RID("LANGUAGE_DOMAIN", 1021, cache), "1000001121");
        QString table;
        std::int64_t id = 0;
        EXPECT_EQ(F().rID2ID(1121, table, id, cache), 1);
        EXPECT_EQ(table, "LANGUAGE_DOMAIN");
        EXPECT_EQ(id, 1021);
        s_Registration reg;
        EXPECT_EQ(F().RID2RElem("1000001121", reg, cache), 1);
        EXPECT_EQ(reg.ID, 1121);
        EXPECT_EQ(F().RElem2ID(reg, cache), 1021);
        // Unknown records.
        EXPECT_EQ(F().RID2rID("999999999999", cache), 0);
        EXPECT_EQ(F().rID2RID(987654321, cache), "");
        EXPECT_EQ(F().RID2ID("999999999999", cache), 0);
    }
    EXPECT_EQ(F().ID2rID("LANGUAGE_DOMAIN", 1021), 1121);
    s_ObjectType type;
    EXPECT_EQ(F().rID2ObjectType(type, 1121, true).ID, 1201);
    EXPECT_EQ(F().rID2ObjectType(type, 987654321, true).ID, 0);
    EXPECT_EQ(F().GetUserABase(F().m_currentUserID), 1);
    EXPECT_EQ(F().GetUserABase(987654321), 0);
    EXPECT_EQ(F().GetDefaultLanguage(1121, true), 0);
    EXPECT_EQ(F().GetDefaultLanguage(987654321, true), -1);
}

TEST_F(Facade, OutsideTextNeverBecomesSql)
{
    const QString hostile[] = {"1' OR '1'='1", "1000001121'--", "", "12345678901234567890", "-5", "1 2"};
    for (const QString& rid : hostile) {
        SCOPED_TRACE(rid.toStdString());
        for (const bool cache : {true, false}) {
            EXPECT_EQ(F().RID2rID(rid, cache), 0);
            s_Registration reg;
            EXPECT_EQ(F().RID2RElem(rid, reg, cache), 0);
        }
    }
    // Table names must be ATABLE's; others are refused before any SQL.
    EXPECT_EQ(F().ID2rID("LANGUAGE_DOMAIN WHERE 1=1 --", 1021), -1);
    EXPECT_EQ(F().ID2rID("NO_SUCH_TABLE", 1021), -1);
    EXPECT_EQ(F().ID2RID("AUSER; DELETE FROM AUSER", 1, false), "");
    s_Registration forged;
    forged.ID = 1121;
    forged.TABLE = "LANGUAGE_DOMAIN\" WHERE 1=1 --";
    EXPECT_EQ(F().RElem2ID(forged, false), 0);
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(Facade, RecordTextsShowDeletedRecordsByRidAndCutTitles)
{
    auto s = Session();
    const std::int64_t deleted = AddRegistration(s, "SPECIALS", 38, 1021, 1);
    UpdateCacheNow(F());
    const QString rid = F().rID2RID(deleted, true);
    EXPECT_EQ(F().rID2Text(deleted, 1021, 0).GetText(), rid);
    EXPECT_EQ(F().RID2Text(rid, 1021, 0).GetText(), rid);
    EXPECT_EQ(F().rID2Title(deleted, 1021, 0, 4), rid.left(4) + "...");
    EXPECT_EQ(F().rID2Title(deleted, 1021, 0, rid.size()), rid);
    EXPECT_TRUE(F().rID2Text(0, 1021, 0).GetText().isEmpty());
    EXPECT_TRUE(F().RID2Text("", 1021, 0).GetText().isEmpty());
    EXPECT_FALSE(F().rID2Text(1121, 1021, 0).GetText().isEmpty()); // a language's display text
}

TEST_F(Facade, SaveThreeLanguagesThenTwoDeletesTheDroppedVersionOnly)
{
    auto s = Session();
    const std::int64_t rID = AddRegistration(s, "SPECIALS", 38, 1021);
    UpdateCacheNow(F());
    CMultiString text(1021, 1025);
    text.Set(1021, QStringLiteral("Hello"));
    text.Set(1022, QStringLiteral("Hallo"));
    text.Set(1023, QStringLiteral("Bonjour"));
    const std::int64_t stringID = F().SaveMultiString(0, rID, 1025, text, true);
    ASSERT_GT(stringID, 0);
    const std::string sid = std::to_string(stringID);
    EXPECT_EQ(Count(s, "SELECT COUNT(*) FROM STRING WHERE ID = " + sid), 1);
    ASSERT_EQ(Count(s, "SELECT COUNT(*) FROM STRING_LOCAL WHERE STRING = " + sid), 2);
    const std::int64_t german = Count(s, "SELECT ID FROM STRING_LOCAL WHERE STRING = " + sid + " AND \"LANGUAGE\" = 1022");

    text.Set(1023, std::nullopt);
    EXPECT_EQ(F().SaveMultiString(stringID, rID, 1025, text, true), stringID);
    EXPECT_EQ(Count(s, "SELECT COUNT(*) FROM STRING_LOCAL WHERE STRING = " + sid), 1);
    EXPECT_EQ(Count(s, "SELECT ID FROM STRING_LOCAL WHERE STRING = " + sid + " AND \"LANGUAGE\" = 1022"), german);

    CMultiString loaded(0, 1025); // the caller gives the maximum length
    ASSERT_EQ(F().LoadMultiString(stringID, 1021, 1025, loaded), 0);
    EXPECT_EQ(loaded.GetLanguage(), 1021);
    EXPECT_EQ(loaded.GetCount(), 2);
    ASSERT_NE(loaded.Lookup(1022), nullptr);
    EXPECT_EQ(loaded.Lookup(1022)->text, "Hallo");
    EXPECT_EQ(loaded.Lookup(1021)->text, "Hello");
    EXPECT_EQ(F().ChooseLanguage(loaded, 1023), 1021);
    EXPECT_EQ(F().ChooseLanguage(loaded, 1022), 1022);
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(Facade, LoadSkipsAVersionInTheOriginalLanguage)
{
    auto s = Session();
    const std::int64_t rID = AddRegistration(s, "SPECIALS", 38, 1021);
    UpdateCacheNow(F());
    CMultiString text(1021, 1025);
    text.Set(1021, QStringLiteral("Hello"));
    text.Set(1022, QStringLiteral("Hallo"));
    const std::int64_t stringID = F().SaveMultiString(0, rID, 1025, text, true);
    ASSERT_GT(stringID, 0);
    s.execute("INSERT INTO STRING_LOCAL (ID, STRING, \"LANGUAGE\", REG_ID) VALUES (" + std::to_string(NextID(s)) + ", " +
              std::to_string(stringID) + ", 1021, " + std::to_string(rID) + ")");
    CMultiString loaded(0, 1025);
    EXPECT_EQ(F().LoadMultiString(stringID, 1021, 1025, loaded), 0);
    EXPECT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded.Lookup(1021)->text, "Hello");
    ASSERT_EQ(answers.Count(), 1);
    EXPECT_TRUE(answers.LastText().startsWith("LoadMultiString: \""));
}

TEST_F(Facade, RecordTextIsTheStringInTheWantedLanguage)
{
    auto s = Session();
    const std::int64_t rID = AddRegistration(s, "SPECIALS", 38, 1021);
    UpdateCacheNow(F());
    CMultiString text(1021, 1025);
    text.Set(1021, QStringLiteral("Hello\r\nworld"));
    text.Set(1022, QStringLiteral("Hallo"));
    const std::int64_t stringID = F().SaveMultiString(0, rID, 1025, text, true);
    ASSERT_GT(stringID, 0);
    s.execute("INSERT INTO SPECIALS (ID, REG_ID, NAME) VALUES (" + std::to_string(NextID(s)) + ", " + std::to_string(rID) +
              ", " + std::to_string(stringID) + ")");
    UpdateCacheNow(F());
    EXPECT_EQ(F().rID2Text(rID, 1022, 0).GetText(), "Hallo");
    EXPECT_EQ(F().rID2Text(rID, 1021, 0).GetText(), "Hello\r\nworld");
    EXPECT_EQ(F().rID2Text(rID, 1023, 0).GetText(), "Hello\r\nworld"); // no French version
    EXPECT_EQ(F().rID2Title(rID, 1021, 0, 32), "Hello world");
    EXPECT_EQ(F().RID2Text(F().rID2RID(rID, true), 1022, 0).GetText(), "Hallo");
}

// A record registered without a language (a table without owners): its
// text keeps the language it is written in, and a later load and save keep
// that language as the original.
TEST_F(Facade, TextOfARecordWithoutLanguageKeepsItsOwnLanguage)
{
    auto s = Session();
    const std::int64_t rID = AddRegistration(s, "SPECIALS", 38, 0);
    UpdateCacheNow(F());
    CMultiString text(1022, 1025);
    text.Set(1022, QStringLiteral("Hallo"));
    const std::int64_t stringID = F().SaveMultiString(0, rID, 1025, text, true);
    ASSERT_GT(stringID, 0) << answers.LastText().toStdString();
    CMultiString loaded(0, 1025);
    ASSERT_EQ(F().LoadMultiString(stringID, 0, 1025, loaded), 0);
    EXPECT_EQ(loaded.GetLanguage(), 1022);
    EXPECT_EQ(loaded.GetText(), QStringLiteral("Hallo"));
    loaded.Set(1022, QStringLiteral("Servus"));
    loaded.Set(1021, QStringLiteral("Hello"));
    EXPECT_EQ(F().SaveMultiString(stringID, rID, 1025, loaded, true), stringID);
    const std::string sid = std::to_string(stringID);
    EXPECT_EQ(Count(s, "SELECT COUNT(*) FROM STRING WHERE \"LANGUAGE\" = 1022 AND ID = " + sid), 1);
    EXPECT_EQ(Count(s, "SELECT COUNT(*) FROM STRING_LOCAL WHERE STRING = " + sid), 1);
    UpdateCacheNow(F());
    CMultiString reloaded(0, 1025);
    ASSERT_EQ(F().LoadMultiString(stringID, 0, 1025, reloaded), 0);
    EXPECT_EQ(reloaded.GetLanguage(), 1022);
    EXPECT_EQ(reloaded.GetText(), QStringLiteral("Servus"));
    ASSERT_NE(reloaded.Lookup(1021), nullptr);
    EXPECT_EQ(reloaded.Lookup(1021)->text, QStringLiteral("Hello"));
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(Facade, SaveMultiStringRefusesAndWritesNothing)
{
    auto s = Session();
    const std::int64_t rID = AddRegistration(s, "SPECIALS", 38, 1021);
    UpdateCacheNow(F());
    const std::int64_t before = Count(s, "SELECT COUNT(*) FROM STRING");
    CMultiString empty(1021, 1025);
    EXPECT_EQ(F().SaveMultiString(0, rID, 1025, empty, true), 0);
    CMultiString other(1022, 1025);
    other.Set(1022, QStringLiteral("Hallo"));
    EXPECT_EQ(F().SaveMultiString(0, rID, 1025, other, true), -1);
    EXPECT_EQ(answers.Count(), 1);
    CMultiString text(1021, 1025);
    text.Set(1021, QStringLiteral("Hello"));
    EXPECT_EQ(F().SaveMultiString(0, rID, 777, text, true), -1);
    EXPECT_EQ(Count(s, "SELECT COUNT(*) FROM STRING"), before);
    CMultiString out;
    EXPECT_EQ(F().LoadMultiString(0, 1022, 10025, out), 0);
    EXPECT_EQ(out.GetLanguage(), 1022);
    EXPECT_EQ(out.GetMaxLength(), 10025);
    EXPECT_EQ(F().LoadMultiString(-1, 1022, 1025, out), -1);
}

TEST_F(Facade, FailedSaveLeavesNothingBehind)
{
    auto s = Session();
    s.runScript("CREATE EXCEPTION ZQ_TEST_NO_LOCAL 'no local versions';\n"
                "SET TERM ^ ;\n"
                "CREATE TRIGGER ZQ_TEST_NO_LOCAL FOR STRING_LOCAL BEFORE INSERT AS BEGIN "
                "IF (NEW.\"LANGUAGE\" = 1023) THEN EXCEPTION ZQ_TEST_NO_LOCAL; END^\n"
                "SET TERM ; ^\n");
    const std::int64_t rID = AddRegistration(s, "SPECIALS", 38, 1021);
    UpdateCacheNow(F());
    const std::int64_t strings = Count(s, "SELECT COUNT(*) FROM STRING");
    const std::int64_t locals = Count(s, "SELECT COUNT(*) FROM STRING_LOCAL");
    CMultiString text(1021, 1025);
    text.Set(1021, QStringLiteral("Hello"));
    text.Set(1022, QStringLiteral("Hallo"));
    text.Set(1023, QStringLiteral("Bonjour"));
    EXPECT_EQ(F().SaveMultiString(0, rID, 1025, text, true), -1);
    EXPECT_GE(answers.Count(), 1);
    EXPECT_EQ(Count(s, "SELECT COUNT(*) FROM STRING"), strings);
    EXPECT_EQ(Count(s, "SELECT COUNT(*) FROM STRING_LOCAL"), locals);
    EXPECT_FALSE(F().m_database.InTransaction());
    s.runScript("DROP TRIGGER ZQ_TEST_NO_LOCAL;\nDROP EXCEPTION ZQ_TEST_NO_LOCAL;\n");
}

} // namespace
} // namespace zq::facadetest
