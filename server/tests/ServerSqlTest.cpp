// The server function libraries as SQL sees them: declared by the schema in a
// real Firebird database (embedded in this process, and on the local server),
// loaded from Firebird's UDF directory and called from SQL.
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;
using zq::test::readFile;
using zq::test::ScratchDatabase;
using zq::test::TempDir;

namespace {

const fs::path kUdfDir = "/usr/lib/x86_64-linux-gnu/firebird/3.0/UDF";
const fs::path kServerSettings = "/etc/firebird/3.0/zqdesk-server.conf";

// Empty when the libraries in Firebird's UDF directory are the ones just built.
std::string installProblem()
{
    for (const char* lib : {"libzqDbFuncs.so", "libzqDbFiles.so"}) {
        const fs::path built = fs::path(ZQ_SERVER_LIB_DIR) / lib;
        const fs::path installed = kUdfDir / lib;
        if (!fs::exists(installed))
            return installed.string() + " is missing";
        if (readFile(built) != readFile(installed))
            return installed.string() + " differs from " + built.string();
    }
    return {};
}

#define ZQ_REQUIRE_INSTALLED_LIBS()                                                            \
    do {                                                                                       \
        const std::string zqProblem_ = installProblem();                                       \
        if (!zqProblem_.empty()) {                                                             \
            if (std::getenv("ZQ_REQUIRE_SERVER"))                                              \
                FAIL() << zqProblem_ << "; run scripts/install-server-libs.sh";                \
            GTEST_SKIP() << zqProblem_ << "; run scripts/install-server-libs.sh <build>/bin";  \
        }                                                                                      \
    } while (0)

// Points the libraries loaded into this process at a settings file.
class ScopedSettingsEnv {
public:
    explicit ScopedSettingsEnv(const fs::path& file) { ::setenv("ZQ_SERVER_CONF", file.c_str(), 1); }
    ~ScopedSettingsEnv() { ::unsetenv("ZQ_SERVER_CONF"); }
    ScopedSettingsEnv(const ScopedSettingsEnv&) = delete;
    ScopedSettingsEnv& operator=(const ScopedSettingsEnv&) = delete;
};

std::string one(zq::fb::FbSession& s, const std::string& expr)
{
    return s.queryValue("SELECT " + expr + " FROM RDB$DATABASE");
}

// The checks that need no settings: blobs, NULL handling and formatting.
void checkTextAndBlobFunctions(zq::fb::FbSession& s)
{
    s.execute("CREATE TABLE UDF_PROBE (ID INTEGER NOT NULL, PICTURE BLOB SUB_TYPE 0)");
    s.execute("INSERT INTO UDF_PROBE (ID, PICTURE) VALUES (1, NULL)");
    s.execute("INSERT INTO UDF_PROBE (ID, PICTURE) VALUES (2, 'hello world')");
    s.execute("INSERT INTO UDF_PROBE (ID, PICTURE) VALUES (3, '')");
    EXPECT_EQ(s.queryColumn("SELECT IFNULL(PICTURE, 0, 1) FROM UDF_PROBE ORDER BY ID"),
              (std::vector<std::string>{"0", "1", "1"}));
    EXPECT_EQ(s.queryColumn("SELECT BLENGTH(PICTURE) FROM UDF_PROBE ORDER BY ID"),
              (std::vector<std::string>{"0", "11", "0"}));
    // A blob longer than one segment: the total length.
    s.execute("UPDATE UDF_PROBE SET PICTURE = LPAD('', 30000, 'x') || LPAD('', 30000, 'y') WHERE ID = 3");
    EXPECT_EQ(s.queryValue("SELECT BLENGTH(PICTURE) FROM UDF_PROBE WHERE ID = 3"), "60000");

    EXPECT_EQ(one(s, "CASE WHEN NONULL(NULL) IS NULL THEN 'null' ELSE '[' || NONULL(NULL) || ']' END"), "[]");
    EXPECT_EQ(one(s, "NONULL('abc')"), "abc");
    EXPECT_EQ(one(s, "'[' || PADLEFT('abc', 5) || ']'"), "[  abc]");
    EXPECT_EQ(one(s, "PADLEFT('abcdef', 3)"), "abc");
    EXPECT_EQ(one(s, "PADRIGHT('abcdef', 3)"), "abc");
    EXPECT_EQ(one(s, "'[' || PADRIGHT('ab', 4) || ']'"), "[ab  ]");
    EXPECT_EQ(one(s, "COALESCE(PADLEFT('abc', NULL), 'null')"), "null");
    EXPECT_EQ(one(s, "DATETIMEFORMAT('yyyy-mm-dd hh:nn:ss dddd', TIMESTAMP '2000-02-29 23:59:58')"),
              "2000-02-29 23:59:58 Tuesday");
    EXPECT_EQ(one(s, "COALESCE(DATETIMEFORMAT('yyyy', NULL), 'null')"), "null");
    EXPECT_EQ(one(s, "NUMBERFORMAT('#,##0.00', ' 1234567.891 ')"), "1,234,567.89");
    EXPECT_EQ(one(s, "STRFORMAT('Dear %n, total %t', 'Smith;10', ';')"), "Dear Smith total 10");
    EXPECT_EQ(one(s, "SQUOTEDSTR('O''Neil')"), "'O''Neil'");
    EXPECT_EQ(one(s, "DQUOTEDSTR('x')"), "\"x\"");
    // The searches of the account lists compare a NULL column as an empty text.
    s.execute("CREATE TABLE UDF_NAMES (ID INTEGER, NAME VARCHAR(40))");
    s.execute("INSERT INTO UDF_NAMES VALUES (1, NULL)");
    s.execute("INSERT INTO UDF_NAMES VALUES (2, 'Smith')");
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM UDF_NAMES WHERE NONULL(NAME) LIKE '%'"), "2");
}

// The file functions beneath `base`, and refusals of names outside it.
void checkFileFunctions(zq::fb::FbSession& s, const fs::path& base, const fs::path& outside)
{
    fs::create_directories(outside);
    fs::create_symlink(outside, base / "out");
    EXPECT_EQ(one(s, "FILE_WRITELN('a.txt', 'first')"), "0");
    EXPECT_EQ(one(s, "FILE_WRITELN('a.txt', 'second')"), "0");
    EXPECT_EQ(one(s, "FILE_WRITE('b.txt', 'bee')"), "0");
    EXPECT_EQ(readFile(base / "a.txt"), "first\r\nsecond\r\n");
    EXPECT_EQ(one(s, "FILE_CONCAT('a.txt,missing.txt,b.txt', 'c.txt')"), "0");
    EXPECT_EQ(readFile(base / "c.txt"), "first\r\nsecond\r\nbee\r\n");
    EXPECT_EQ(one(s, "FILE_RENAME('c.txt', 'b.txt')"), std::to_string(EEXIST));
    EXPECT_EQ(one(s, "FILE_RENAME('c.txt', 'd.txt')"), "0");
    EXPECT_EQ(one(s, "FILE_CREATE('a.txt')"), "0");
    EXPECT_EQ(fs::file_size(base / "a.txt"), 0u);
    EXPECT_EQ(one(s, "FILE_DELETE('b.txt')"), "0");
    EXPECT_FALSE(fs::exists(base / "b.txt"));
    EXPECT_TRUE(fs::exists(base / "d.txt"));
    EXPECT_EQ(one(s, "FILE_WRITE('nodir/x.txt', 'x')"), std::to_string(ENOENT));

    const std::string abs = (outside / "abs.txt").string();
    EXPECT_EQ(one(s, "FILE_WRITE('../x.txt', 'x')"), std::to_string(EACCES));
    EXPECT_EQ(one(s, "FILE_WRITE('" + abs + "', 'x')"), std::to_string(EACCES));
    EXPECT_EQ(one(s, "FILE_WRITE('out/x.txt', 'x')"), std::to_string(ELOOP));
    EXPECT_EQ(one(s, "FILE_CONCAT('../" + base.filename().string() + "/d.txt', 'e.txt')"), std::to_string(EACCES));
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(base.parent_path() / "x.txt"));
}

