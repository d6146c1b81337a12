// Statements on the server's logins: a conflict with another program's change
// is told from every other refusal, which ends at once; the error says how
// often it was tried and never holds the statement or its password.
#include "platform/fbcreate/LoginStatement.h"
#include "tests/support/ScratchDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A status vector's string arguments are pointers.
ISC_STATUS Text(const char* text)
{
    return reinterpret_cast<ISC_STATUS>(text);
}

} // namespace

TEST(LoginStatement, AConflictWithAnotherChangeIsToldFromOtherRefusals)
{
    const struct {
        const char* what;
        std::vector<ISC_STATUS> status;
        bool conflict;
    } cases[] = {
        {"a deadlock at the commit",
         {isc_arg_gds, isc_deadlock, isc_arg_gds, isc_update_conflict, isc_arg_gds, isc_concurrent_transaction,
          isc_arg_number, 6463, isc_arg_end},
         true},
        {"an update conflict alone", {isc_arg_gds, isc_update_conflict, isc_arg_end}, true},
        {"after a counted string",
         {isc_arg_gds, isc_random, isc_arg_cstring, 3, Text("abc"), isc_arg_gds, isc_deadlock, isc_arg_end}, true},
        {"a login that does not exist", {isc_arg_gds, isc_random, isc_arg_string, Text("record not found"), isc_arg_end},
         false},
        {"the conflict's code as a number", {isc_arg_gds, isc_random, isc_arg_number, isc_deadlock, isc_arg_end}, false},
        {"a conflict only warned of", {isc_arg_gds, 0, isc_arg_warning, isc_deadlock, isc_arg_end}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(zq::fb::isUpdateConflict(c.status.data()), c.conflict);
    }
    const ISC_STATUS conflict[] = {isc_arg_gds, isc_deadlock, isc_arg_gds, isc_update_conflict, isc_arg_end};
    EXPECT_EQ(zq::fb::loginStatementError("creating the login ANNA", {false, zq::fb::LoginStatementTries}, conflict),
              "creating the login ANNA failed after " + std::to_string(zq::fb::LoginStatementTries)
                  + " tries: deadlock; update conflicts with concurrent update");
    EXPECT_EQ(zq::fb::loginStatementError("creating the login ANNA", {false, 1}, conflict),
              "creating the login ANNA failed: deadlock; update conflicts with concurrent update");
}

// Making a login that exists already is refused at once, and the refusal
// holds the server's answer, not the statement with its password.
TEST(LoginStatement, AnotherRefusalEndsAtOnceWithoutTheStatement)
{
    ZQ_REQUIRE_SERVER();
    zq::test::ScratchDatabase db(zq::test::ScratchDatabase::Kind::Server);
    zq::fb::FbSession session = db.attach();
    const std::string login = "ZQT_LS_" + std::to_string(::getpid());
    const std::string secret = "Se''cret-" + std::to_string(::getpid());
    const std::string create = "CREATE USER " + login + " PASSWORD '" + secret + "'";
    session.executeLoginStatement(create, "creating the login " + login);
    struct Drop {
        zq::fb::FbSession& session;
        std::string login;
        ~Drop()
        {
            try {
                session.executeLoginStatement("DROP USER " + login, "removing the login " + login);
            } catch (const zq::fb::FbError& e) {
                ADD_FAILURE() << e.what();
            }
        }
    } drop {session, login};
    try {
        session.executeLoginStatement(create, "creating the login " + login);
        ADD_FAILURE() << "made twice";
    } catch (const zq::fb::FbError& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("creating the login " + login + " failed: ", 0), 0u) << text;
        EXPECT_EQ(text.find("cret-"), std::string::npos) << text;
        EXPECT_EQ(text.find("CREATE USER"), std::string::npos) << text;
    }
}
