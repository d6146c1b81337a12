// The upgrade's guards: the login and the other connections it does not
// start with, the database shut to others while it runs, and the row of an
// upgrade that has not finished.
#include "platform/fbcreate/UpgradeGuard.h"

#include "platform/fbcreate/AsciiUpper.h"
#include "platform/fbcreate/SchemaLevel.h"
#include "platform/fbcreate/SchemaSteps.h"

#include <ibase.h>

#include <array>

namespace zq::fb {
namespace {

// The three fields of a row read as "a|b|c" (the last may hold "|").
std::array<std::string, 3> threeFields(const std::string& row)
{
    const auto first = row.find('|');
    const auto second = row.find('|', first + 1);
    return {row.substr(0, first), row.substr(first + 1, second - first - 1), row.substr(second + 1)};
}

// "KIM (zqDesk on 127.0.0.1)" for a connection's row "login|address|process".
std::string describeConnection(const std::string& row)
{
    auto [login, address, program] = threeFields(row);
    if (const auto slash = program.find_last_of("/\\"); slash != std::string::npos)
        program = program.substr(slash + 1);
    std::string where;
    if (!program.empty())
        where = program;
    if (!address.empty())
        where += (where.empty() ? "" : " ") + std::string("on ") + address;
    return where.empty() ? login : login + " (" + where + ")";
}

std::string stepZero() { return std::to_string(UnfinishedUpgradeStep); }

// An attach whose refusal for a database shut to it, or being shut by
// another upgrade, says what to do.
FbSession attachShutDatabaseSaid(const Target& target, Attachment attachment)
{
    try {
        return FbSession::attach(target, attachment);
    } catch (const FbError& e) {
        if (e.gdscode() != isc_shutdown && e.gdscode() != isc_shutinprog)
            throw;
        throw FbError(target.database + " is shut down (" + e.what() + "): an upgrade is running on it, or one "
                          "stopped before it finished, or its administrator shut it. Only SYSDBA or the database's "
                          "owner may attach to it then, one connection at a time: run \"zqCreateDb --upgrade\" as one "
                          "of them once no other connection is open; it finishes the upgrade and opens the database "
                          "to everyone. Nothing was changed",
                      e.sqlcode(), e.gdscode());
    }
}

} // namespace

void refuseLoginThatCannotUpgrade(FbSession& session, const std::string& database, const std::string& admin)
{
    const auto [login, role, owner] = threeFields(session.queryValue(
        "SELECT TRIM(CURRENT_USER) || '|' || TRIM(CURRENT_ROLE) || '|' || TRIM(MON$OWNER) FROM MON$DATABASE"));
    if (login == "SYSDBA" || login == owner || role == "RDB$ADMIN")
        return;
    std::string text = (owner == "SYSDBA" ? std::string("only SYSDBA, the database's owner,")
                                          : "only SYSDBA or the database's owner " + owner)
                       + " may upgrade " + database + "; " + login + " may not: the upgrade remakes the database's "
                       "routines, triggers and grants and must see every connection to it, which the server allows "
                       "no other login";
    if (const std::string administrator = AsciiUpper(admin); !administrator.empty() && administrator != owner)
        text += " (the database administrator " + administrator + " does not own it: a database belongs to the login "
                "that made or restored it)";
    throw FbError(text + ". Nothing was changed");
}

void refuseOtherConnections(FbSession& session, const std::string& database)
{
    // The server's own attachments (garbage collector, cache writer) are
    // flagged as system ones.
    const auto others = session.queryColumn(
        "SELECT TRIM(COALESCE(MON$USER, '')) || '|' || TRIM(COALESCE(MON$REMOTE_ADDRESS, '')) || '|' || "
        "TRIM(COALESCE(MON$REMOTE_PROCESS, '')) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
        "AND COALESCE(MON$SYSTEM_FLAG, 0) = 0 ORDER BY MON$ATTACHMENT_ID");
    if (others.empty())
        return;
    std::string list;
    for (const std::string& row : others)
        list += (list.empty() ? "" : ", ") + describeConnection(row);
    throw FbError(std::to_string(others.size()) + (others.size() == 1 ? " other connection uses " : " other connections use ")
                  + database + ": " + list + ". The upgrade does not start while programs are connected (a program "
                  "left open would fail on the upgraded database): ask everyone to close zqDesk, then run the upgrade "
                  "again; nothing was changed");
}

std::string databaseAdministrator(FbSession& session, const std::string& database)
{
    const auto owners = session.queryColumn("SELECT TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'AOPTION'");
    if (owners.empty())
        throw FbError(database + " is no zqDesk database (it has no table AOPTION)");
    try {
        return session.queryValue("SELECT TRIM(\"VALUE\") FROM AOPTION WHERE NAME = 'DBADMIN'");
    } catch (const FbError&) {
        return owners.front();
    }
}

FbSession attachAlone(const Target& target)
{
    try {
        return attachShutDatabaseSaid(target, Attachment::Alone);
    } catch (const FbError& e) {
        // Shut to one attachment already: an upgrade stopped there.
        if (e.gdscode() == isc_bad_shutdown_mode)
            return attachShutDatabaseSaid(target, Attachment::Shared);
        if (e.gdscode() != isc_shutfail && e.gdscode() != isc_no_priv)
            throw;
        // Still open to others: who keeps it open, or why this login may not
        // shut it, is looked at on a session of its own.
        FbSession look = attachShutDatabaseSaid(target, Attachment::Shared);
        refuseLoginThatCannotUpgrade(look, target.database, databaseAdministrator(look, target.database));
        refuseOtherConnections(look, target.database);
        if (e.gdscode() == isc_shutfail)
            throw FbError("another connection to " + target.database + " kept the upgrade from shutting it to "
                          "others, and has ended since; nothing was changed: run the upgrade again");
        throw;
    }
}

std::string reopenToEveryone(FbSession& session, const Target& target)
{
    session.detach();
    try {
        FbSession::attach(target, Attachment::Reopening);
        return {};
    } catch (const FbError& e) {
        if (e.gdscode() == isc_bad_shutdown_mode)
            return {};  // open already
        const std::string why = e.gdscode() == isc_shutdown ? ": SYSDBA or the database's owner attached to it first"
                                                            : std::string();
        return "the upgrade could not open " + target.database + " to everyone again (" + e.what() + ")" + why
               + ". It stays shut to every other login until \"zqCreateDb --upgrade\" runs again once no connection "
                 "is open; that run finds nothing to do and opens it";
    }
}

bool hasUnfinishedUpgrade(FbSession& session)
{
    return session.queryValue(std::string("SELECT COUNT(*) FROM ") + StepTable + " WHERE STEP = " + stepZero()) != "0";
}

void markUpgradeBegun(FbSession& session)
{
    makeStepTableIfMissing(session);
    if (hasUnfinishedUpgrade(session))
        return;
    session.execute(std::string("INSERT INTO ") + StepTable + " (STEP, SCRIPT, APPLIED) VALUES (" + stepZero()
                    + ", 'upgrade not finished', CAST('NOW' AS TIMESTAMP))");
}

void markUpgradeFinished(FbSession& session)
{
    session.execute(std::string("DELETE FROM ") + StepTable + " WHERE STEP = " + stepZero());
}

} // namespace zq::fb
