// The database user manager: logins on the local Firebird server, rights
// through REVOKE and the permission templates, and what never reaches the log.
#include "CatalogueFixture.h"
#include "FixedUserContext.h"

#include "catalogue/CZQDynDBUserManager.h"
#include "platform/dbadmin/CZqDbAdmin.h"

#include "core/CZQException.h"
#include "platform/fbcreate/DatabaseUpgrade.h"
#include "platform/fbcreate/FbDatabaseCreator.h"

#include <QRandomGenerator>

using namespace zq::cattest;

namespace {

// Checks the user manager from its text parsing up to real logins on a Firebird server. The
// DbUserManagerUnit tests work without a server: they cover connection texts, login names, logging
// and the refusal for an embedded database. The DbUsers tests share one scratch database on the
// server, and the fixture passes that database's login and address to the manager through a
// context. There the manager creates logins, fills %user% in its statement templates and runs
// them, and the tests read the outcome back from the system tables. The last test makes a database
// with its own administrator and follows the role RDB$ADMIN through loss and upgrade.
class DbUsers : public CatalogueTest
{
protected:
    static void SetUpTestSuite()
    {
        std::string why;
        // The scratch database is made only when a server answers, so s_scratch may not be used
        // before SetUp has passed its own server check.
        if (zq::test::serverAvailable(&why))
            s_scratch = std::make_unique<zq::test::ScratchDatabase>(zq::test::ScratchDatabase::Kind::Server);
    }
    void SetUp() override
    {
        // This has to come first: target() and connectName() below need the scratch database,
        // which exists only with a server.
        ZQ_REQUIRE_SERVER();
        CatalogueTest::SetUp();
        const zq::fb::Target t = s_scratch->target();
        context.db = db.get();
        context.user = QString::fromStdString(t.user);
        context.password = QString::fromStdString(t.password);
        // As the program's profiles keep it: the database as "host:path".
        context.database = QString::fromStdString(s_scratch->connectName());
        // The manager gets the address of the context, so the context must live as long as the
        // manager. The order of the two members sees to that, because manager is destroyed before
        // context.
        manager.SetContext(&context);
        // Logins belong to the server and not to the scratch database, so a random number from
        // 100000 to 999998 keeps this one apart from those of other runs.
        login = QStringLiteral("ZQT_%1").arg(QRandomGenerator::global()->bounded(100000, 999999));
    }
    int Privileges(const QString& table)
    {
        // The system table holds one row for each privilege, so SELECT and UPDATE on one table
        // count as 2. Names are compared as stored, so the table must be given in capitals.
        return int(Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = '%1' AND "
                                          "RDB$RELATION_NAME = '%2'").arg(login, table)));
    }
    zq::cattest::FixedUserContext context;
    CZQDynDBUserManager manager;
    QString login;
};

} // namespace

TEST(DbUserManagerUnit, AdminTargetFromTheConnectionOptions)
{
    const struct {
        const char* options;
        const char* host;
        const char* database;
    } cases[] = {
        {"DBNAME=server1:/srv/zq/office.fdb", "server1", "/srv/zq/office.fdb"},
        {"X=1;DBNAME=db.example:/a.fdb;UID=U", "db.example", "/a.fdb"},
        {"DBNAME=C:\\data\\office.fdb", "DBNAME=C:\\data\\office.fdb", ""}, // a drive letter
        {"somehost", "somehost", ""},
        {"", "localhost", ""},
    };
    // A host is split off only where DBNAME has the form host:path, and the path ends at the next
    // semicolon. Without that form the whole text comes back as the host and the database stays
    // empty: the drive letter case even keeps its "DBNAME=". An empty text means localhost.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        QString host, database;
        CZQDynDBUserManager::ParseAdminTarget(c.options, host, database);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(database, c.database);
    }
}

TEST(DbUserManagerUnit, ServerAndPathFromTheProfilesDatabase)
{
    const struct {
        const char* database;
        bool server;
        const char* host;
        const char* path;
    } cases[] = {
        {"localhost:/var/lib/zq/office.fdb", true, "localhost", "/var/lib/zq/office.fdb"},
        {"db.example/3051:/srv/a.fdb", true, "db.example/3051", "/srv/a.fdb"},
        {"/home/anna/.local/share/zqdesk/desk.fdb", false, "", "/home/anna/.local/share/zqdesk/desk.fdb"},
        {"C:\\data\\office.fdb", false, "", "C:\\data\\office.fdb"}, // a drive letter
        {"desk.fdb", false, "", "desk.fdb"},
        {"server:", false, "", "server:"},
    };
    // The result says whether the text names a server. If so, it is split at the colon and a port
    // stays with the host, as in db.example/3051. If not, the host is empty and the path is the
    // whole text, which also holds for "server:" with nothing after the colon.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.database);
        QString host, path;
        EXPECT_EQ(CZQDynDBUserManager::ParseDatabase(c.database, host, path), c.server);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(path, c.path);
    }
}

