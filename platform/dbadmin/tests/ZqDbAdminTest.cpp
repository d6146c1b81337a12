// The Firebird user administration on the local server: connecting, listing,
// refusals that never carry a password, and logins made and removed by
// several programs at once.
#include "platform/dbadmin/CZqDbAdmin.h"

#include "tests/support/AdminPasswordFile.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ChildTestProgram.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string PathOf(const std::string& connectName)
{
    return connectName.substr(connectName.find(':') + 1);
}

// What the test of several programs tells each of them: the database the
// logins are administered through and the login to make and remove.
constexpr const char* DatabaseKey = "ZQ_LOGINS_DATABASE";
constexpr const char* LoginKey = "ZQ_LOGINS_NAME";
// Programs making and removing logins beside zqCreateDb, and the rounds of
// each: a login made and removed.
constexpr int Programs = 3;
constexpr int Rounds = 6;
constexpr int ProgramMs = 240000;

// Runs zqCreateDb on the local server: a new database `database` with the
// new login `admin` as its administrator, as an office is set up.
std::unique_ptr<QProcess> StartCreateDb(const std::string& admin, const std::filesystem::path& passwordFile,
                                        const std::string& database)
{
    auto create = std::make_unique<QProcess>();
    create->setProcessChannelMode(QProcess::MergedChannels);
    create->start(zq::test::ProgramDir() + QStringLiteral("zqCreateDb"),
                  {QStringLiteral("--admin"), QString::fromStdString(admin), QStringLiteral("--password-file"),
                   QString::fromStdString(passwordFile.string()), QStringLiteral("--server-password-file"),
                   QString::fromStdString(zq::test::adminPasswordFile().string()), QString::fromStdString(database)});
    return create;
}

} // namespace

TEST(ZqDbAdmin, RefusesBadNamesWithoutTouchingTheServer)
{
    CZqDbAdmin admin;
    EXPECT_THROW(admin.Connect("localhost", "SYSDBA", "x"), CZqDbAdminError) << "no database given";
    EXPECT_THROW(admin.CreateUser("ANNA", "pw", "", "", ""), CZqDbAdminError) << "not connected";
    for (const char* bad : {"", "1A", "A B", "A\"B", "A;B", "toolongtoolongtoolongtoolongtool"})
        EXPECT_THROW(CZqDbAdmin::QuoteUserName(bad), CZqDbAdminError) << bad;
    EXPECT_THROW(CZqDbAdmin::QuoteLiteral(std::string("a\0b", 3)), CZqDbAdminError);
}

// A login named PUBLIC would be everybody in the grants that name it; USER,
// ALL and the other reserved words change the statements.
TEST(ZqDbAdmin, ReservedWordsAreNoLoginNames)
{
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"PUBLIC", false}, {"public", false}, {"Public", false}, {"USER", false}, {"user", false},
        {"ALL", false},    {"All", false},    {"SELECT", false}, {"GRANT", false}, {"CURRENT_USER", false},
        {"RDB$DB_KEY", false}, {"Anna", true}, {"PUBLIC1", true}, {"USERS", true}, {"ALLAN", true},
        {"SYSDBA", true},  {"X$Y", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CZqDbAdmin::IsValidUserName(c.name), c.valid);
        if (c.valid) {
            EXPECT_NO_THROW(CZqDbAdmin::QuoteUserName(c.name));
        } else {
            try {
                CZqDbAdmin::QuoteUserName(c.name);
                ADD_FAILURE() << "accepted";
            } catch (const CZqDbAdminError& e) {
                EXPECT_NE(std::string(e.what()).find("is a reserved word"), std::string::npos) << e.what();
            }
        }
    }
}

TEST(ZqDbAdmin, ListsLoginsAndKeepsPasswordsOutOfErrors)
{
    ZQ_REQUIRE_SERVER();
    zq::test::ScratchDatabase scratch(zq::test::ScratchDatabase::Kind::Server);
    const std::string password = zq::test::serverAdminPassword();
    CZqDbAdmin admin;
    admin.SetDatabase(PathOf(scratch.connectName()));
    try {
        admin.Connect("localhost", "SYSDBA", "wrong-secret-123");
        FAIL() << "a wrong password must be refused";
    } catch (const CZqDbAdminError& e) {
        EXPECT_EQ(std::string(e.what()).find("wrong-secret-123"), std::string::npos);
    }
    admin.Connect("localhost", "SYSDBA", password);
    std::vector<std::string> users;
    admin.ListUsers(users);
    EXPECT_NE(std::find(users.begin(), users.end(), "SYSDBA"), users.end());
    const std::string secret = "se'cr\"et-77";
    try { // left over from an interrupted run
        admin.DropUser("zqt_admin_probe");
    } catch (const CZqDbAdminError&) {
    }
    admin.CreateUser("zqt_admin_probe", secret, "Ann", "", "O'Neil");
    admin.ListUsers(users);
    EXPECT_NE(std::find(users.begin(), users.end(), "ZQT_ADMIN_PROBE"), users.end());
    try {
        admin.CreateUser("ZQT_ADMIN_PROBE", secret, "", "", "");
        FAIL() << "an existing login cannot be created again";
    } catch (const CZqDbAdminError& e) {
        EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos);
    }
    admin.DropUser("zqt_admin_probe");
    admin.ListUsers(users);
    EXPECT_EQ(std::find(users.begin(), users.end(), "ZQT_ADMIN_PROBE"), users.end());
    EXPECT_THROW(admin.DropUser("zqt_admin_probe"), CZqDbAdminError);
}

