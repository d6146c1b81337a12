// The upgrade's hold: the database shut to others as its session attaches,
// and given back by one rule.
#include "platform/fbcreate/UpgradeHold.h"

#include "platform/fbcreate/AttachRefusal.h"
#include "platform/fbcreate/Interruption.h"
#include "platform/fbcreate/SchemaSteps.h"
#include "platform/fbcreate/UpgradeGuard.h"

#include <ibase.h>

#include <chrono>
#include <random>
#include <thread>

namespace zq::fb {
namespace {

using Clock = std::chrono::steady_clock;

// How long a database shut to one connection is tried again while attempts
// of others take its place: each holds it for a moment only, so a refusal
// that lasts this long comes from a connection that stays.
constexpr auto Patience = std::chrono::seconds(15);

bool refusedAsShut(const FbError& e) { return e.gdscode() == isc_shutdown; }

// An attach tried again, after short and irregular pauses, while the server
// refuses it as shut; the last refusal is thrown once Patience has passed
// or the run was interrupted.
FbSession attachPassingAttempts(const Target& target, Attachment attachment)
{
    const auto deadline = Clock::now() + Patience;
    std::minstd_rand jitter(static_cast<unsigned>(Clock::now().time_since_epoch().count()));
    int pauseMs = 2;
    for (;;) {
        try {
            return FbSession::attach(target, attachment);
        } catch (const FbError& e) {
            if (!refusedAsShut(e) || Clock::now() >= deadline || interruption() != 0)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs + static_cast<int>(jitter() % pauseMs)));
        pauseMs = std::min(pauseMs * 2, 64);
    }
}

std::string nothingChanged() { return ". Nothing was changed"; }

FbError interruptedBeforeAnyChange(const Target& target, const FbError& e, const std::string& problem = {})
{
    return FbError("the upgrade was interrupted by " + interruptionName() + " before it changed anything: "
                       + target.database + " is as it was. Run \"zqCreateDb --upgrade\" again to bring it up to date"
                       + problem,
                   e.sqlcode(), e.gdscode(), e.codes());
}

[[noreturn]] void throwShut(const Target& target, const FbError& e, UpgradeHold::When when)
{
    if (shutModeOf(target) == ShutMode::Full)
        throw FbError(target.database + " is shut in full by its administrator (gfix -shut full): no connection may "
                          "attach to it, the upgrade's neither. Open it with \"gfix -online " + target.database
                          + "\" as SYSDBA or its owner, then run the upgrade" + nothingChanged(),
                      e.sqlcode(), e.gdscode(), e.codes());
    const std::string holder = "a connection of SYSDBA or its owner holds the one connection " + target.database
                               + " allows while it is shut (the server names no connection then): another "
                                 "\"zqCreateDb --upgrade\" running on it, or an isql or program of SYSDBA or the owner";
    if (when == UpgradeHold::When::Opening)
        throw FbError(holder + ", taken as the upgrade let go of it (" + e.what() + ")", e.sqlcode(), e.gdscode(),
                      e.codes());
    throw FbError(holder + ". Once it has ended, run the upgrade again: it finishes an upgrade that stopped, and "
                      "opens the database to everyone" + nothingChanged() + " (" + e.what() + ")",
                  e.sqlcode(), e.gdscode(), e.codes());
}

// The session alone on the database: its attach shuts the database to
// every other attachment, or finds it shut so (an upgrade that stopped, or
// the administrator's gfix).
FbSession attachAlone(const Target& target)
{
    try {
        return attachPassingAttempts(target, Attachment::Alone);
    } catch (const FbError& e) {
        if (e.gdscode() == isc_bad_shutdown_mode || refusedAsShut(e)) {
            // Shut to one connection already, or in full.
            try {
                return attachPassingAttempts(target, Attachment::Shared);
            } catch (const FbError& shut) {
                if (refusedAsShut(shut))
                    throwShut(target, shut, UpgradeHold::When::Starting);
                rethrowAttachRefusal(shut, target);
            }
        }
        if (e.gdscode() != isc_shutfail && e.gdscode() != isc_no_priv)
            rethrowAttachRefusal(e, target);
        // Still open to others: who keeps it open, or why this login may not
        // shut it, is looked at on a session of its own.
        FbSession look = FbSession::attach(target);
        refuseLoginThatCannotUpgrade(look, target.database, databaseAdministrator(look, target.database));
        refuseOtherConnections(look, target.database);
        if (e.gdscode() == isc_shutfail)
            throw FbError("another connection to " + target.database + " kept the upgrade from shutting it to "
                          "others, and has ended since; nothing was changed: run the upgrade again");
        throw;
    }
}

} // namespace