TEST(DbUserManagerUnit, AnEmbeddedDatabaseHasNoLoginsToAdminister)
{
    // Without a server, no statement is tried: every call says why, as the
    // system's exception, whatever the connection.
    CExtDatabase db(CExtDatabase::Firebird);
    zq::cattest::FixedUserContext context;
    context.db = &db;
    // A path without a host counts as local, as in the cases above. The connection db is never
    // opened, so the refusal has to come from this text alone.
    context.database = QStringLiteral("/tmp/zq-none/desk.fdb");
    CZQDynDBUserManager manager;
    manager.SetContext(&context);
    const std::function<void()> calls[] = {
        [&] { manager.CreateUser("ANNA", "pw"); },
        [&] { manager.UserExists("ANNA"); },
        [&] { manager.DropUser("ANNA"); },
    };
    for (const auto& call : calls) {
        try {
            call();
            // Reached only if a call returns normally, which would otherwise pass unnoticed
            // because the checks stand in the catch block.
            ADD_FAILURE() << "no exception";
        } catch (const CZQException& e) {
            EXPECT_EQ(e.GetMessage(), CZQDynDBUserManager::EmbeddedText());
            EXPECT_TRUE(e.GetMessage().startsWith("Local database users need the database server: "));
            EXPECT_TRUE(e.GetMessage().contains("An office on one server")) << "what to do";
        }
    }
}