// Replaces a settings file for the life of the object and puts the old one
// (or none) back; a lock keeps two test runs from mixing their settings.
class SettingsFileOverride {
public:
    explicit SettingsFileOverride(fs::path file) : m_file(std::move(file))
    {
        m_lock = ::open("/var/tmp/zqdesk-server-conf.lock", O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (m_lock >= 0)
            ::flock(m_lock, LOCK_EX);
        if (fs::exists(m_file))
            m_old = readFile(m_file);
    }
    ~SettingsFileOverride()
    {
        std::error_code ec;
        if (m_old)
            std::ofstream(m_file, std::ios::trunc | std::ios::binary) << *m_old;
        else
            fs::remove(m_file, ec);
        if (m_lock >= 0)
            ::close(m_lock); // releases the lock
    }
    SettingsFileOverride(const SettingsFileOverride&) = delete;
    SettingsFileOverride& operator=(const SettingsFileOverride&) = delete;

    bool write(const std::string& text)
    {
        std::ofstream out(m_file, std::ios::trunc | std::ios::binary);
        out << text;
        out.close();
        return static_cast<bool>(out);
    }

private:
    fs::path m_file;
    std::optional<std::string> m_old;
    int m_lock = -1;
};

} // namespace

TEST(ServerFunctionsSql, EmbeddedDatabaseCallsTheInstalledLibraries)
{
    ZQ_REQUIRE_INSTALLED_LIBS();
    // The embedded engine loads the libraries into this process, where they
    // read the settings file named by ZQ_SERVER_CONF.
    const TempDir scoped(fs::temp_directory_path(), "zqsrv", TempDir::Access::Everyone);
    const fs::path& dir = scoped.path();
    const fs::path base = dir / "base";
    fs::create_directories(base);
    std::ofstream(dir / "server.conf") << "files_base = " << base.string() << "\nlog_file = "
                                       << (dir / "server.log").string() << "\nlog_ifnull = on\n";
    const ScopedSettingsEnv env(dir / "server.conf");
    {
        ScratchDatabase db;
        auto s = db.attach();
        checkTextAndBlobFunctions(s);
        checkFileFunctions(s, base, dir / "outside");
        EXPECT_EQ(one(s, "ZQLOG('from sql')"), "0");
        const std::string log = readFile(dir / "server.log");
        EXPECT_NE(log.find("\r\nLen: 0, r1: 0, r2: 1"), std::string::npos) << log;
        EXPECT_NE(log.find("\r\nLen: 11, r1: 0, r2: 1"), std::string::npos) << log;
        EXPECT_EQ(log.substr(log.size() - 8), "from sql");
    }
}

