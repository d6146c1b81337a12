// A new database made from the scripts.
#include "platform/fbcreate/FbDatabaseCreator.h"

#include "platform/fbcreate/AdministrationGrant.h"
#include "platform/fbcreate/AsciiUpper.h"
#include "platform/fbcreate/AttachRefusal.h"
#include "platform/fbcreate/CountrySeed.h"
#include "platform/fbcreate/Interruption.h"
#include "platform/fbcreate/LoginName.h"
#include "platform/fbcreate/MadeSoFar.h"
#include "platform/fbcreate/SchemaSteps.h"
#include "platform/fbcreate/SqlLiteral.h"
#include "platform/fbcreate/TableIdSql.h"
#include "platform/fbcreate/WholeDatabase.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>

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

// One thing a failed creation could not remove, with why and how to.
std::string leftOver(const std::string& what, const FbError& why, const std::string& removal)
{
    return what + " is left (removing it failed: " + why.what() + "): " + removal;
}

std::string halfMadeDatabase(const Target& target)
{
    return (target.isServer() ? "the half-made database " : "the half-made database file ") + target.database;
}

// Removes a file, where one is; the error where it stays.
std::error_code removeFile(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove(path, error);
    return error;
}

std::string madeLogin(const std::string& login) { return "the server login " + login + " made for it"; }

std::string dropUser(const std::string& login) { return "DROP USER \"" + login + "\""; }

// Makes the administrator's server login. Statements on logins need an
// attachment: an empty database of the server account, made where the new
// one goes and dropped again. Where it fails (or is interrupted) it removes
// what it made and throws CreationFailed.
void makeAdministratorLogin(const Target& server, const std::string& admin, const std::string& password,
                            MadeSoFar& made)
{
    FbSession bootstrap = [&] {
        try {
            return made.makeThroughDatabase(server);
        } catch (const FbError& e) {
            rethrowAttachRefusal(e, server);
        }
    }();
    const std::string creating = "creating the server login " + admin;
    std::optional<FbError> problem;
    bool loginMade = false;
    try {
        if (bootstrap.queryValue("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = " + SqlLiteral(admin)) != "0")
            problem = FbError("the server login " + admin + " exists already; give its password and "
                              "--existing-login to make it the administrator");
    } catch (const FbError& e) {
        problem = FbError(creating + " failed: " + e.what(), e.sqlcode(), e.gdscode(), e.codes());
    }
    if (!problem) {
        try {
            // The password travels only in this statement, which no error
            // holds.
            bootstrap.executeLoginStatement("CREATE USER \"" + admin + "\" PASSWORD " + SqlLiteral(password)
                                                + " GRANT ADMIN ROLE",
                                            creating);
            loginMade = true;
            made.loginMade(admin);
            // The administrator makes its own database (and later ones).
            bootstrap.executeLoginStatement("GRANT CREATE DATABASE TO USER \"" + admin + "\"", creating);
            bootstrap.dropDatabase();
            made.throughDatabaseRemoved();
            return;
        } catch (const FbError& e) {
            problem = e;
        }
    }
    const CleanupAfterInterruption cleanup;
    std::vector<std::string> left;
    if (loginMade) {
        try {
            bootstrap.executeLoginStatement(dropUser(admin), "removing it again");
            made.loginRemoved();
        } catch (const FbError& e) {
            left.push_back(leftOver(madeLogin(admin), e, loginRemoval(admin)));
        }
    }
    try {
        bootstrap.dropDatabase();
        made.throughDatabaseRemoved();
    } catch (const FbError& e) {
        left.push_back(leftOver("the empty database " + server.database + " the login was made through", e,
                                databaseRemoval(server)));
    }
    throw CreationFailed(*problem, std::move(left));
}

// Removes the login made for the administrator again, through an empty
// database made for it as before (the creation's own is gone by then).
void removeLogin(const Target& server, const std::string& admin, std::vector<std::string>& left, MadeSoFar& made)
{
    std::optional<FbSession> session;
    try {
        session.emplace(made.makeThroughDatabase(server));
        session->executeLoginStatement(dropUser(admin), "removing it again");
        made.loginRemoved();
    } catch (const FbError& e) {
        left.push_back(leftOver(madeLogin(admin), e, loginRemoval(admin)));
    }
    if (!session)
        return;
    try {
        session->dropDatabase();
        made.throughDatabaseRemoved();
    } catch (const FbError& e) {
        left.push_back(leftOver("the empty database " + server.database + " the login was removed through", e,
                                databaseRemoval(server)));
    }
}

} // namespace

