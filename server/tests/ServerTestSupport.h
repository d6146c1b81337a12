// Helpers for the unit tests of the server libraries: taking over text
// results and pointing the libraries at a settings file of the test's own.
#pragma once

#include "server/ServerSettings.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace zq::server::test {

// The text of a result the server would free, or nullopt for NULL.
inline std::optional<std::string> take(char* result)
{
    if (!result)
        return std::nullopt;
    std::string s(result);
    std::free(result);
    return s;
}

// A temporary folder with a settings file; the libraries read it while the
// object lives.
class TempSettings {
public:
    TempSettings() : m_dir(std::filesystem::temp_directory_path(), "zqsrv"), m_file(m_dir.path() / "server.conf")
    {
        ::setenv("ZQ_SERVER_CONF", m_file.c_str(), 1);
        write("");
    }
    ~TempSettings()
    {
        ::unsetenv("ZQ_SERVER_CONF");
        forgetSettings();
    }
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    void write(const std::string& text)
    {
        std::ofstream(m_file, std::ios::trunc) << text;
        forgetSettings();
    }
    const std::filesystem::path& dir() const { return m_dir.path(); }

private:
    zq::test::TempDir m_dir;
    std::filesystem::path m_file;
};

using zq::test::readFile;

inline void writeFile(const std::filesystem::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

} // namespace zq::server::test
