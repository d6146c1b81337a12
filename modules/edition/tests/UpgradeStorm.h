// A colleague's storm of connect attempts around an upgrade on the server:
// the storm program (zqConnectStorm) in a process of its own, and one round
// of an upgrade under it, as the storm tests and the storm benchmark run
// them. A round makes its own database, as an older build made it, with its
// owner and a plain login of the server (a colleague's, with no grant
// there), and removes them again.
#pragma once

#include "platform/fbcreate/FbSession.h"
#include "platform/fbcreate/ShutMode.h"

#include <QProcess>

namespace zq::test {
class TempDir;
}

#include <filesystem>
#include <memory>
#include <string>

namespace zq::upgradetest {

class ConnectStorm
{
public:
    // `client`, `odbc` and `program` threads of attempts by `login`;
    // Started() once every thread has made one (within a minute).
    ConnectStorm(const zq::fb::Target& login, int client, int odbc, int program);
    ~ConnectStorm();
    ConnectStorm(const ConnectStorm&) = delete;
    ConnectStorm& operator=(const ConnectStorm&) = delete;

    bool Started() const { return m_started; }

    struct Counts {
        long connected = 0;
        long refused = 0;
        bool ended = false;  // it ended on SIGTERM (else killed: attempts that never returned)
    };
    Counts Stop();

private:
    std::filesystem::path m_secrets;
    QProcess m_process;
    bool m_started = false;
    bool m_stopped = false;
    Counts m_counts;
};

// Where the storm blows: before the upgrade of an open database, before the
// run that finishes an upgrade that stopped, and from the upgrade's last
// change on, as it opens the database.
enum class StormAt { Start, Rerun, End };
const char* StormAtName(StormAt at);

struct StormRound {
    std::string said;           // the upgrade's error; empty where it finished
    zq::fb::ShutMode left = zq::fb::ShutMode::Unknown;
    bool unfinishedRow = false; // the row of an unfinished upgrade is there after it
    bool wedged = false;        // SYSDBA could not attach within 30 s after it
    int othersWhileHeld = 0;    // other connections its session saw at its steps
    std::string afterwards;     // why SYSDBA could not read the database after it, once nobody tried
    ConnectStorm::Counts storm;
};

// What every round starts from: a database as the older build made it, its
// owner and the colleague's plain login; a round upgrades a copy of it.
class StormBase
{
public:
    StormBase();
    ~StormBase();
    StormBase(const StormBase&) = delete;
    StormBase& operator=(const StormBase&) = delete;

    zq::fb::Target sysdba, owner, colleague;  // on the template
    std::filesystem::path file;               // the template's file

private:
    std::unique_ptr<zq::test::TempDir> m_dir;
};

// One round, with 16 client, 2 ODBC and 2 program threads of attempts.
StormRound RunStormRound(const StormBase& base, StormAt at);

} // namespace zq::upgradetest
