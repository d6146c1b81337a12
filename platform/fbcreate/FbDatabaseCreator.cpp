// A new database made from the scripts.
#include "platform/fbcreate/FbDatabaseCreator.h"

#include "platform/fbcreate/AdministrationGrant.h"
#include "platform/fbcreate/AsciiUpper.h"
#include "platform/fbcreate/AttachRefusal.h"
#include "platform/fbcreate/CountrySeed.h"
#include "platform/fbcreate/Interruption.h"
#include "platform/fbcreate/LoginName.h"
#include "platform/fbcreate/SchemaSteps.h"
#include "platform/fbcreate/SqlLiteral.h"
#include "platform/fbcreate/TableIdSql.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace zq::fb {
namespace {

// A RID of this database: DBID * 10^9 + (ID mod 10^9), as SQL text.
std::string ridExpression(const std::string& dbid, const std::string& id)
{
    return "CAST(CAST(" + dbid + " AS NUMERIC(18,0)) * 1000000000 + MOD(" + id + ", 1000000000) AS VARCHAR(40))";
}

// The installation's own values: the database number everywhere the seed
// data holds it, and the first administrator as a registered user with a
// person account of his own (new tasks and notes name it as responsible).
void applyInstallation(FbSession& session, const std::string& admin, int dbid)
{
    const std::string n = std::to_string(dbid);
    session.execute("UPDATE AOPTION SET \"VALUE\" = '" + n + "' WHERE NAME = 'DBID'");
    session.execute("UPDATE AOPTION SET \"VALUE\" = " + SqlLiteral(admin) + " WHERE NAME = 'DBADMIN'");
    session.execute("UPDATE ABASE SET DB_ID = " + n + " WHERE DB_ID = 1");
    session.execute("UPDATE REGISTRATION SET OWNER = " + n + ", REG_ID = " + ridExpression(n, "ID"));
    session.execute("UPDATE AUSER SET ABASE = " + n + " WHERE ABASE = 1");

    const std::string regId = session.queryValue("SELECT AVAL FROM NEXTVAL('GLOBAL')");
    const std::string userId = session.queryValue("SELECT AVAL FROM NEXTVAL('GLOBAL')");
    session.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", OWNER, OTYPE, OID, CREATOR, OWNERU, UMASK, \"TYPE\") "
                    "VALUES (" + regId + ", " + ridExpression(n, regId) + ", 'AUSER', " + n + ", 1, "
                    + tableIdSql("AUSER") + ", " + userId + ", " + userId + ", 1, 0)");
    session.execute("INSERT INTO AUSER (ID, REG_ID, NAME, NOTE, \"TYPE\", ABASE, UMASK) VALUES (" + userId + ", "
                    + regId + ", " + SqlLiteral(admin) + ", 'first administrator', 0, " + n + ", 1)");

    // His account: a person (ACCOUNT kind 2) that he owns, writable, in the
    // first seeded language.
    const std::string accountRegId = session.queryValue("SELECT AVAL FROM NEXTVAL('GLOBAL')");
    const std::string accountId = session.queryValue("SELECT AVAL FROM NEXTVAL('GLOBAL')");
    const std::string language = session.queryValue("SELECT MIN(ID) FROM LANGUAGE_DOMAIN");
    session.execute("INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, CREATOR, "
                    "OWNERU, OWNERG, UMASK, \"TYPE\") VALUES (" + accountRegId + ", " + ridExpression(n, accountRegId)
                    + ", 'ACCOUNT', " + (language.empty() ? std::string("NULL") : language) + ", " + n + ", 2, "
                    + tableIdSql("ACCOUNT") + ", " + userId + ", " + userId + ", 0, 1, 0)");
    session.execute("INSERT INTO ACCOUNT (ID, REG_ID, NAME, LASTNAME) VALUES (" + accountId + ", " + accountRegId + ", "
                    + SqlLiteral(admin) + ", " + SqlLiteral(admin) + ")");
    session.execute("UPDATE AUSER SET ACCOUNT_RID = (SELECT REG_ID FROM REGISTRATION WHERE ID = " + accountRegId
                    + ") WHERE ID = " + userId);
}

} // namespace

std::string normalizedLogin(const std::string& name)
{
    if (isReservedLoginName(name))
        throw FbError("the login name '" + name + "' is a reserved word of the server and cannot be a login");
    if (const std::string_view prefix = engineNamePrefix(name); !prefix.empty())
        throw FbError("the login name '" + name + "' begins with " + std::string(prefix)
                      + ", which the server keeps for its own roles and tables (RDB$ADMIN is its administration "
                        "role); choose another name");
    if (!isValidLoginName(name))
        throw FbError("the login name '" + name + "' is not valid: use a letter, then letters, digits, _ or $ "
                      "(at most 31 characters)");
    return AsciiUpper(name);
}

