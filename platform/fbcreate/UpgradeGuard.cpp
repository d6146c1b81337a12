// The upgrade's guards: the login, the other connections and the limbo
// transactions it does not start with, and the row of an upgrade that has
// not finished.
#include "platform/fbcreate/UpgradeGuard.h"

#include "platform/fbcreate/AsciiUpper.h"
#include "platform/fbcreate/SchemaLevel.h"
#include "platform/fbcreate/SchemaSteps.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <chrono>
#include <map>
#include <thread>
#include <cstdint>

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
    // Cuts at the last slash of either kind, so paths from Windows and Unix clients both shorten
    // to the file name; a name without a slash stays whole.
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

} // namespace

void refuseLoginThatCannotUpgrade(FbSession& session, const std::string& database, const std::string& admin)
{
    // The names are trimmed because a system column such as MON$OWNER is padded with blanks, and
    // the std::string comparisons below would count those as a difference.
    const auto [login, role, owner] = threeFields(session.queryValue(
        "SELECT TRIM(CURRENT_USER) || '|' || TRIM(CURRENT_ROLE) || '|' || TRIM(MON$OWNER) FROM MON$DATABASE"));
    // CURRENT_ROLE is the role this connection is using, so a login that was granted RDB$ADMIN but
    // connected without it does not pass here.
    if (login == "SYSDBA" || login == owner || role == "RDB$ADMIN")
        return;
    throw FbError(loginMayNotUpgrade(database, login, owner, admin));
}

std::string loginMayNotUpgrade(const std::string& database, const std::string& login, const std::string& owner,
                               const std::string& admin)
{
    // An empty owner comes from UpgradeHold, which calls this for a database it cannot attach to.
    // An owner SYSDBA gets wording of its own, so that the sentence does not name the same login
    // twice.
    const std::string who = owner.empty()  ? std::string("only SYSDBA or the database's owner")
                            : owner == "SYSDBA" ? std::string("only SYSDBA, the database's owner,")
                                                : "only SYSDBA or the database's owner " + owner;
    std::string text = who + " may upgrade " + database + "; " + AsciiUpper(login) + " may not: the upgrade remakes "
                       "the database's routines, triggers and grants and must see every connection to it, which the "
                       "server allows no other login";
    // The administrator is put in upper case before the comparison, so "kim" in the options and an
    // owner KIM count as the same login and the addition is left out.
    if (const std::string administrator = AsciiUpper(admin); !administrator.empty() && administrator != owner)
        text += " (the database administrator " + administrator + " does not own it: a database belongs to the login "
                "that made or restored it)";
    return text + ". Nothing was changed";
}

namespace {

// Every other connection: its number and "login|address|process". The
// server's own attachments (garbage collector, cache writer) are flagged
// as system ones.
std::vector<std::pair<std::string, std::string>> otherConnections(FbSession& session)
{
    std::vector<std::pair<std::string, std::string>> others;
    // Each nullable column goes through COALESCE because one NULL operand would make the whole
    // concatenated row NULL, and a local connection may have no remote address.
    for (const std::string& row : session.queryColumn(
             "SELECT MON$ATTACHMENT_ID || '#' || TRIM(COALESCE(MON$USER, '')) || '|' || "
             "TRIM(COALESCE(MON$REMOTE_ADDRESS, '')) || '|' || TRIM(COALESCE(MON$REMOTE_PROCESS, '')) FROM "
             "MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND COALESCE(MON$SYSTEM_FLAG, 0) = 0 "
             "ORDER BY MON$ATTACHMENT_ID")) {
        // The number in front is all digits, so the first "#" is the separator even where a
        // process path holds another one.
        const auto hash = row.find('#');
        others.emplace_back(row.substr(0, hash), row.substr(hash + 1));
    }
    return others;
}

bool isUpgradeRun(const std::string& row)
{
    std::string program = threeFields(row)[2];
    if (const auto slash = program.find_last_of("/\\"); slash != std::string::npos)
        program = program.substr(slash + 1);
    return program == "zqCreateDb";
}

std::string listed(const std::vector<std::string>& rows)
{
    std::string list;
    for (const std::string& row : rows)
        list += (list.empty() ? "" : ", ") + describeConnection(row);
    return list;
}

[[noreturn]] void throwOthers(const std::vector<std::string>& rows, const std::string& database)
{
    std::vector<std::string> upgrades;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(upgrades), isUpgradeRun);
    // The shorter message is for the case that every row is an upgrade. With one zqDesk and one
    // zqCreateDb, sizes 1 and 2 differ and the general text below names both, adding the advice to
    // wait. An empty list would match here too; the caller passes at least one row.
    if (upgrades.size() == rows.size())
        throw FbError(anotherUpgradeAtWork(database, listed(upgrades)));
    throw FbError(std::to_string(rows.size()) + (rows.size() == 1 ? " other connection uses " : " other connections use ")
                  + database + ": " + listed(rows) + ". The upgrade does not start while programs are connected (a program "
                  "left open would fail on the upgraded database): ask everyone to close zqDesk"
                  + (upgrades.empty() ? std::string() : " and wait for the other \"zqCreateDb --upgrade\" to end")
                  + ", then run the upgrade again; nothing was changed");
}

} // namespace

