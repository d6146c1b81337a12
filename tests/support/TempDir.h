// Test helpers for files: a fresh temporary folder removed with everything in
// it when the object goes, and reading a whole file. Header-only, so test
// programs that do not link the support library can use them too.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace zq::test {

// Makes a new folder "<prefix>-XXXXXX" below parent (created when missing).
inline std::filesystem::path makeTempDir(const std::filesystem::path& parent, const std::string& prefix)
{
    std::filesystem::create_directories(parent);
    std::string templ = (parent / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("cannot create a temporary folder in " + parent.string());
    return templ;
}

class TempDir {
public:
    enum class Access { Owner, Everyone };

    // Access::Everyone opens the folder to all users: the database server
    // writes there under its own user.
    explicit TempDir(const std::filesystem::path& parent, const std::string& prefix = "zqtest",
                     Access access = Access::Owner)
        : m_path(makeTempDir(parent, prefix))
    {
        if (access == Access::Everyone)
            ::chmod(m_path.c_str(), 0777);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The whole file as bytes; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace zq::test