CreateReport createDatabase(const Target& target, const std::filesystem::path& schemaDir, const CreateOptions& options)
{
    if (!target.isServer()) {
        const std::filesystem::path file(target.database);
        // The engine follows a link, even a dangling one, and would create the
        // database wherever it points.
        std::error_code linkError;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, linkError)))
            throw FbError("the database file " + file.string() + " is a symbolic link; give the real path");
        if (std::filesystem::exists(file))
            throw FbError("the database file " + file.string() + " exists already; it is not overwritten");
        // A bare file name is in the current folder.
        if (!std::filesystem::is_directory(file.has_parent_path() ? file.parent_path() : std::filesystem::path(".")))
            throw FbError("the folder of " + file.string() + " does not exist");
    }
    if (options.databaseNumber < 1)
        throw FbError("the database number must be 1 or more");
    const std::string admin = normalizedLogin(options.adminName.empty() ? target.user : options.adminName);
    const auto scripts = schemaScripts(schemaDir);
    const auto steps = schemaSteps(schemaDir);

    // On a server the administrator owns the database, so the database is
    // created by that login. A new login is made through a first, empty
    // database of the creating user, which is dropped again at once.
    Target owner = target;
    if (!target.isServer())
        owner.user = admin; // embedded: the login named when creating owns the file's objects
    bool loginCreated = false;
    if (target.isServer() && !sameLogin(admin, target.user)) {
        owner.user = admin;
        owner.password = options.adminPassword;
        if (owner.password.empty())
            throw FbError("the administrator " + admin + " needs a password");
        if (owner.password.find('\0') != std::string::npos)
            throw FbError("the administrator's password must not hold a NUL character");
        if (!options.useExistingLogin) {
            FbSession bootstrap = [&] {
                try {
                    return FbSession::create(target);
                } catch (const FbError& e) {
                    rethrowAttachRefusal(e, target);
                }
            }();
            const std::string creating = "creating the server login " + admin;
            std::string problem;
            try {
                if (bootstrap.queryValue("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = " + SqlLiteral(admin))
                    != "0")
                    problem = "the server login " + admin + " exists already; give its password and "
                              "--existing-login to make it the administrator";
            } catch (const FbError& e) {
                problem = creating + " failed: " + e.what();
            }
            if (problem.empty()) {
                try {
                    // The password travels only in this statement, which no
                    // error holds.
                    bootstrap.executeLoginStatement("CREATE USER \"" + admin + "\" PASSWORD "
                                                        + SqlLiteral(owner.password) + " GRANT ADMIN ROLE",
                                                    creating);
                    loginCreated = true;
                    // The administrator makes its own database (and later ones).
                    bootstrap.executeLoginStatement("GRANT CREATE DATABASE TO USER \"" + admin + "\"", creating);
                } catch (const FbError& e) {
                    problem = e.what();
                }
            }
            if (!problem.empty() && loginCreated) {
                try { bootstrap.executeLoginStatement("DROP USER \"" + admin + "\"", "removing it again"); } catch (...) {}
                loginCreated = false;
            }
            bootstrap.dropDatabase();
            if (!problem.empty())
                throw FbError(problem);
        }
    }

    auto dropLogin = [&] {
        if (!loginCreated)
            return;
        try {
            FbSession s = FbSession::create(target);
            try { s.executeLoginStatement("DROP USER \"" + admin + "\"", "removing it again"); } catch (...) {}
            s.dropDatabase();
        } catch (...) {
        }
    };

    FbSession session = [&] {
        try {
            return FbSession::create(owner);
        } catch (const FbError& e) {
            dropLogin();
            rethrowAttachRefusal(e, owner);
        }
    }();
    CreateReport report;
    try {
        // The baseline, the steps, then the re-runnable scripts: what an
        // upgrade does to a database of the baseline.
        std::vector<std::filesystem::path> baseline;
        std::copy_if(scripts.begin(), scripts.end(), std::back_inserter(baseline),
                     [](const std::filesystem::path& script) { return !isUpgradeScript(script); });
        runScripts(session, baseline);
        applySchemaSteps(session, steps);
        runScripts(session, upgradeScripts(schemaDir));
        applyInstallation(session, admin, options.databaseNumber);
        if (target.isServer())
            grantAdministration(session, admin, report.warnings);
        if (!options.countriesFile.empty()) {
            const IsoCountryList countries = readIsoCountries(options.countriesFile);
            report.warnings.insert(report.warnings.end(), countries.warnings.begin(), countries.warnings.end());
            if (!countries.countries.empty()) {
                const CountryPlaces places = readCountryPlaces(options.zoneTable);
                report.warnings.insert(report.warnings.end(), places.warnings.begin(), places.warnings.end());
                const std::vector<GeographicEntry> entries = placeCountries(countries.countries, places);
                seedClassifications(session, entries, options.databaseNumber);
                report.countries = countries.countries.size();
                report.regions = entries.size() - report.countries;
            }
        }
    } catch (...) {
        // A half-built database is of no use: remove it (and a login made for it).
        try { session.dropDatabase(); } catch (...) {}
        dropLogin();
        throw;
    }
    return report;
}

} // namespace zq::fb