TEST(ServerFunctionsSql, ServerDatabaseCallsTheInstalledLibraries)
{
    ZQ_REQUIRE_SERVER();
    ZQ_REQUIRE_INSTALLED_LIBS();
    // The server process writes there under its own user.
    const TempDir scoped("/var/tmp/zqdesk-fb", "zqsrv", TempDir::Access::Everyone);
    const fs::path& dir = scoped.path();
    const fs::path base = dir / "base";
    fs::create_directories(base);
    fs::permissions(base, fs::perms::all);
    bool filesChecked = false;
    {
        SettingsFileOverride settings(kServerSettings);
        const bool configured = settings.write("files_base = " + base.string() + "\nlog_file = "
                                               + (base / "server.log").string() + "\nlog_ifnull = off\n");
        ScratchDatabase db(ScratchDatabase::Kind::Server);
        auto s = db.attach();
        // The server reads a changed settings file again by itself, each
        // library on its own: the file functions use the new base once a
        // file they make shows there, the log functions once the log does.
        if (configured) {
            ASSERT_TRUE(zq::test::WaitFor([&] {
                return one(s, "FILE_CREATE('settings.probe')") == "0" && fs::exists(base / "settings.probe");
            })) << "the file functions did not take up " << kServerSettings;
            ASSERT_TRUE(zq::test::WaitFor([&] {
                return one(s, "ZQLOG('')") == "0" && fs::exists(base / "server.log");
            })) << "the log functions did not take up " << kServerSettings;
            EXPECT_EQ(one(s, "FILE_DELETE('settings.probe')"), "0");
        }
        checkTextAndBlobFunctions(s);
        if (configured) {
            checkFileFunctions(s, base, dir / "outside");
            EXPECT_EQ(one(s, "ZQLOG('server line')"), "0");
            EXPECT_EQ(readFile(base / "server.log"), "server line"); // IFNULL logging is off
            filesChecked = true;
        }
    }
    if (!filesChecked)
        GTEST_SKIP() << "cannot write " << kServerSettings << ": the file functions were not checked on the server";
}
