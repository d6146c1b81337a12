// The role the program's user administration needs in a database, given to
// its administrator by a new database and by every upgrade.
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <string>
#include <vector>

namespace zq::fb {

// The program's user administration attaches as the administrator with the
// role RDB$ADMIN, which a login holds only in the databases that grant it:
// without it the server refuses every CREATE USER and DROP USER. The grant
// is given again harmlessly. The server lets only logins that also hold its
// own administration role manage logins; a warning says when this one does
// not. Nothing for SYSDBA or a name that is no plain login.
void grantAdministration(FbSession& session, const std::string& admin, std::vector<std::string>& warnings);

} // namespace zq::fb
