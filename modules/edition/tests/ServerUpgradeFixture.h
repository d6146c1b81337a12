// The server upgrade tests' database: one an older build made (the schema
// of main 5fb1c49, at step 11, kept as tests/schema/fixtures/schema-5fb1c49)
// by its administrator, with a colleague's login made the program's way;
// the upgrade, the programs and the tools as each of them runs them.
#pragma once

#include "facade/CDynDatabase.h"
#include "platform/fbcreate/DatabaseUpgrade.h"
#include "platform/fbcreate/FbSession.h"

#include "tests/support/ScratchDatabase.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zq::upgradetest {

std::filesystem::path OldSchema();

std::string Random(const char* prefix);

// Everything an upgrade makes or changes that a second run could change
// again: routines, triggers, grants and the steps recorded.
std::vector<std::string> Schema(zq::fb::FbSession& s);

// The connections to the database other than the session's own (the
// server's own not counted).
int OtherConnections(zq::fb::FbSession& session);

// A database at the older build's step made on the server by `sysdba`, with
// `owner` its administrator (a new login).
void MakeOlderDatabase(const zq::fb::Target& sysdba, const zq::fb::Target& owner);

// An attach by `who` tried again for up to 30 s while the server refuses it
// as shut: the one connection a shut database allows may be the server's
// own for a moment (a header read through the services manager ends its
// attachment after the call has returned).
zq::fb::FbSession AttachWhenFree(const zq::fb::Target& who);

// A copy of the schema folder with `script` (a path inside it) ending in a
// statement that fails.
std::filesystem::path BrokenSchema(const std::filesystem::path& dir, const std::string& script);

// Kim, in his program: a new note, a save of it that names the version it
// read, and its deletion, each in a transaction of its own; what failed.
std::string KimWorks(CDynDatabase& f);

// zqCreateDb --upgrade as `who`, its password from a file of its own,
// started at once in a process of its own; End() waits for its end.
class UpgradeCommand
{
public:
    explicit UpgradeCommand(const zq::fb::Target& who);
    ~UpgradeCommand();
    UpgradeCommand(const UpgradeCommand&) = delete;
    UpgradeCommand& operator=(const UpgradeCommand&) = delete;

    bool Started() const { return m_started; }
    pid_t Pid() const;
    void Signal(int signalNumber) const;
    // Whether it ended within `limit` (else it is killed, and said so).
    bool End(std::chrono::seconds limit);
    // Its exit code, -1 where a signal ended it; what it printed.
    int Code() const { return m_code; }
    const std::string& Said() const { return m_said; }

private:
    zq::test::TempDir m_secrets;
    std::unique_ptr<QProcess> m_process;
    bool m_started = false;
    bool m_ended = false;
    int m_code = -1;
    std::string m_said;
};

// What a program's connection goes through: the connect alone, or also the
// checks the program makes of the database at its start (its schema step,
// an upgrade not finished, a database shut to one connection).
enum class ProgramChecks { ConnectOnly, AsAtItsStart };

// What refused a program of `login`; empty when it connected (it is closed
// again).
std::string ProgramRefused(const std::string& database, const std::string& login, const std::string& password,
                           ProgramChecks checks);

// A database the older build made on the server with its administrator, and
// a colleague's login the administrator made the program's way, a user of
// the database. All of it goes at the end.
class ServerUpgrade : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    zq::fb::FbSession Admin() const { return zq::fb::FbSession::attach(m_admin); }
    zq::fb::FbSession Sysdba() const { return zq::fb::FbSession::attach(m_sysdba); }

    // The colleague's program, connected as the program connects.
    CDynDatabase* KimsProgram();
    void KimCloses() { m_kimProgram.reset(); }

    // Kim's login on the database.
    zq::fb::Target Kim() const;

    // What refused Kim's program, or the administrator's, as it connected;
    // empty when it connected.
    std::string KimsProgramRefused(ProgramChecks checks = ProgramChecks::ConnectOnly) const;
    std::string AdminsProgramRefused(ProgramChecks checks = ProgramChecks::AsAtItsStart) const;

    // The database's shutdown state as its owner finds it (0: open to every
    // login, 1: to SYSDBA and its owner, 2: to one connection of them).
    std::string ShutdownMode() const { return Admin().queryValue("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"); }

    // The upgrade as `who`, with the scripts of `schema`; the error's text,
    // empty when it finished.
    std::string Upgrade(const zq::fb::Target& who, const std::filesystem::path& schema = zq::test::schemaDir(),
                        zq::fb::UpgradeReport* report = nullptr, const zq::fb::UpgradeHooks& hooks = {});

    // A second administrator: a login made the program's way and named in
    // AOPTION DBADMIN.
    zq::fb::Target SecondAdministrator();

    // The database saved with gbak and restored over itself, both as SYSDBA,
    // as a backup routine does: SYSDBA owns it then.
    void RestoreAsSysdba();

    // A tool of the server's (gbak, gfix) run as `who` on the database with
    // `arguments` before it; its output where it failed, empty where it
    // succeeded.
    std::string Tool(const QString& program, const zq::fb::Target& who, const QStringList& arguments) const;

    std::optional<zq::test::TempDir> m_dir;
    std::string m_database;
    zq::fb::Target m_sysdba, m_admin;
    bool m_adminMade = false;
    QString m_kim, m_second, m_password;
    std::unique_ptr<CDynDatabase> m_kimProgram;
};

} // namespace zq::upgradetest
