// Settings of the server function libraries, read from a small key = value
// file on the server machine and re-read when that file changes.
#pragma once

#include <string>
#include <string_view>

namespace zq::server {

struct ServerSettings {
    std::string logFile;     // where Zqlog appends; empty: logging is off
    bool logIfnull = false;  // IFNULL writes one line per call when set
    std::string filesBase;   // directory the file functions work beneath; empty: they refuse
};

// The file the settings come from: $ZQ_SERVER_CONF, else the default path.
std::string settingsPath();
inline constexpr const char* kDefaultSettingsPath = "/etc/firebird/3.0/zqdesk-server.conf";

ServerSettings parseSettings(std::string_view text);

// The current settings. The file is looked at again twice a second, so a
// changed file takes effect within a second without restarting the server.
// Each thread keeps its own copy meanwhile, so concurrent callers do not contend;
// a change one thread has seen is seen by every thread's next call. The
// reference stays valid until the same thread calls again.
const ServerSettings& currentSettings();

// Forgets what was read, so the next call reads the file again.
void forgetSettings();

} // namespace zq::server
