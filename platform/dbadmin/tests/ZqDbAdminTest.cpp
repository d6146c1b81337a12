// The Firebird user administration on the local server: connecting, listing,
// and refusals that never carry a password.
#include "platform/dbadmin/CZqDbAdmin.h"

#include "tests/support/ScratchDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::string PathOf(const std::string& connectName)
{
    return connectName.substr(connectName.find(':') + 1);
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
