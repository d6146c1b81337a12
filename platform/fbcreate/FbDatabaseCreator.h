// Creates a new, ready database: the file (embedded) or the database on a
// server, then every schema script in order, then what depends on the
// installation: the database number, the first administrator and the
// countries.
#pragma once

#include "platform/fbcreate/FbSession.h"
#include "platform/fbcreate/IsoCountries.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zq::fb {

// The schema scripts (*.sql of the folder, by name) applied to a new database.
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
};

// What the creation has to say besides success.
struct CreateReport {
    std::size_t countries = 0;
    // A country list that is missing or damaged: the database is made
    // without (some of) the countries. On a server, an administrator whose
    // login may not manage the server's logins.
    std::vector<std::string> warnings;
};

// A login name as the server and the AUSER table keep it: a plain SQL
// identifier (letter, then letters, digits, "_" or "$"; at most 31) that is
// not a reserved word or PUBLIC, upper-cased. Throws FbError for anything else.
std::string normalizedLogin(const std::string& name);

// Refuses to overwrite an existing local file or to follow a symbolic link; throws FbError with a clear
// message for a bad path, a server that cannot be reached, a login that
// exists already, or a failing script. Nothing is left behind on failure.
// A missing or damaged country list is no failure: see CreateReport.
CreateReport createDatabase(const Target& target, const std::filesystem::path& schemaDir,
                            const CreateOptions& options = {});

// The scripts of the folder that run on existing databases too: those whose
// first line starts with UpgradeMarker, in name order.
inline constexpr const char* UpgradeMarker = "-- Runs on new and existing databases";
std::vector<std::filesystem::path> upgradeScripts(const std::filesystem::path& schemaDir);

// Brings an existing database up to date by running the upgrade scripts
// again, as its administrator (AOPTION DBADMIN) or SYSDBA: another login is
// refused before anything runs. Each script only creates, alters or adds
// what is missing, so an upgrade that stopped half-way is run again. On a
// server the administrator gets the role RDB$ADMIN in the database, as a new
// one gives it; the warnings name what the upgrade could not give.
std::vector<std::string> upgradeDatabase(const Target& target, const std::filesystem::path& schemaDir);

} // namespace zq::fb