UpgradeHold::UpgradeHold(const Target& target, std::function<void()> reopening)
    : m_target(target), m_reopening(std::move(reopening)), m_found(shutModeOf(target)),
      m_session([&] {
          if (m_found == ShutMode::Full)
              throwShut(target, FbError("database shutdown", 0, isc_shutdown), UpgradeHold::When::Starting);
          try {
              return attachAlone(target);
          } catch (const FbError& e) {
              // A signal ends the tries to take a database others' attempts hold.
              if (interruption() != 0)
                  throw interruptedBeforeAnyChange(target, e);
              throw;
          }
      }())
{
    try {
        if (const auto begun = unfinishedUpgradeBegun(m_session)) {
            m_resumedFrom = begun->level;
            m_resumedBegun = begun->begun;
            m_marked = true;
        }
    } catch (const std::exception& e) {
        throw stop(e);
    }
}

UpgradeHold::~UpgradeHold()
{
    try {
        giveBack();
    } catch (...) {
    }
}

void UpgradeHold::markBegun()
{
    m_levelAtBegin = schemaLevel(m_session);
    if (!m_marked)
        markUpgradeBegun(m_session);  // a resumed run keeps the row it found
    m_marked = true;
}

void UpgradeHold::markFinished()
{
    markUpgradeFinished(m_session);
    m_marked = false;
}

bool UpgradeHold::unfinishedNow()
{
    if (!m_marked)
        return false;
    if (resumed() || m_scriptsBegun)
        return true;
    // Begun by this run: where no step was committed, the row goes and the
    // database is as it was found. Where the row cannot be read or removed
    // (the connection was cut), it stays.
    const CleanupAfterInterruption cleanup;
    try {
        if (schemaLevel(m_session) != m_levelAtBegin)
            return true;
        markUpgradeFinished(m_session);
        m_marked = false;
        return false;
    } catch (const FbError&) {
        return true;
    }
}

void UpgradeHold::giveBack()
{
    if (m_givenBack)
        return;
    m_givenBack = true;
    if (unfinishedNow()) {
        m_session.detach();
        return;
    }
    reopenToEveryone(When::Starting);
}

void UpgradeHold::reopenToEveryone(When when)
{
    m_session.detach();
    if (m_reopening)
        m_reopening();
    try {
        attachPassingAttempts(m_target, Attachment::Reopening);
    } catch (const FbError& e) {
        if (e.gdscode() == isc_bad_shutdown_mode)
            return;  // open already
        if (refusedAsShut(e))
            throwShut(m_target, e, when);
        throw;
    }
}

std::vector<std::string> UpgradeHold::open()
{
    std::vector<std::string> notes;
    if (m_found == ShutMode::Multi)
        notes.push_back(m_target.database + " was " + shutModeWords(m_found) + " by its administrator (gfix); it is "
                        "open to everyone now");
    else if (m_found == ShutMode::Single && !resumed())
        notes.push_back(m_target.database + " was " + shutModeWords(m_found) + ", with no upgrade left unfinished: "
                        "its administrator shut it (gfix), or an upgrade was stopped after its last change; it is open "
                        "to everyone now");
    m_givenBack = true;
    try {
        reopenToEveryone(When::Opening);
    } catch (const FbError& e) {
        throw FbError("the database could not be opened to everyone again: " + std::string(e.what()), e.sqlcode(),
                      e.gdscode(), e.codes());
    }
    return notes;
}

FbError UpgradeHold::stop(const std::exception& e)
{
    const FbError* fb = dynamic_cast<const FbError*>(&e);
    const FbError error = fb ? *fb : FbError(e.what());
    std::string problem;
    try {
        giveBack();
    } catch (const FbError& reopen) {
        problem = std::string("\nIt could not be opened to everyone again: ") + reopen.what();
    }
    const bool shut = m_marked;
    const std::string& db = m_target.database;
    if (interruption() != 0) {
        if (!shut)
            return interruptedBeforeAnyChange(m_target, error, problem);
        return FbError("the upgrade was interrupted by " + interruptionName() + " before it finished. zqDesk does not "
                           "open " + db + " until an upgrade has finished; until then it stays shut to every login "
                           "but SYSDBA and its owner, one connection at a time. Run \"zqCreateDb --upgrade\" again (as "
                           "SYSDBA or the database's owner): it goes on from where this one stopped; nothing needs "
                           "mending",
                       error.sqlcode(), error.gdscode(), error.codes());
    }
    if (!shut)
        return FbError(std::string(error.what()) + problem, error.sqlcode(), error.gdscode(), error.codes());
    return FbError(std::string(error.what()) + "\nThe upgrade stopped before it finished; zqDesk does not open " + db
                       + " until it has. Mend what stopped it and run \"zqCreateDb --upgrade\" again (as SYSDBA or "
                         "the database's owner): it goes on from where it stopped. Until then the database stays "
                         "shut to every login but SYSDBA and its owner, one connection at a time.",
                   error.sqlcode(), error.gdscode(), error.codes());
}

} // namespace zq::fb
