// The temporary home of a test process.
#include "tests/support/TestHome.h"

#include "tests/support/AdminPasswordFile.h"
#include "tests/support/TempDir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace zq::test {

namespace {

void SetFolder(const char* variable, const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    ::setenv(variable, folder.c_str(), 1);
}

} // namespace

TestHome::TestHome()
{
    // The server tests still need the administrator password setup.sh keeps
    // in the real home.
    if (!std::getenv("ZQ_FB_ADMIN_PASSWORD_FILE")) {
        const std::filesystem::path admin = adminPasswordFile();
        std::error_code ec;
        if (std::filesystem::exists(admin, ec))
            ::setenv("ZQ_FB_ADMIN_PASSWORD_FILE", admin.c_str(), 1);
    }
    m_root = makeTempDir(std::filesystem::temp_directory_path(), "zqtest-home");
    const std::filesystem::path home = m_root / "home";
    SetFolder("HOME", home);
    SetFolder("XDG_CONFIG_HOME", home / ".config");
    SetFolder("XDG_DATA_HOME", home / ".local" / "share");
    SetFolder("XDG_CACHE_HOME", home / ".cache");
    SetFolder("XDG_STATE_HOME", home / ".local" / "state");
    // Temporary files too (the embedded scratch databases among them): a
    // program ended by a signal takes them along with its home.
    SetFolder("TMPDIR", m_root / "tmp");
    const std::filesystem::path runtime = m_root / "runtime";
    SetFolder("XDG_RUNTIME_DIR", runtime);
    if (::chmod(runtime.c_str(), 0700) != 0)
        throw std::runtime_error("cannot restrict " + runtime.string());
}

TestHome::~TestHome() { Remove(); }

void TestHome::Remove() noexcept
{
    if (m_removed.exchange(true))
        return;
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}

} // namespace zq::test