CreationFailed::CreationFailed(const FbError& cause, std::vector<std::string> leftBehind)
    : FbError([&] {
          std::string text = cause.what();
          for (const std::string& left : leftBehind)
              text += "\n" + left;
          return text;
      }(),
              cause.sqlcode(), cause.gdscode(), cause.codes()),
      m_leftBehind(std::move(leftBehind))
{
}

std::string databaseRemoval(const Target& target)
{
    if (!target.isServer())
        return "remove the file " + target.database;
    return "drop it as SYSDBA: DROP DATABASE in isql-fb -user SYSDBA " + target.database;
}

std::string loginRemoval(const std::string& login)
{
    return "drop it as SYSDBA: " + dropUser(login) + " in isql-fb -user SYSDBA on any database of that server";
}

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
            throw FbError(existingDatabaseFile(file.string()));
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
    // created by that login, made first where it is new.
    Target owner = target;
    if (!target.isServer())
        owner.user = admin; // embedded: the login named when creating owns the file's objects
    MadeSoFar made;
    bool loginMade = false;
    if (target.isServer() && !sameLogin(admin, target.user)) {
        owner.user = admin;
        owner.password = options.adminPassword;
        if (owner.password.empty())
            throw FbError("the administrator " + admin + " needs a password");
        if (owner.password.find('\0') != std::string::npos)
            throw FbError("the administrator's password must not hold a NUL character");
        if (!options.useExistingLogin) {
            makeAdministratorLogin(target, admin, owner.password, made);
            loginMade = true;
        }
    }
    // An embedded database is made under a name of its own beside the one
    // asked for, so that nothing is under that name until it is whole.
    Target making = owner;
    if (!target.isServer())
        making.database = unfinishedFile(target.database).string();

    // What stopped the creation, once what it made is removed (the
    // database where `session` holds it, the login): nothing of it is left
    // but what could not be removed, which the error says.
    auto undone = [&](const std::exception& e, FbSession* session) {
        const FbError* fb = dynamic_cast<const FbError*>(&e);
        const FbError cause = fb ? *fb : FbError(e.what());
        const CleanupAfterInterruption cleanup;
        std::vector<std::string> left;
        if (session) {
            try {
                session->dropDatabase();
            } catch (const FbError& drop) {
                session->detach();
                if (making.isServer())
                    left.push_back(leftOver(halfMadeDatabase(making), drop, databaseRemoval(making)));
            }
        }
        // An embedded one's file goes whatever the engine did with it: a
        // drop that failed, a make that failed half-way, a database detached
        // to be renamed.
        if (!making.isServer()) {
            if (const std::error_code removal = removeFile(making.database))
                left.push_back(leftOver(halfMadeDatabase(making), FbError(removal.message()), databaseRemoval(making)));
        }
        if (left.empty())
            made.databaseRemoved();
        if (loginMade)
            removeLogin(target, admin, left, made);
        return CreationFailed(cause, std::move(left));
    };

    if (!making.isServer())
        removeFile(making.database);  // a killed run's of the same process number
    FbSession session = [&] {
        try {
            return made.makeDatabase(making);
        } catch (const FbError& e) {
            try {
                rethrowAttachRefusal(e, making);
            } catch (const FbError& refusal) {
                throw undone(refusal, nullptr);
            }
        }
    }();
    CreateReport report;
    try {
        // Marked first and unmarked last: a database cut short on the way is
        // told from a whole one (WholeDatabase.h).
        session.execute(markCreationStatement());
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
        session.execute(UnmarkCreationStatement);
        if (target.isServer()) {
            made.databaseWhole(target.database);
        } else {
            session.detach();
            made.putInPlace(making.database, target.database);
        }
    } catch (const std::exception& e) {
        // A half-built database is of no use.
        throw undone(e, &session);
    }
    return report;
}

} // namespace zq::fb
