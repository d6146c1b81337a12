#include "tests/support/ScratchDatabase.h"

#include "platform/fbcreate/FbDatabaseCreator.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace zq::test {
namespace {

std::filesystem::path makeTempDir(const std::filesystem::path& parent)
{
    std::filesystem::create_directories(parent);
    std::string templ = (parent / "zqdb-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        throw zq::fb::FbError("cannot create a temporary folder in " + parent.string());
    return templ;
}

std::string readFirstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

std::filesystem::path sourceDir()
{
    if (const char* env = std::getenv("ZQ_SOURCE_DIR"))
        return env;
    return ZQ_SOURCE_DIR_DEFAULT;
}

std::filesystem::path schemaDir() { return sourceDir() / "schema"; }

std::string serverAdminPassword()
{
    if (const char* file = std::getenv("ZQ_FB_ADMIN_PASSWORD_FILE"))
        return readFirstLine(file);
    const char* home = std::getenv("HOME");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path cfg = xdg ? std::filesystem::path(xdg) : std::filesystem::path(home ? home : "/root") / ".config";
    if (std::filesystem::exists(cfg / "zqdesk" / "fbadmin"))
        return readFirstLine(cfg / "zqdesk" / "fbadmin");
    std::ifstream in("/etc/firebird/3.0/SYSDBA.password");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("ISC_PASSWORD=", 0) == 0) {
            std::string pw = line.substr(13);
            if (pw.size() >= 2 && pw.front() == '"' && pw.back() == '"')
                pw = pw.substr(1, pw.size() - 2);
            return pw;
        }
    return {};
}

bool serverAvailable(std::string* why)
{
    static std::once_flag once;
    static bool ok = false;
    static std::string reason;
    std::call_once(once, [] {
        const std::string pw = serverAdminPassword();
        if (pw.empty()) {
            reason = "no administrator password (run scripts/setup.sh)";
            return;
        }
        try {
            zq::fb::Target t{"localhost:employee", "SYSDBA", pw};
            // Any attach answer but "network error" shows a live server; a
            // missing alias is fine.
            auto s = zq::fb::FbSession::attach(t);
            ok = true;
        } catch (const zq::fb::FbError& e) {
            const std::string msg = e.what();
            ok = msg.find("Unable to complete network request") == std::string::npos
                 && msg.find("Your user name and password") == std::string::npos;
            reason = msg;
        }
    });
    if (why)
        *why = reason;
    return ok;
}

ScratchDatabase::ScratchDatabase(Kind kind) : m_kind(kind)
{
    if (kind == Kind::Embedded) {
        m_dir = makeTempDir(std::filesystem::temp_directory_path());
    } else {
        // The server runs as its own user: the folder must be open to it.
        m_dir = makeTempDir("/var/tmp/zqdesk-fb");
        ::chmod(m_dir.c_str(), 0777);
    }
    m_file = m_dir / "test.fdb";
    try {
        zq::fb::createDatabase(target(), schemaDir());
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        throw;
    }
}

ScratchDatabase::~ScratchDatabase()
{
    try {
        attach().dropDatabase();
    } catch (...) {
        // still remove the folder below
    }
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

std::string ScratchDatabase::connectName() const
{
    return m_kind == Kind::Server ? "localhost:" + m_file.string() : m_file.string();
}

zq::fb::Target ScratchDatabase::target() const
{
    zq::fb::Target t;
    t.database = connectName();
    t.user = "SYSDBA";
    if (m_kind == Kind::Server)
        t.password = serverAdminPassword();
    return t;
}

zq::fb::FbSession ScratchDatabase::attach() const { return zq::fb::FbSession::attach(target()); }

} // namespace zq::test
