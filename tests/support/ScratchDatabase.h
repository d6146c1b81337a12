// Test fixture: a scratch Firebird database made from the schema scripts,
// embedded (a file in a temporary folder) or on the local server, removed
// when the object goes.
#pragma once

#include "platform/fbcreate/FbSession.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zq::test {

class ScratchDatabase {
public:
    enum class Kind { Embedded, Server };

    // Throws zq::fb::FbError when the database cannot be made
    // (std::runtime_error when its folder cannot).
    explicit ScratchDatabase(Kind kind = Kind::Embedded);
    // A server database kept between runs for the benchmarks' large data
    // (minutes to make): /var/tmp/zqdesk-fb/kept/<name>-<schema>.fdb, made
    // from the schema and seeded by `seed` only when missing, left in place
    // at the end. `name` tells what the seed makes (its sizes too); a kept
    // database of the same name not used for a day goes when a new one is
    // made.
    ScratchDatabase(const std::string& name, const std::function<void(zq::fb::FbSession&)>& seed);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    Kind kind() const { return m_kind; }
    // The database file on disk.
    const std::filesystem::path& file() const { return m_file; }
    // What a client attaches to: the file (embedded) or "localhost:file".
    std::string connectName() const;
    zq::fb::Target target() const;
    // A direct session for checks in tests.
    zq::fb::FbSession attach() const;
    // The same where a connection may have just ended (attachWhenFree).
    zq::fb::FbSession attachWhenFree() const;

private:
    Kind m_kind;
    std::optional<TempDir> m_dir; // removed after the database is dropped; none when kept
    std::filesystem::path m_file;
};

// An attach by `who` tried again for up to 30 s while the server refuses it
// as shut: on a database shut to one connection, the server still counts
// for a moment a connection that has just ended (a killed process's, or a
// header read's through the services manager).
zq::fb::FbSession attachWhenFree(const zq::fb::Target& who);

// The administrator password of the local server (empty when unknown).
std::string serverAdminPassword();

// The connection string of our ODBC driver for a database, a login and a
// password; the password goes in braces (inner "}" doubled) and is left out
// when empty, so no character of it can change the string.
std::string odbcConnectString(const std::string& database, const std::string& user, const std::string& password);
// The same for a scratch database with its own login.
std::string odbcConnectString(const ScratchDatabase& db);

// True when the local server answers; otherwise `why` says what is missing.
bool serverAvailable(std::string* why = nullptr);

std::filesystem::path schemaDir();
std::filesystem::path sourceDir();

// An administrator's statement that registers an account at `rID` unless a
// registration has that number: a link names a registered record.
std::string RegisterIfMissing(std::int64_t rID);

} // namespace zq::test

// Skips the test when the server cannot be reached, unless ZQ_REQUIRE_SERVER
// is set (CI always starts the server, so there a missing server fails).
#define ZQ_REQUIRE_SERVER()                                                          \
    do {                                                                             \
        std::string zqWhy_;                                                          \
        if (!::zq::test::serverAvailable(&zqWhy_)) {                                 \
            if (std::getenv("ZQ_REQUIRE_SERVER"))                                    \
                FAIL() << "the Firebird server is required: " << zqWhy_;             \
            GTEST_SKIP() << "no Firebird server (" << zqWhy_                          \
                         << "); start it with scripts/fbserver.sh start";            \
        }                                                                            \
    } while (0)