TEST(DbUserManagerUnit, LoginNamesAndLiterals)
{
    for (const char* good : {"CHIEF", "anna_2", "X$Y"})
        EXPECT_TRUE(CZQDynDBUserManager::IsValidLogin(good)) << good;
    // The last name has 33 characters. Letters and digits are allowed and it starts with a letter,
    // so it is its length that gets it refused.
    for (const char* bad : {"", "1ABC", "A B", "A\"B", "A;DROP", "A'B", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456"})
        EXPECT_FALSE(CZQDynDBUserManager::IsValidLogin(bad)) << bad;
    // The user name is put in capitals inside double quotes, so a quoted name still matches a
    // login that was created unquoted. In a literal the single quote is doubled.
    EXPECT_EQ(CZqDbAdmin::QuoteUserName("anna"), "\"ANNA\"");
    EXPECT_EQ(CZqDbAdmin::QuoteLiteral("it's"), "'it''s'");
}

TEST(DbUserManagerUnit, InfoListsTheStatementsNumbered)
{
    CZQDynDBUserManager m;
    // The root log is shared with the tests that ran before, so entries are counted from its
    // present length.
    const int start = zq::RootLog().GetCount();
    EXPECT_EQ(m.Info(), 0);
    EXPECT_EQ(zq::RootLog().GetCount(), start);
    m.AddStatement("GRANT SELECT ON A TO %user%");
    m.AddStatement("GRANT SELECT ON B TO %user%");
    // AddStatement returns the index counted from 0, so the third statement gives 2. Info returns
    // the number of statements, 3, and numbers its lines from 001.
    EXPECT_EQ(m.AddStatement("GRANT SELECT ON C TO %user%"), 2);
    EXPECT_EQ(m.Info(), 3);
    const auto all = zq::RootLog().GetEntries();
    ASSERT_EQ(int(all.size()), start + 3);
    EXPECT_EQ(all[start].text, "001:\tGRANT SELECT ON A TO %user%");
    EXPECT_EQ(all[start + 2].text, "003:\tGRANT SELECT ON C TO %user%");
    EXPECT_EQ(all[start].source, "CZQDynDBUserManager::Info");
    EXPECT_EQ(all[start].level, LogLevel::Info);
    m.Clear();
    EXPECT_EQ(m.statements.GetSize(), 0);
}

TEST_F(DbUsers, CreateGrantRevokeAndDropALogin)
{
    // The password holds a single and a double quote, for example pw'1234"x, so it breaks any
    // statement or connection text that does not quote it properly.
    const QString password = QStringLiteral("pw'%1\"x").arg(QRandomGenerator::global()->bounded(1000, 9999));
    manager.CreateUser(login, password);
    EXPECT_EQ(manager.UserExists(login.toLower()), 1) << "found whatever the case";

    // The new login can connect with its password (quotes and all).
    {
        CExtDatabase other(CExtDatabase::Firebird);
        EXPECT_TRUE(other.OpenEx(QString::fromStdString(zq::test::odbcConnectString(s_scratch->connectName(), login.toStdString(), password.toStdString()))));
    }

    manager.AddStatement("GRANT SELECT ON AOPTION TO %user%");
    manager.AddStatement("GRANT SELECT, UPDATE ON ATABLE TO %user%");
    // This template has no %user%, so it names its own grantee and adds nothing to the rights
    // counted for login.
    manager.AddStatement("GRANT SELECT ON ABASE TO CHIEF_DOES_NOT_MATTER");
    manager.GrantPermissions(login);
    EXPECT_EQ(Privileges("AOPTION"), 1);
    EXPECT_EQ(Privileges("ATABLE"), 2);
    // Index 1 is the ATABLE template. Granting again must take ATABLE from 2 rights to 0, which
    // only works if the old rights are revoked before the remaining templates run.
    manager.statements.RemoveAt(1);
    manager.GrantPermissions(login); // revokes first
    EXPECT_EQ(Privileges("AOPTION"), 1);
    EXPECT_EQ(Privileges("ATABLE"), 0);

    // A failing template: everything of this grant is taken back.
    manager.AddStatement("GRANT SELECT ON NO_SUCH_TABLE TO %user%");
    // The failing template stands last, behind those for AOPTION and ABASE, so there is earlier
    // work to take back when it fails.
    EXPECT_THROW(manager.GrantPermissions(login), CDBException);
    EXPECT_EQ(Privileges("AOPTION"), 1) << "the revocation was rolled back with the failed grant";
    EXPECT_TRUE(LogHas("CZQDynDBUserManager::DropPermissions: "));

    manager.Clear();
    manager.GrantPermissions(login); // only revokes
    EXPECT_EQ(Privileges("AOPTION"), 0);

    // Creating it again fails with the server's message, without the
    // password, as the system's exception.
    EXPECT_THROW(manager.CreateUser(login, password), CZQException);
    // A second attempt, made to read the message. It needs no failure for a missing exception, as
    // the check just above already demands one.
    try {
        manager.CreateUser(login, password);
    } catch (const CZQException& e) {
        EXPECT_TRUE(e.GetMessage().startsWith(QStringLiteral("Creating the login %1 failed: ").arg(login)))
            << e.GetMessage().toStdString();
        EXPECT_EQ(e.GetMessage().indexOf(password), -1);
    }

    // Dropping the scratch database would leave the login on the server, so the test removes it
    // itself.
    manager.DropUser(login);
    EXPECT_EQ(manager.UserExists(login), 0);
    // Goes through the whole log, so it covers the successful creation, both failed ones and the
    // removal.
    for (const auto& e : zq::RootLog().GetEntries())
        EXPECT_EQ(e.text.indexOf(password), -1) << e.text.toStdString();
}

// The server keeps the names of its logins in UTF-8: a name beyond ASCII,
// made with another tool, is found as it is written.
TEST_F(DbUsers, LoginsAreReadAsTheServerKeepsThem)
{
    // The suffix holds one character of two bytes and one of three in UTF-8, so reading the name
    // in a single-byte character set would not give the same text.
    const QString name = login + QString::fromUtf8("_\xC3\x84\xE2\x82\xAC");
    // Firebird takes characters beyond ASCII only in a quoted identifier, and quoting also keeps
    // the name exactly as written.
    const std::string quoted = "\"" + name.toUtf8().toStdString() + "\"";
    zq::fb::FbSession session = s_scratch->attach();
    session.executeLoginStatement("CREATE USER " + quoted + " PASSWORD 'pw'", "creating the login");
    // Removes the login when the test ends, however it ends. It refers to session, which is
    // declared earlier and so still exists then. Errors are swallowed because an exception must
    // not leave a destructor.
    struct Drop {
        zq::fb::FbSession& session;
        std::string user;
        ~Drop()
        {
            try {
                session.executeLoginStatement("DROP USER " + user, "removing the login");
            } catch (const zq::fb::FbError&) {
            }
        }
    } drop {session, quoted};
    EXPECT_EQ(manager.UserExists(name), 1);
    // The name without its suffix does not exist as a login. This rules out a search that matches
    // only the beginning or cuts the name off.
    EXPECT_EQ(manager.UserExists(login), 0);
}

TEST_F(DbUsers, NamesThatAreNoLoginsAreRefusedBeforeAnySql)
{
    for (const char* bad : {"X; DROP TABLE AOPTION", "A\"B", "1A", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(manager.CreateUser(bad, "pw"), CDBException);
        EXPECT_THROW(manager.DropUser(bad), CDBException);
        EXPECT_THROW(manager.GrantPermissions(bad), CDBException);
    }
    // UserExists does not throw for such a name, unlike the three calls above: it answers that
    // there is no such login.
    EXPECT_EQ(manager.UserExists("X; DROP TABLE AOPTION"), 0);
    // The table named in the DROP TABLE text is still there and has rows, so that part was not
    // run.
    EXPECT_GT(Scalar("SELECT COUNT(*) FROM AOPTION"), 0);
}

// GrantPermissions("public") would give every login of the server read and
// write on every table: PUBLIC and the reserved words are refused in every
// path that names a login, and nothing reaches the server.
TEST_F(DbUsers, ReservedWordsAreRefusedInEveryPath)
{
    // Without a template GrantPermissions would have nothing to grant, and unchanged counts for
    // PUBLIC would prove nothing.
    manager.AddStatement("GRANT SELECT, INSERT, UPDATE, DELETE ON AOPTION TO %user%");
    const auto grants = [this](const char* grantee) {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = '%1' AND "
                                     "RDB$RELATION_NAME = 'AOPTION'").arg(QLatin1String(grantee)));
    };
    // PUBLIC may hold rights on AOPTION already, so the count afterwards is compared with this one
    // and not with 0.
    const auto before = grants("PUBLIC");
    for (const char* name : {"public", "PUBLIC", "Public", "user", "USER", "all", "ALL", "select", "current_user"}) {
        SCOPED_TRACE(name);
        // This login hides the fixture's member of the same name inside the loop.
        const QString login = QString::fromLatin1(name);
        EXPECT_FALSE(CZQDynDBUserManager::IsValidLogin(login));
        EXPECT_THROW(manager.GrantPermissions(login), CDBException);
        EXPECT_THROW(manager.DropPermissions(login), CDBException);
        EXPECT_THROW(manager.CreateUser(login, QStringLiteral("pw")), CDBException);
        EXPECT_THROW(manager.DropUser(login), CDBException);
        // The message repeats the name as it was given, so "public", "PUBLIC" and "Public" each
        // need an entry of their own.
        EXPECT_TRUE(LogHas(QStringLiteral("'%1' is a reserved word and cannot be a login name").arg(login)));
    }
    EXPECT_EQ(grants("PUBLIC"), before);
    EXPECT_EQ(grants("USER"), 0);
    EXPECT_EQ(grants("ALL"), 0);
}

// The administrator zqCreateDb makes on the server, not SYSDBA, makes,
// changes and drops logins: his user administration works with the role
// RDB$ADMIN, which his database grants him and which taking his own rights
// again does not take away. A database that lost the grant says what to do,
// and its upgrade gives it back.
TEST(DbUserManagerAdministrator, TheCreatedAdministratorManagesLogins)
{
    ZQ_REQUIRE_SERVER();
    // The server writes the database as its own user.
    zq::test::TempDir dir("/var/tmp/zqdesk-fb", "zqadm", zq::test::TempDir::Access::Everyone);
    const int tag = QRandomGenerator::global()->bounded(100000, 999999);
    const std::string admin = "ZQT_ADM_" + std::to_string(tag);
    // The quote in the password has to survive the creation, the connection texts and the upgrade
    // below.
    const std::string adminPassword = "Adm'" + std::to_string(tag);
    const QString colleague = QStringLiteral("ZQT_COL_%1").arg(tag);
    const QString second = QStringLiteral("ZQT_SEC_%1").arg(tag);
    const std::string database = "localhost:" + (dir.path() / "office.fdb").string();
    const zq::fb::Target sysdba {database, "SYSDBA", zq::test::serverAdminPassword()};
    // Whatever fails, the logins and the database go at the end.
    struct Cleanup {
        zq::fb::Target server;
        std::vector<std::string> logins;
        // The logins go before the database, since dropping the database ends the session. Each
        // has its own try, so one that was never created does not keep the others from being
        // removed.
        ~Cleanup()
        {
            try {
                zq::fb::FbSession s = zq::fb::FbSession::attach(server);
                for (const std::string& login : logins) {
                    try {
                        s.executeLoginStatement("DROP USER \"" + login + "\"", "removing the login");
                    } catch (const zq::fb::FbError&) {
                    }
                }
                s.dropDatabase();
            } catch (const zq::fb::FbError&) {
            }
        }
    } cleanup {sysdba, {admin, colleague.toStdString(), second.toStdString()}};
    zq::fb::CreateOptions options;
    options.adminName = admin;
    options.adminPassword = adminPassword;
    options.countriesFile.clear();
    const zq::fb::CreateReport report = zq::fb::createDatabase(sysdba, zq::test::schemaDir(), options);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(report.warnings.empty()) << report.warnings.front();
    {
        // As the program connects: the main connection without a role, the
        // user administration with RDB$ADMIN.
        CExtDatabase main(CExtDatabase::Firebird);
        ASSERT_TRUE(main.OpenEx(QString::fromStdString(zq::test::odbcConnectString(database, admin, adminPassword))));
        CExtDatabase withRole(CExtDatabase::Firebird);
        ASSERT_TRUE(withRole.OpenEx(QString::fromStdString(zq::test::odbcConnectString(database, admin, adminPassword)
                                                           + "ROLE=RDB$ADMIN")));
        // Firebird lets a user connect with a role he does not hold and leaves the role at NONE. A
        // successful open therefore proves nothing, and the server is asked for the role in force.
        EXPECT_EQ(withRole.SQL2String(QStringLiteral("SELECT CURRENT_ROLE FROM RDB$DATABASE"), true).trimmed(),
                  QStringLiteral("RDB$ADMIN"));
        withRole.Close();

        zq::cattest::FixedUserContext context;
        context.db = &main;
        context.user = QString::fromStdString(admin);
        context.password = QString::fromStdString(adminPassword);
        context.database = QString::fromStdString(database);
        CZQDynDBUserManager manager;
        manager.SetContext(&context);
        manager.AddStatement(QStringLiteral("GRANT SELECT ON AOPTION TO %user%"));
        // Firebird records membership of a role in the same table as rights: the role stands in
        // RDB$RELATION_NAME and the privilege is 'M'. The result is the count as text, "1" or "0".
        const auto holdsRole = [&main, &admin] {
            return main.SQL2String(QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = '%1' AND "
                                                  "RDB$RELATION_NAME = 'RDB$ADMIN' AND RDB$PRIVILEGE = 'M'")
                                       .arg(QString::fromStdString(admin)),
                                   true)
                .trimmed();
        };

        manager.CreateUser(colleague, QStringLiteral("col-pw"));
        EXPECT_EQ(manager.UserExists(colleague), 1);
        manager.GrantPermissions(colleague);
        // "Update local DB permissions" with the administrator's own row marked too.
        manager.GrantPermissions(QString::fromStdString(admin));
        // GrantPermissions starts by revoking what the login holds. The role must outlast that, or
        // the administrator could not create the second login next.
        EXPECT_EQ(holdsRole(), QStringLiteral("1"));
        manager.CreateUser(second, QStringLiteral("sec-pw"));
        EXPECT_EQ(manager.UserExists(second), 1);
        manager.DropUser(second);
        EXPECT_EQ(manager.UserExists(second), 0);

        // A database made before the grant: the refusal says what to do.
        main.ExecuteSQL(QStringLiteral("REVOKE RDB$ADMIN FROM USER %1").arg(QString::fromStdString(admin)));
        EXPECT_EQ(holdsRole(), QStringLiteral("0"));
        try {
            manager.DropUser(colleague);
            ADD_FAILURE() << "dropped without the role";
        } catch (const CZQException& e) {
            EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("zqCreateDb --upgrade"))) << e.GetMessage().toStdString();
        }
        // SEC$USERS shows an ordinary user only his own row, so without the role the administrator
        // could not see the colleague. SYSDBA is asked instead.
        EXPECT_EQ(zq::fb::FbSession::attach(sysdba).queryValue("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = '"
                                                               + colleague.toStdString() + "'"),
                  "1");
        main.Close();

        // The upgrade, run by the administrator, grants it again.
        const auto warnings = zq::fb::upgradeDatabase({database, admin, adminPassword}, zq::test::schemaDir()).warnings;
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        // The manager's context points at the object main, so opening that same object again is
        // enough, and the manager needs no new context.
        ASSERT_TRUE(main.OpenEx(QString::fromStdString(zq::test::odbcConnectString(database, admin, adminPassword))));
        EXPECT_EQ(holdsRole(), QStringLiteral("1"));
        manager.DropUser(colleague);
        EXPECT_EQ(manager.UserExists(colleague), 0);
        // Firebird refuses to drop a database that others are attached to. The connection
        // therefore ends here, before cleanup runs at the end of the test.
        main.Close();
    }
}
