#include "tests/support/ScratchDatabase.h"

#include "tests/support/AdminPasswordFile.h"

#include "platform/fbcreate/FbDatabaseCreator.h"
#include "platform/fbcreate/SchemaSteps.h"

#include <dlfcn.h>
#include <ibase.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zq::test {
namespace {

std::string readFirstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// A hash of the schema scripts and steps: a template made from other scripts is never used.
std::string schemaFingerprint(const std::filesystem::path& dir)
{
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const std::string& bytes) {
        for (unsigned char c : bytes) {
            h ^= c;
            h *= 1099511628211ull;
        }
    };
    // The creation step adds to what the scripts make: a rebuilt creation
    // library makes a new template too.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&zq::fb::schemaScripts), &info) && info.dli_fname) {
        struct stat st{};
        if (::stat(info.dli_fname, &st) == 0)
            mix(std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec));
    }
    for (const auto& script : zq::fb::schemaScripts(dir)) {
        mix(script.filename().string());
        mix(readFile(script));
    }
    for (const auto& step : zq::fb::schemaSteps(dir)) {
        mix(step.file.filename().string());
        mix(readFile(step.file));
    }
    std::ostringstream out;
    out << std::hex << h;
    return out.str();
}

// A scratch database holds no countries: tests bring the few classifications
// they need (the schema tests look at the countries of a new database).
zq::fb::CreateOptions scratchOptions()
{
    zq::fb::CreateOptions options;
    options.countriesFile.clear();
    return options;
}

