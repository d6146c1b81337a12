// How an upgrade on the server ends under a colleague's storm of connect
// attempts (16 threads through the client library, 2 through ODBC, 2 as the
// program starts, all one plain login), counted over many rounds for each
// moment the storm blows: at the start of an upgrade of an open database, at
// the re-run of an upgrade that stopped, and at the end as it opens the
// database. A round ends finished and open; refused in words with the
// database as found; said shut in words; or wedged (SYSDBA cannot attach
// afterwards). Another connection seen while the upgrade held the database
// is counted too. Rounds a case: ZQ_STORM_ROUNDS (30), one in the smoke
// mode; the cases to run are named on the command line (start, rerun, end).
#include "ServerBenchMain.h"

#include "../tests/UpgradeStorm.h"

#include "tests/support/BenchSmoke.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using zq::upgradetest::StormAt;

struct Tally {
    int finished = 0, refusedAsFound = 0, saidShut = 0, wedged = 0, untrue = 0, othersIn = 0;
    long connected = 0, refused = 0;
    int stormStuck = 0;
};

// The state an upgrade finds where the storm blows at `at`: a refusal that
// leaves it so, and says so, is true.
zq::fb::ShutMode FoundAt(StormAt at) { return at == StormAt::Rerun ? zq::fb::ShutMode::Single : zq::fb::ShutMode::Open; }

void Count(Tally& t, const zq::upgradetest::StormRound& r, StormAt at)
{
    t.connected += r.storm.connected;
    t.refused += r.storm.refused;
    t.stormStuck += r.storm.ended ? 0 : 1;
    t.othersIn += r.othersWhileHeld > 0 ? 1 : 0;
    if (!r.afterwards.empty())
        std::printf("  afterwards: %s (said: %s)\n", r.afterwards.c_str(), r.said.c_str());
    if (r.wedged) {
        ++t.wedged;
        std::printf("  wedged: %s\n", r.said.c_str());
    } else if (r.said.empty() && r.left == zq::fb::ShutMode::Open && !r.unfinishedRow) {
        ++t.finished;
    } else if (r.said.find(" as it was") != std::string::npos && r.left == FoundAt(at)) {
        ++t.refusedAsFound;
        std::printf("  refused in words: %s\n", r.said.c_str());
    } else if (!r.said.empty() && r.left == zq::fb::ShutMode::Single && r.said.find("shut") != std::string::npos) {
        ++t.saidShut;
        std::printf("  said shut: %s\n", r.said.c_str());
    } else {
        ++t.untrue;
        std::printf("  ended otherwise than said (left %d, row %d): %s\n", static_cast<int>(r.left), r.unfinishedRow,
                    r.said.c_str());
    }
}

StormAt CaseOf(const std::string& name)
{
    return name == "rerun" ? StormAt::Rerun : name == "end" ? StormAt::End : StormAt::Start;
}

} // namespace

int main(int argc, char** argv)
{
    return zq::editiontest::ServerBenchMain(argc, argv, [&] {
        std::vector<std::string> cases;
        for (int i = 1; i < argc; ++i)
            cases.emplace_back(argv[i]);
        if (cases.empty())
            cases = {"start", "rerun", "end"};
        const char* wanted = std::getenv("ZQ_STORM_ROUNDS");
        const int rounds = zq::test::BenchRuns(wanted ? std::max(1, std::atoi(wanted)) : 30);
        int failures = 0;
        const zq::upgradetest::StormBase base;
        for (const std::string& name : cases) {
            const StormAt at = CaseOf(name);
            Tally t;
            const auto began = std::chrono::steady_clock::now();
            for (int i = 0; i < rounds; ++i) {
                try {
                    Count(t, zq::upgradetest::RunStormRound(base, at), at);
                } catch (const zq::fb::FbError& e) {
                    std::printf("  the round could not be made: %s\n", e.what());
                    ++failures;
                }
                std::fflush(stdout);
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            std::printf("%s: %d rounds (%.1f s each): %d finished and open, %d refused in words as found, %d said shut, "
                        "%d wedged, %d ended otherwise than said, %d with another connection in while it held; the "
                        "storm connected %ld times and was refused %ld times, %d storms stuck\n",
                        zq::upgradetest::StormAtName(at), rounds, seconds / rounds, t.finished, t.refusedAsFound,
                        t.saidShut, t.wedged, t.untrue, t.othersIn, t.connected, t.refused, t.stormStuck);
            std::fflush(stdout);
            failures += t.wedged + t.untrue + t.othersIn;
        }
        return failures == 0 ? 0 : 1;
    });
}
