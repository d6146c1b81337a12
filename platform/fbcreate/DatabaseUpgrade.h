// Brings an existing database up to date: the schema steps it lacks, then
// the upgrade scripts again, with the database to itself (UpgradeHold.h).
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zq::fb {

struct UpgradeReport {
    // The schema steps the database had before and has now (SchemaSteps.h);
    // where this run finished an upgrade that had stopped, `fromStep` is the
    // step that upgrade began at, and `resumedBegun` when it began.
    int fromStep = 0;
    int toStep = 0;
    std::string resumedBegun;
    // What the upgrade found and changed that its administrator should know
    // (a database its administrator had shut, now open to everyone).
    std::vector<std::string> notes;
    // On a server, what the upgrade could not give the administrator; what a
    // step left as it was, and why (StepNote).
    std::vector<std::string> warnings;
};

// Where a test steps into an upgrade.
struct UpgradeHooks {
    // Once the upgrade has the database, before its first change, with its
    // own session.
    std::function<void(FbSession& session)> held;
    // Before each schema step, with the upgrade's own session.
    std::function<void(FbSession& session, int step)> stepBegins;
    // After the upgrade's last change, its session ended, before it opens
    // the database to everyone again.
    std::function<void()> reopening;
};

// Brings an existing database up to date, as SYSDBA or the database's owner
// (its administrator, AOPTION DBADMIN, where he made it): another login, and
// any while other connections are open, is refused before anything runs
// (UpgradeGuard.h), as is a database with transactions in limbo, one shut in
// full and a file that is no zqDesk database. Its one session has the
// database to itself from its first change to its last (UpgradeHold.h):
// first each schema step the database lacks, in order, each in one
// transaction (a step that fails is rolled back and ends the upgrade), then
// the upgrade scripts again; each of those only creates, alters or adds what
// is missing, so an upgrade that stopped half-way is run again, and goes on
// from where it stopped. On a server the administrator gets the role
// RDB$ADMIN in the database, as a new one gives it. Throws FbError saying
// what the database is left in and what to do.
UpgradeReport upgradeDatabase(const Target& target, const std::filesystem::path& schemaDir,
                              const UpgradeHooks& hooks = {});

} // namespace zq::fb