// One of the programs of the test below, never run on its own: makes a login
// with the server's administration role, as zqCreateDb does, and removes it
// with the user administration, again and again.
TEST(ZqDbAdmin, DISABLED_OneOfSeveralProgramsMakingLogins)
{
    const char* database = std::getenv(DatabaseKey);
    const char* login = std::getenv(LoginKey);
    if (!database || !login)
        GTEST_SKIP() << "one of the programs of ZqDbAdmin.LoginsAreMadeAndRemovedBySeveralProgramsAtOnce";
    zq::fb::FbSession session = zq::fb::FbSession::attach({std::string("localhost:") + database, "SYSDBA",
                                                           zq::test::serverAdminPassword()});
    CZqDbAdmin admin;
    admin.SetDatabase(database);
    admin.Connect("localhost", "SYSDBA", zq::test::serverAdminPassword());
    for (int round = 1; round <= Rounds; ++round) {
        try {
            session.executeLoginStatement(std::string("CREATE USER \"") + login + "\" PASSWORD 'Many-pw1' GRANT ADMIN ROLE",
                                          std::string("creating the login ") + login);
            admin.DropUser(login);
        } catch (const std::exception& e) {
            FAIL() << "round " << round << ": " << e.what();
        }
    }
}

// Logins are kept in the server's one security database: programs making and
// removing logins at once meet each other's changes there (the server
// refuses a commit as a deadlock or an update conflict; logins with the
// server's administration role, which zqCreateDb makes, meet every few
// rounds). Several programs make and remove such logins while two zqCreateDb
// make an office's database each with its administrator's login beside
// them: none of them fails.
TEST(ZqDbAdmin, LoginsAreMadeAndRemovedBySeveralProgramsAtOnce)
{
    ZQ_REQUIRE_SERVER();
    zq::test::ScratchDatabase scratch(zq::test::ScratchDatabase::Kind::Server);
    // The server writes the offices' databases as its own user.
    zq::test::TempDir offices("/var/tmp/zqdesk-fb", "zqlogins", zq::test::TempDir::Access::Everyone);
    zq::test::TempDir secrets(std::filesystem::temp_directory_path(), "zqlogins");
    const std::string tag = std::to_string(::getpid());
    const auto chiefPassword = secrets.path() / "chief";
    std::ofstream(chiefPassword) << "Chief-" << tag << '\n';
    ::chmod(chiefPassword.c_str(), 0600);
    const std::vector<std::string> chiefs {"ZQT_MANYADM_" + tag + "_1", "ZQT_MANYADM_" + tag + "_2"};
    std::vector<std::string> logins = chiefs;
    for (int i = 1; i <= Programs; ++i)
        logins.push_back("ZQT_MANY_" + tag + "_" + std::to_string(i));
    // Whatever fails, the logins and the offices' databases go at the end.
    struct Cleanup {
        zq::fb::FbSession session;
        std::vector<std::string> logins;
        std::filesystem::path offices;
        ~Cleanup()
        {
            for (const std::string& login : logins) {
                try {
                    if (session.queryValue("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = '" + login + "'") != "0")
                        session.executeLoginStatement("DROP USER \"" + login + "\"", "removing the login " + login);
                } catch (const zq::fb::FbError& e) {
                    ADD_FAILURE() << e.what();
                }
            }
            for (const char* office : {"office1.fdb", "office2.fdb"}) {
                try {
                    zq::fb::FbSession::attach({"localhost:" + (offices / office).string(), "SYSDBA",
                                               zq::test::serverAdminPassword()})
                        .dropDatabase();
                } catch (const zq::fb::FbError&) {
                    // not made
                }
            }
        }
    } cleanup {scratch.attach(), logins, offices.path()};

    std::vector<std::unique_ptr<QProcess>> programs;
    for (int i = 1; i <= Programs; ++i) {
        QProcessEnvironment told;
        told.insert(QString::fromLatin1(DatabaseKey), QString::fromStdString(PathOf(scratch.connectName())));
        told.insert(QString::fromLatin1(LoginKey), QString::fromStdString(logins[chiefs.size() + std::size_t(i) - 1]));
        programs.push_back(
            zq::test::StartChildTestProgram(QStringLiteral("ZqDbAdmin.DISABLED_OneOfSeveralProgramsMakingLogins"), told));
    }
    std::vector<std::unique_ptr<QProcess>> creates;
    for (std::size_t i = 0; i < chiefs.size(); ++i)
        creates.push_back(StartCreateDb(chiefs[i], chiefPassword,
                                        "localhost:" + (offices.path() / ("office" + std::to_string(i + 1) + ".fdb")).string()));
    for (const auto& create : creates) {
        EXPECT_TRUE(create->waitForFinished(ProgramMs));
        const std::string output = create->readAll().toStdString();
        EXPECT_EQ(create->exitCode(), 0) << output;
    }
    for (const auto& program : programs) {
        EXPECT_TRUE(program->waitForFinished(ProgramMs));
        const std::string output = program->readAll().toStdString();
        EXPECT_EQ(program->exitCode(), 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    }
}