// Holds "<file>.lock" exclusively while a file is made: test programs run
// side by side, and the first makes what the others then use.
class FileLock
{
public:
    explicit FileLock(const std::filesystem::path& file)
    {
        const std::string name = file.string() + ".lock";
        m_fd = ::open(name.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (m_fd < 0)
            throw zq::fb::FbError("cannot open " + name);
        ::flock(m_fd, LOCK_EX);
    }
    ~FileLock()
    {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd = -1;
};

// Creating a database from the scripts takes a second or two; tests need
// dozens. The first test makes a template file (under a lock, since ctest runs
// test programs side by side) and every scratch database is a copy of it.
std::filesystem::path templateDatabase()
{
    const char* binary = std::getenv("ZQ_BINARY_DIR");
    const std::filesystem::path dir = binary ? std::filesystem::path(binary) / "test-templates"
                                             : std::filesystem::temp_directory_path() / "zqdesk-templates";
    std::filesystem::create_directories(dir);
    // The scripts do not change while the tests run: hash them once.
    static const std::string fingerprint = schemaFingerprint(schemaDir());
    const std::filesystem::path file = dir / ("schema-" + fingerprint + ".fdb");
    const FileLock lock(file);
    if (!std::filesystem::exists(file)) {
        const std::filesystem::path work = dir / ("building-" + std::to_string(::getpid()) + ".fdb");
        std::error_code ec;
        std::filesystem::remove(work, ec);
        zq::fb::Target t;
        t.database = work.string();
        zq::fb::createDatabase(t, schemaDir(), scratchOptions());
        std::filesystem::rename(work, file);
    }
    return file;
}

bool useTemplate() { return std::getenv("ZQ_FIXTURE_NO_TEMPLATE") == nullptr; }

// The server's scratch folder (open to the server's own user).
constexpr const char* ServerFolder = "/var/tmp/zqdesk-fb";

// Kept databases of a name made from other schemas (another tree, an older
// build) that nobody opened for a day: their disk goes back.
void removeUnusedKept(const std::filesystem::path& dir, const std::string& name)
{
    const auto dayAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string file = entry.path().filename().string();
        if (file.rfind(name + "-", 0) != 0 || entry.path().extension() != ".fdb")
            continue;
        std::error_code timeError;
        const auto written = std::filesystem::last_write_time(entry.path(), timeError);
        if (!timeError && written < dayAgo)
            std::filesystem::remove(entry.path(), timeError);
    }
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
    const std::filesystem::path file = adminPasswordFile();
    if (std::getenv("ZQ_FB_ADMIN_PASSWORD_FILE") || std::filesystem::exists(file))
        return readFirstLine(file);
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

// The server runs as its own user: its folder must be open to it.
ScratchDatabase::ScratchDatabase(Kind kind)
    : m_kind(kind),
      m_dir(std::in_place, kind == Kind::Embedded ? std::filesystem::temp_directory_path() : ServerFolder, "zqdb",
            kind == Kind::Embedded ? TempDir::Access::Owner : TempDir::Access::Everyone),
      m_file(m_dir->path() / "test.fdb")
{
    // On failure the folder goes with m_dir.
    if (useTemplate()) {
        std::filesystem::copy_file(templateDatabase(), m_file);
        // A server database file is opened by the server's own user.
        ::chmod(m_file.c_str(), kind == Kind::Server ? 0666 : 0600);
    } else {
        zq::fb::createDatabase(target(), schemaDir(), scratchOptions());
    }
}

ScratchDatabase::ScratchDatabase(const std::string& name, const std::function<void(zq::fb::FbSession&)>& seed)
    : m_kind(Kind::Server)
{
    const std::filesystem::path dir = std::filesystem::path(ServerFolder) / "kept";
    std::filesystem::create_directories(dir);
    ::chmod(dir.c_str(), 0777);
    // The template's name carries the schema's fingerprint.
    const std::filesystem::path source = templateDatabase();
    const std::string schema = source.stem().string().substr(std::string("schema-").size());
    m_file = dir / (name + "-" + schema + ".fdb");
    const FileLock lock(m_file);
    if (std::filesystem::exists(m_file))
        return;
    removeUnusedKept(dir, name);
    const std::filesystem::path work = dir / (name + "-building-" + std::to_string(::getpid()) + ".fdb");
    std::error_code ec;
    std::filesystem::remove(work, ec);
    std::filesystem::copy_file(source, work);
    ::chmod(work.c_str(), 0666);
    try {
        zq::fb::Target t = target();
        t.database = "localhost:" + work.string();
        auto session = zq::fb::FbSession::attach(t);
        if (seed)
            seed(session);
    } catch (...) {
        std::filesystem::remove(work, ec);
        throw;
    }
    std::filesystem::rename(work, m_file);
}

ScratchDatabase::~ScratchDatabase()
{
    if (!m_dir)
        return;  // kept for the next run
    try {
        attach().dropDatabase();
    } catch (...) {
        // the folder is removed all the same (m_dir)
    }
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

zq::fb::FbSession ScratchDatabase::attachWhenFree() const { return zq::test::attachWhenFree(target()); }

zq::fb::FbSession attachWhenFree(const zq::fb::Target& who)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        try {
            return zq::fb::FbSession::attach(who);
        } catch (const zq::fb::FbError& e) {
            if (e.gdscode() != isc_shutdown || std::chrono::steady_clock::now() > deadline)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the poll's pace
    }
}

std::string odbcConnectString(const std::string& database, const std::string& user, const std::string& password)
{
    std::string s = "DRIVER=ZqFirebird;DBNAME=" + database + ";UID=" + user + ";";
    if (!password.empty()) {
        std::string quoted;
        for (char c : password)
            quoted += c == '}' ? std::string("}}") : std::string(1, c);
        s += "PWD={" + quoted + "};";
    }
    return s;
}

std::string odbcConnectString(const ScratchDatabase& db)
{
    const zq::fb::Target t = db.target();
    return odbcConnectString(db.connectName(), t.user, t.password);
}

std::string RegisterIfMissing(std::int64_t rID)
{
    const std::string n = std::to_string(rID);
    return "INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, UMASK, \"TYPE\") SELECT " + n
           + ", 'LINKED " + n + "', 'ACCOUNT', 1, 1, 104, 0, 0 FROM RDB$DATABASE WHERE NOT EXISTS "
             "(SELECT 1 FROM REGISTRATION WHERE ID = " + n + ")";
}

} // namespace zq::test
