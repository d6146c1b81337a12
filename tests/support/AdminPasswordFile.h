// Where tests find the local server's administrator password: the file
// ZQ_FB_ADMIN_PASSWORD_FILE names, else the one scripts/setup.sh writes into
// the user's configuration folder. Header-only: the test home reads it
// before it moves HOME, the scratch databases when they attach.
#pragma once

#include <cstdlib>
#include <filesystem>

namespace zq::test {

inline std::filesystem::path adminPasswordFile()
{
    if (const char* file = std::getenv("ZQ_FB_ADMIN_PASSWORD_FILE"))
        return file;
    const char* home = std::getenv("HOME");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path config = xdg && *xdg ? std::filesystem::path(xdg)
                                                     : std::filesystem::path(home ? home : "/root") / ".config";
    return config / "zqdesk" / "fbadmin";
}

} // namespace zq::test
