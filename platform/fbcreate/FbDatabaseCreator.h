// Creates a new, ready database: the file (embedded) or the database on a
// server; the baseline scripts, the schema steps and the upgrade scripts, as
// an upgrade brings a database of the baseline up to date; then what depends
// on the installation: the database number, the first administrator and the
// countries in their regions.
#pragma once

#include "platform/fbcreate/CountryRegions.h"
#include "platform/fbcreate/FbSession.h"
#include "platform/fbcreate/IsoCountries.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zq::fb {

// The schema scripts (*.sql of the folder, by name) applied to a new database;
// the steps in its steps/ folder come after the baseline ones.
std::vector<std::filesystem::path> schemaScripts(const std::filesystem::path& schemaDir);

struct CreateOptions {
    // Login of the first administrator; empty means the creating user
    // (Target::user). On a server a login other than the creating user is
    // created with adminPassword unless useExistingLogin is set, in which
    // case adminPassword must be that login's password. The administrator
    // owns the database and every object of the schema.
    std::string adminName;
    std::string adminPassword;
    bool useExistingLogin = false;
    // This database's number (AOPTION DBID), 1 to 2147483647.
    int databaseNumber = 1;
    // The ISO 3166-1 list of iso-codes the countries are read from; empty
    // for a database without countries.
    std::filesystem::path countriesFile = IsoCountriesFile;
    // The time-zone table that places them in their regions (CountryRegions.h).
    std::filesystem::path zoneTable = ZoneTableFile;
};

// What the creation has to say besides success.
struct CreateReport {
    std::size_t countries = 0;
    std::size_t regions = 0;  // the top-level entries that hold them
    // A country list that is missing or damaged: the database is made
    // without (some of) the countries; a time-zone table that is: the
    // countries it does not place are under Other. On a server, an
    // administrator whose login may not manage the server's logins.
    std::vector<std::string> warnings;
};

// A login name as the server and the AUSER table keep it: a plain SQL
// identifier (letter, then letters, digits, "_" or "$"; at most 31) that is
// not a reserved word or PUBLIC, upper-cased. Throws FbError for anything else.
std::string normalizedLogin(const std::string& name);

// Refuses to overwrite an existing local file or to follow a symbolic link; throws FbError with a clear
// message for a bad path, a server that cannot be reached, a login that
// exists already, or a failing script. Nothing is left behind on failure.
// A missing or damaged country list or time-zone table is no failure: see
// CreateReport.
CreateReport createDatabase(const Target& target, const std::filesystem::path& schemaDir,
                            const CreateOptions& options = {});

// The scripts of the folder that run on existing databases too (routines,
// triggers, grants): those whose first line starts with UpgradeMarker, in
// name order. The others are the baseline, which only a new database runs.
inline constexpr const char* UpgradeMarker = "-- Runs on new and existing databases";
std::vector<std::filesystem::path> upgradeScripts(const std::filesystem::path& schemaDir);

struct UpgradeReport {
    // The schema steps the database had before and has now (SchemaSteps.h).
    int fromStep = 0;
    int toStep = 0;
    // On a server, what the upgrade could not give the administrator; what a
    // step left as it was, and why (StepNote).
    std::vector<std::string> warnings;
};

// Where a test steps into an upgrade: before each schema step, with the
// upgrade's own session.
struct UpgradeHooks {
    std::function<void(FbSession& session, int step)> stepBegins;
};

// Brings an existing database up to date, as SYSDBA or the database's owner
// (its administrator, AOPTION DBADMIN, where he made it): another login, and
// any while other connections are open, is refused before anything runs
// (UpgradeGuard.h): its one session shuts the database to every other
// attachment as it attaches (refused, nothing changed, where one is still
// open after a moment), so nobody attaches or holds a transaction from its
// first change to its last. First each schema step the database lacks, in order, each in one
// transaction (a step that fails is rolled back and ends the upgrade), then
// the upgrade scripts again; each of those only creates, alters or adds what
// is missing, so an upgrade that stopped half-way is run again: until one
// finishes, the database stays shut to all but SYSDBA and its owner. On a
// server the administrator gets the role RDB$ADMIN in the database, as a new
// one gives it. At the end, and where it changed nothing, the database is
// opened to everyone again.
UpgradeReport upgradeDatabase(const Target& target, const std::filesystem::path& schemaDir,
                              const UpgradeHooks& hooks = {});

} // namespace zq::fb
