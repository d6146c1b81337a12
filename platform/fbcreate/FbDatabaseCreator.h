// Creates a new, ready database: the file (embedded) or the database on a
// server; the baseline scripts, the schema steps and the upgrade scripts, as
// an upgrade brings a database of the baseline up to date; then what depends
// on the installation: the database number, the first administrator and the
// countries in their regions.
#pragma once

#include "platform/fbcreate/CountryRegions.h"
#include "platform/fbcreate/FbSession.h"
#include "platform/fbcreate/IsoCountries.h"
#include "platform/fbcreate/SchemaScripts.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zq::fb {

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

// A creation that failed, once it has removed what it made: what it could
// not remove is said in its text too, with how to remove it.
class CreationFailed : public FbError {
public:
    CreationFailed(const FbError& cause, std::vector<std::string> leftBehind);
    // What is left, each with why it stayed and how to remove it; empty
    // where nothing is.
    const std::vector<std::string>& leftBehind() const { return m_leftBehind; }

private:
    std::vector<std::string> m_leftBehind;
};

// How to remove by hand the database a creation made (a file removed, a
// server's database dropped as SYSDBA), and the server login it made for its
// administrator: for what a creation that could not finish leaves.
std::string databaseRemoval(const Target& target);
std::string loginRemoval(const std::string& login);

// A login name as the server and the AUSER table keep it: a plain SQL
// identifier (letter, then letters, digits, "_" or "$"; at most 31) that is
// not a reserved word or PUBLIC, upper-cased. Throws FbError for anything else.
std::string normalizedLogin(const std::string& name);

// Refuses to overwrite an existing local file or to follow a symbolic link; throws FbError with a clear
// message for a bad path, a server that cannot be reached, a login that
// exists already, or a failing script. What it made is removed again on
// failure, also when the command was interrupted (CreationFailed says what
// could not be).
// A missing or damaged country list or time-zone table is no failure: see
// CreateReport.
CreateReport createDatabase(const Target& target, const std::filesystem::path& schemaDir,
                            const CreateOptions& options = {});

} // namespace zq::fb
