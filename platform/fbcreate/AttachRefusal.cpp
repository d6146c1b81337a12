// The refusals of a make or attach said in the command's own words.
#include "platform/fbcreate/AttachRefusal.h"

#include "platform/fbcreate/AsciiUpper.h"

#include <ibase.h>

namespace zq::fb {

std::string existingDatabaseFile(const std::string& database)
{
    return "the database file " + database + " exists already; it is not overwritten";
}

void rethrowAttachRefusal(const FbError& e, const Target& target)
{
    const std::string msg = e.what();
    if (target.isServer() && (msg.find("network request") != std::string::npos
                              || (msg.find("connection") != std::string::npos && msg.find("refused") != std::string::npos))) {
        const std::string host = target.database.substr(0, target.database.find(':'));
        throw FbError("the database server " + host + " cannot be reached (" + msg + ")", e.sqlcode(), e.gdscode(),
                      e.codes());
    }
    if (msg.find("no permission for CREATE access to DATABASE") != std::string::npos)
        throw FbError("the login " + AsciiUpper(target.user) + " may not create databases on this server (SYSDBA can allow "
                      "it with GRANT CREATE DATABASE TO USER " + AsciiUpper(target.user) + ")", e.sqlcode(), e.gdscode(),
                      e.codes());
    // A creation on a server path where a file is: the server says its
    // system's error; the same words as for an embedded file.
    if (target.isServer() && e.hasCode(isc_io_create_err) && msg.find("File exists") != std::string::npos)
        throw FbError(existingDatabaseFile(target.database), e.sqlcode(), e.gdscode(), e.codes());
    // The embedded engine of another process holds the file's lock: zqDesk
    // on this database, or another program of the embedded engine.
    if (!target.isServer() && e.hasCode(isc_already_opened))
        throw FbError("the database file " + target.database + " is open in another program (zqDesk on this "
                      "database, or another program using it without a server); close it there first, then run "
                      "this again. Nothing was changed (" + msg + ")",
                      e.sqlcode(), e.gdscode(), e.codes());
    throw e;
}

} // namespace zq::fb