void refuseLastingConnections(FbSession& session, const std::string& database)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto LastingConnection = std::chrono::seconds(2);
    const auto began = Clock::now();
    std::map<std::string, Clock::time_point> firstSeen;
    for (;;) {
        const auto now = Clock::now();
        const auto others = otherConnections(session);
        if (others.empty())
            return;
        std::vector<std::string> lasting;
        // try_emplace keeps the time of the first sighting, so the age counts from there. The key
        // is the attachment's number: a script that reconnects gets a new number each time and its
        // count starts anew.
        for (const auto& [id, row] : others)
            if (now - firstSeen.try_emplace(id, now).first->second >= LastingConnection)
                lasting.push_back(row);
        // This must come before the test of the elapsed time: in the other order, a connection
        // open since the first look would be let through at the two-second mark.
        if (!lasting.empty())
            throwOthers(lasting, database);
        // After the moment, only attempts begun within it are there.
        if (now - began >= LastingConnection)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string anotherUpgradeAtWork(const std::string& database, const std::string& who)
{
    return "another \"zqCreateDb --upgrade\" is at work on " + database + (who.empty() ? std::string() : ": " + who)
           + ". Only one upgrade runs at a time. Nothing was changed; once that one has ended, run the upgrade again "
             "if the database still needs it (it finds nothing to do where the other finished it)";
}

// Takes a single look without waiting. UpgradeHold calls it when reserving its table meets a lock
// conflict, to tell another upgrade from a program that merely writes there.
std::vector<std::string> otherUpgradeRuns(FbSession& session)
{
    std::vector<std::string> runs;
    for (const auto& [id, row] : otherConnections(session))
        if (isUpgradeRun(row))
            runs.push_back(describeConnection(row));
    return runs;
}

std::string databaseAdministrator(FbSession& session, const std::string& database)
{
    // This query serves twice: no row means the table is missing, and the owner it returns is the
    // fallback when the option cannot be read.
    const auto owners = session.queryColumn("SELECT TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'AOPTION'");
    if (owners.empty())
        throw FbError(database + " is no zqDesk database (it has no table AOPTION)");
    try {
        return session.queryValue("SELECT TRIM(\"VALUE\") FROM AOPTION WHERE NAME = 'DBADMIN'");
    } catch (const FbError&) {
        // The list was checked for being empty above, so there is a first entry to return.
        return owners.front();
    }
}

void refuseTransactionsInLimbo(FbSession& session, const std::string& database)
{
    const std::vector<std::int64_t> limbo = session.limboTransactions();
    if (limbo.empty())
        return;
    std::string numbers;
    for (const std::int64_t number : limbo)
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(number);
    const bool one = limbo.size() == 1;
    throw FbError(std::string(one ? "a transaction is" : std::to_string(limbo.size()) + " transactions are")
                  + " left in limbo in " + database + " (" + numbers + "): prepared in a two-phase commit whose "
                  "program ended before it finished. " + (one ? "Its" : "Their") + " rows can be neither read nor "
                  "changed, so the upgrade does not start. As SYSDBA or the database's owner, \"gfix -list " + database + "\" lists them; end each "
                  "with \"gfix -commit N " + database + "\" or \"gfix -rollback N " + database + "\" (all of them: "
                  "\"-commit all\", \"-rollback all\"), after finding out from the program that began it whether its "
                  "work was committed in its other databases (gfix -list tells where they are). Then run the upgrade "
                  "again. Nothing was changed");
}

std::optional<UnfinishedUpgrade> unfinishedUpgradeBegun(FbSession& session)
{
    // The table is looked up in the system tables first, since the server refuses a statement that
    // names a missing table.
    if (session.queryValue(std::string("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '") + StepTable
                           + "'")
        == "0")
        return std::nullopt;
    // The steps applied before the row was written are those its upgrade
    // found; it wrote the row before its first change.
    const auto rows = session.queryColumn(
        std::string("SELECT (SELECT COALESCE(MAX(s.STEP), 0) FROM ") + StepTable + " s WHERE s.STEP > 0 AND s.APPLIED "
        "< u.APPLIED) || '|' || SUBSTRING(CAST(u.APPLIED AS VARCHAR(30)) FROM 1 FOR 19) FROM " + StepTable
        + " u WHERE u.STEP = " + stepZero());
    // The table exists but holds no marker row, so no upgrade is recorded as unfinished.
    if (rows.empty())
        return std::nullopt;
    const auto bar = rows.front().find('|');
    // A row "12|2026-12-18 10:15:02" gives level 12 and that time, whose fractions the query cut
    // off after 19 characters. With no earlier step the COALESCE yields 0, so stoi still gets a
    // number.
    return UnfinishedUpgrade{std::stoi(rows.front().substr(0, bar)), rows.front().substr(bar + 1)};
}

void markUpgradeBegun(FbSession& session)
{
    // The table has to exist before the insert. The row's time matters as well:
    // unfinishedUpgradeBegun counts only steps applied before it, so those this upgrade applies
    // later do not raise the level it reports.
    makeStepTableIfMissing(session);
    session.execute(std::string("INSERT INTO ") + StepTable + " (STEP, SCRIPT, APPLIED) VALUES (" + stepZero()
                    + ", 'upgrade not finished', CAST('NOW' AS TIMESTAMP))");
}

void markUpgradeFinished(FbSession& session)
{
    // Removes the marker only; the rows of applied steps stay. UpgradeHold also calls this for a
    // stopped run that changed no step, if that run wrote the marker itself.
    session.execute(std::string("DELETE FROM ") + StepTable + " WHERE STEP = " + stepZero());
}

} // namespace zq::fb
