// The permission statements on the Firebird server: built from ATABLE and the
// administrator's procedures, granted to a new local login, which can then
// read every listed table, write only the user-space ones, run the
// procedures, and reach nothing else.
#include "ServerLogins.h"

#include "modules/edition/PermissionScripts.h"

#include "catalogue/CZQDynDBUserManager.h"
#include "catalogue/tests/FixedUserContext.h"
#include "core/CAppLog.h"
#include "facade/CDynDatabase.h"

#include "tests/support/ScratchDatabase.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

TEST(PermissionText, IdentifiersAreTrimmedAndQuoted)
{
    EXPECT_EQ(zq::edition::QuoteIdentifier(QStringLiteral("NEXTVAL                        ")), QStringLiteral("\"NEXTVAL\""));
    EXPECT_EQ(zq::edition::QuoteIdentifier(QStringLiteral("A\"B")), QStringLiteral("\"A\"\"B\""));
    EXPECT_EQ(zq::edition::QuoteIdentifier(QStringLiteral("TASK")), QStringLiteral("\"TASK\""));
}

class EditionPermissions : public zq::editiontest::ServerSuite
{
protected:
    void SetUp() override
    {
        ZQ_REQUIRE_SERVER();
        m_logins = std::make_unique<zq::editiontest::ServerLogins>(*s_scratch);
    }
    void TearDown() override { m_logins.reset(); }
    // Runs one statement as the new login; true when the server allowed it.
    bool Allowed(CExtDatabase& db, const QString& sql)
    {
        try {
            CExtIDArray ids;
            if (sql.startsWith(QStringLiteral("SELECT")))
                return db.SQL(ids, sql, true);
            return db.ExecuteSQL(sql);
        } catch (const CException&) {
            return false;
        }
    }

    std::unique_ptr<zq::editiontest::ServerLogins> m_logins;
};

TEST_F(EditionPermissions, StatementsFollowAtableAndTheAdministratorsProcedures)
{
    CDynDatabase& admin = m_logins->Admin();
    std::vector<QString> statements;
    zq::edition::AddPermissionScripts(admin, [&](const QString& s) { statements.push_back(s); });

    CExtIDArray tables;
    admin.m_tabATable.GetIDs(admin.m_database, tables);
    CExtStringArray procedures, functions;
    // The triggers' own routines (ZQ_) are no login's to call.
    admin.m_database.SQL(procedures, QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE "
                                                    "RDB$SYSTEM_FLAG = 0 AND RDB$PROCEDURE_NAME NOT STARTING 'ZQ_'"), true);
    admin.m_database.SQL(functions, QStringLiteral("SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE "
                                                   "RDB$SYSTEM_FLAG = 0 AND RDB$FUNCTION_NAME NOT STARTING 'ZQ_'"), true);
    ASSERT_GT(procedures.size(), 0u);
    ASSERT_GT(functions.size(), 0u);
    // JTABLE, JCOUNT, JSTATE, JDELETE, CONNTMP, ZQ_OWN_WRITE, SCHEMA_STEP,
    // and NEXTRECORD, which is among the procedures (granted by name, once).
    constexpr std::size_t journal = 8;
    ASSERT_EQ(statements.size(), tables.size() + procedures.size() - 1 + functions.size() + journal);
    const auto has = [&](const QString& s) { return std::find(statements.begin(), statements.end(), s) != statements.end(); };
    EXPECT_TRUE(has(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON \"TASK\" TO %user%")));      // 68
    EXPECT_TRUE(has(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON \"STRING\" TO %user%")));    // 72
    EXPECT_TRUE(has(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON \"REGISTRATION\" TO %user%"))); // 64
    EXPECT_TRUE(has(QStringLiteral("GRANT SELECT ON \"ATABLE\" TO %user%")));                           // 0
    EXPECT_TRUE(has(QStringLiteral("GRANT SELECT ON \"LANGUAGE_DOMAIN\" TO %user%")));                  // 4
    EXPECT_TRUE(has(QStringLiteral("GRANT EXECUTE ON PROCEDURE \"NEXTVAL\" TO %user%")));
    EXPECT_TRUE(has(QStringLiteral("GRANT EXECUTE ON PROCEDURE NEXTRECORD TO %user%")));
    EXPECT_TRUE(has(QStringLiteral("GRANT SELECT ON ZQ_OWN_WRITE TO %user%")));
    EXPECT_TRUE(has(QStringLiteral("GRANT EXECUTE ON FUNCTION \"IFNULL\" TO %user%")));
    EXPECT_TRUE(has(QStringLiteral("GRANT EXECUTE ON FUNCTION \"STRINGLIKE\" TO %user%")));
    EXPECT_TRUE(has(QStringLiteral("GRANT EXECUTE ON PROCEDURE \"JOURNAL_FOLD\" TO %user%")));
    EXPECT_TRUE(has(QStringLiteral("GRANT SELECT ON JTABLE TO %user%")));
    EXPECT_TRUE(has(QStringLiteral("GRANT SELECT, INSERT, DELETE ON CONNTMP TO %user%")));
    EXPECT_TRUE(has(QStringLiteral("GRANT SELECT ON SCHEMA_STEP TO %user%")));
    EXPECT_FALSE(has(QStringLiteral("GRANT EXECUTE ON PROCEDURE \"ZQ_DATA_CHANGED\" TO %user%")));
    // Catalogue names arrive blank-padded: no quoted name may keep its blanks.
    for (const QString& s : statements)
        EXPECT_FALSE(s.contains(QStringLiteral(" \" TO"))) << s.toStdString();
}

