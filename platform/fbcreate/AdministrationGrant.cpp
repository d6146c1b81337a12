// RDB$ADMIN in the database for its administrator.
#include "platform/fbcreate/AdministrationGrant.h"

#include "platform/fbcreate/AsciiUpper.h"
#include "platform/fbcreate/LoginName.h"
#include "platform/fbcreate/SqlLiteral.h"

namespace zq::fb {

// Grants the database role, then reads the login's server-wide admin flag. The name checks come
// first because the login is spliced into the statement in quotes, where case counts: anna is
// granted as ANNA. A flag other than 1 adds a warning; no row for the login adds none.
void grantAdministration(FbSession& session, const std::string& admin, std::vector<std::string>& warnings)
{
    if (!isValidLoginName(admin) || isReservedLoginName(admin) || sameLogin(admin, "SYSDBA"))
        return;
    const std::string login = AsciiUpper(admin);
    session.execute("GRANT RDB$ADMIN TO USER \"" + login + "\"");
    const auto serverAdmin = session.queryColumn("SELECT IIF(SEC$ADMIN, 1, 0) FROM SEC$USERS WHERE SEC$USER_NAME = "
                                                 + SqlLiteral(login));
    if (!serverAdmin.empty() && serverAdmin.front() != "1")
        warnings.push_back("the administrator " + login + " cannot make logins in the program until SYSDBA gives it "
                           "the server's administration role: ALTER USER " + login + " GRANT ADMIN ROLE");
}

} // namespace zq::fb
