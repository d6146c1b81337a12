// A session with a server's services manager (the embedded engine's for a
// local file): the database properties the server's own tools set (gfix)
// and the header they read (gstat), as a login of the server.
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <string>
#include <vector>

namespace zq::fb {

class ServiceSession {
public:
    // Attaches to the manager of `target`'s server as `target.user`;
    // throws FbError where the manager refuses.
    explicit ServiceSession(const Target& target);
    ~ServiceSession();
    ServiceSession(const ServiceSession&) = delete;
    ServiceSession& operator=(const ServiceSession&) = delete;

    // The database's path as this manager knows it.
    const std::string& path() const { return m_path; }

    // Runs `action` (an action tag and its items, the database's name
    // first) to its end and returns what it printed; throws FbError with
    // the server's answer where it failed.
    std::string run(const std::vector<char>& action);

private:
    unsigned int m_handle = 0;  // isc_svc_handle
    std::string m_path;
};

// An action's items: the database's name, a one-byte and a four-byte value.
void addDatabaseName(std::vector<char>& action, const std::string& path);
void addServiceByte(std::vector<char>& action, char tag, char value);
void addServiceNumber(std::vector<char>& action, char tag, unsigned int value);

} // namespace zq::fb