TEST_F(EditionPermissions, ALocalLoginReadsAndWritesWhatItShouldAndNoMore)
{
    const QString password = QStringLiteral("pw%1").arg(QRandomGenerator::global()->bounded(1000, 9999));
    const QString login = m_logins->MakeLogin(QStringLiteral("ZQE"), password);
    // He is a user of the database with a record of his own, as the user list makes them.
    {
        auto s = s_scratch->attach();
        s.execute("UPDATE OR INSERT INTO AUSER (ID, NAME, \"TYPE\", ABASE, UMASK) VALUES (777010, '"
                  + login.toStdString() + "', 0, 1, 1) MATCHING (ID)");
        s.execute("UPDATE OR INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, OWNERU, UMASK) "
                  "VALUES (777000, '1000777000', 'TASK', 1, 1, 35, 777010, 1) MATCHING (ID)");
    }

    CExtDatabase user(CExtDatabase::Firebird);
    ASSERT_TRUE(user.OpenEx(zq::editiontest::ConnectString(*s_scratch, login, password)));
    EXPECT_TRUE(Allowed(user, QStringLiteral("SELECT ID FROM \"ATABLE\"")));
    EXPECT_TRUE(Allowed(user, QStringLiteral("SELECT ID FROM \"LANGUAGE_DOMAIN\"")));
    EXPECT_TRUE(Allowed(user, QStringLiteral("SELECT MAX(STEP) FROM SCHEMA_STEP")));  // read when it connects
    EXPECT_TRUE(Allowed(user, QStringLiteral("SELECT ID FROM \"TASK\"")));
    // A new row takes its number from the sequence, as the program's do.
    EXPECT_TRUE(Allowed(user, QStringLiteral("INSERT INTO \"TASK\" (ID, REG_ID, SUBJECT) SELECT AVAL, 777000, 'mine' "
                                             "FROM NEXTVAL('GLOBAL')")));
    EXPECT_TRUE(Allowed(user, QStringLiteral("UPDATE \"TASK\" SET SUBJECT = 'changed' WHERE REG_ID = 777000")));
    EXPECT_TRUE(Allowed(user, QStringLiteral("DELETE FROM \"TASK\" WHERE REG_ID = 777000")));
    // Read-only tables refuse writes.
    EXPECT_FALSE(Allowed(user, QStringLiteral("UPDATE \"ATABLE\" SET NOTE = 'x' WHERE ID = 35")));
    EXPECT_FALSE(Allowed(user, QStringLiteral("INSERT INTO \"LANGUAGE_DOMAIN\" (ID) VALUES (777002)")));
    EXPECT_FALSE(Allowed(user, QStringLiteral("DELETE FROM \"AUSER\"")));
    // Tables ATABLE does not list stay closed to writes (the journal is
    // readable by the program's logins, for the cache refresh; its triggers
    // write it).
    EXPECT_FALSE(Allowed(user, QStringLiteral("DELETE FROM JDELETE")));
    EXPECT_FALSE(Allowed(user, QStringLiteral("UPDATE JCOUNT SET CNT = 0")));
    EXPECT_FALSE(Allowed(user, QStringLiteral("DELETE FROM SCHEMA_STEP")));
    // The administrator's procedures run.
    EXPECT_TRUE(Allowed(user, QStringLiteral("SELECT AVAL FROM NEXTVAL('GLOBAL')")));
    EXPECT_TRUE(Allowed(user, QStringLiteral("SELECT sl.RET FROM STRINGLIKE(0, 0, '%') sl")));
    // The searches call the server's functions in their conditions.
    EXPECT_TRUE(Allowed(user, QStringLiteral("SELECT STRINGLIKE(0, 1021, '%') FROM RDB$DATABASE")));
    EXPECT_TRUE(Allowed(user, QStringLiteral("SELECT ID FROM STRING WHERE STRINGLIKE(ID, 1021, '%') > 0")));
    EXPECT_TRUE(Allowed(user, QStringLiteral("SELECT ID FROM STRING2 WHERE STRING2LIKE(ID, 1021, '%') > 0")));
    EXPECT_TRUE(Allowed(user, QStringLiteral("SELECT IFNULL(PICTURE, 0, 1) FROM ACCOUNT")));
    user.Close();
}

// The administrator's name selects what is granted on its behalf: PUBLIC or
// another reserved word there is no login, so only the table statements come.
TEST_F(EditionPermissions, AnAdministratorThatIsNoLoginGetsNoStatements)
{
    CDynDatabase& facade = m_logins->Admin();
    CExtDatabase& db = facade.m_database;
    const QString admin = facade.GetDBAdmin();
    const auto setAdmin = [&db](const QString& name) {
        db.ExecuteSQL(QStringLiteral("UPDATE AOPTION SET \"VALUE\" = '%1' WHERE \"NAME\" = 'DBADMIN'").arg(name));
    };
    CExtIDArray tables;
    facade.m_tabATable.GetIDs(db, tables);
    for (const char* name : {"public", "USER", "All"}) {
        SCOPED_TRACE(name);
        setAdmin(QString::fromLatin1(name));
        std::vector<QString> statements;
        zq::edition::AddPermissionScripts(facade, [&](const QString& s) { statements.push_back(s); });
        EXPECT_EQ(statements.size(), tables.size());
        for (const QString& s : statements)
            EXPECT_TRUE(s.startsWith(QStringLiteral("GRANT SELECT"))) << s.toStdString();
        const auto entries = zq::RootLog().GetEntries();
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [name](const s_LogEntry& e) {
            return e.text.startsWith(QStringLiteral("The database administrator '%1' is not a valid login name")
                                         .arg(QLatin1String(name)));
        }));
    }
    setAdmin(admin);
    EXPECT_EQ(facade.GetDBAdmin(), admin);
}

} // namespace
