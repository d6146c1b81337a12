// The upgrade's hold: what it found, what the run did, what it leaves and
// says.
#include "platform/fbcreate/UpgradeHold.h"

#include "platform/fbcreate/AttachRefusal.h"
#include "platform/fbcreate/Interruption.h"
#include "platform/fbcreate/SchemaSteps.h"
#include "platform/fbcreate/UpgradeGuard.h"

#include <ibase.h>

#include <random>
#include <thread>

namespace zq::fb {
namespace {

using Clock = std::chrono::steady_clock;

bool refusedAsShut(const FbError& e) { return e.gdscode() == isc_shutdown; }

// A forced shutdown meeting others' attaches under way may be refused as
// a deadlock for a moment.
bool refusedForAMoment(const FbError& e) { return e.hasCode(isc_deadlock) || e.hasCode(isc_lock_conflict); }

// `attempt` tried again, after short and irregular pauses, while the server
// refuses it as shut (`passes`); the last refusal is thrown once PlaceWait
// has passed or, where `stopsOnSignal`, the run was interrupted.
template <typename Attempt>
auto passingOthersAttempts(Attempt attempt, bool stopsOnSignal, bool (*passes)(const FbError&) = refusedAsShut)
{
    const auto deadline = Clock::now() + PlaceWait;
    std::minstd_rand jitter(static_cast<unsigned>(Clock::now().time_since_epoch().count()));
    int pauseMs = 2;
    for (;;) {
        try {
            return attempt();
        } catch (const FbError& e) {
            if (!passes(e) || Clock::now() >= deadline || (stopsOnSignal && interruption() != 0))
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs + static_cast<int>(jitter() % pauseMs)));
        pauseMs = std::min(pauseMs * 2, 64);
    }
}

std::string seconds(std::chrono::seconds s) { return std::to_string(s.count()) + " s"; }

// Why the one place could not be had: the server names no connection of a
// database shut to one, so both kinds of holder are said.
std::string placeTaken(const std::string& database)
{
    return "for " + seconds(PlaceWait) + " every attempt found the one connection " + database
           + " allows while it is shut taken (the server names no connection then): either a connection of SYSDBA "
             "or its owner holds it (another \"zqCreateDb --upgrade\" running on it, an isql or a program of theirs), "
             "or others' attempts to connect (programs starting, scripts trying again) kept taking it for a moment";
}

FbError withCodes(const std::string& text, const FbError& e) { return FbError(text, e.sqlcode(), e.gdscode(), e.codes()); }

} // namespace

ShutMode UpgradeHold::leftBy(ShutMode found, Done done)
{
    switch (done) {
    case Done::Finished: return ShutMode::Open;
    case Done::ChangedAndStopped: return ShutMode::Single;
    case Done::Nothing: break;
    }
    return found;
}

UpgradeHold::UpgradeHold(const Target& target, std::function<void()> reopening)
    : m_target(target), m_reopening(std::move(reopening))
{
    try {
        take();
        readUnfinishedUpgrade();
    } catch (const std::exception& e) {
        throw stop(e);
    }
}

UpgradeHold::~UpgradeHold()
{
    try {
        giveBack(doneSoFar());
    } catch (...) {
    }
}

void UpgradeHold::take()
{
    const std::string& db = m_target.database;
    for (int round = 1;; ++round) {
        // Read first, whatever comes: a stop at any later moment gives back
        // the state found.
        try {
            m_found = readShutMode(m_target);
        } catch (const FbError& e) {
            rethrowAttachRefusal(e, m_target);
        }
        throwIfInterrupted();
        if (m_found == ShutMode::Unknown)
            throw FbError("the shutdown state of " + db + " could not be read from its header through the server's "
                          "services manager; nothing was changed");
        if (m_found == ShutMode::Full)
            throw FbError(db + " is shut in full by its administrator (gfix -shut full): no connection may attach to "
                          "it, the upgrade's neither. Open it with \"gfix -online " + db + "\" as SYSDBA or its owner, "
                          "then run the upgrade. Nothing was changed");
        shutForUpgrade();
        try {
            m_session = passingOthersAttempts([&] { return FbSession::attach(m_target); }, true);
        } catch (const FbError& e) {
            if (!refusedAsShut(e))
                rethrowAttachRefusal(e, m_target);
            throw withCodes("the upgrade could not get into " + db + ": " + placeTaken(db) + ". Once such a "
                            "connection has ended, run the upgrade again (" + e.what() + ")", e);
        }
        if (placeIsOurs())
            return;
        // Opened meanwhile (another upgrade finished, its administrator's
        // gfix -online): its state is read again and taken anew.
        m_session.reset();
        m_shutByHold = false;
        if (round == 3)
            throw FbError("the shutdown state of " + db + " kept changing while the upgrade tried to take it (another "
                          "upgrade or gfix at work on it); run the upgrade again once they have ended");
    }
}

void UpgradeHold::shutForUpgrade()
{
    // Shut to one connection already, it is only asked whether this login
    // may (a forced shutdown there would end the holder of its place).
    const bool shut = m_found == ShutMode::Single;
    if (!shut)
        refuseOthersAndLogin();
    try {
        passingOthersAttempts([&] { shutToOneConnection(m_target, shut ? Shutdown::Waiting : Shutdown::Forced); },
                              true, refusedForAMoment);
    } catch (const FbError& e) {
        if (e.hasCode(isc_no_priv))
            throw withCodes(loginMayNotUpgrade(m_target.database, m_target.user, {}, {}), e);
        // Refused as shut to one connection already: found so, or shut by
        // this very call, whose manager passes on a refusal its own
        // attachment met once the shutdown was done.
        if (!e.hasCode(isc_bad_shutdown_mode) && !e.hasCode(isc_shutdown))
            rethrowAttachRefusal(e, m_target);
    }
    // The header says whether it is shut now; the session's check below
    // whether it is shut to the upgrade alone.
    m_shutByHold = m_found != ShutMode::Single && shutModeOf(m_target) == ShutMode::Single;
}

void UpgradeHold::refuseOthersAndLogin()
{
    std::optional<FbSession> look;
    try {
        look = FbSession::attach(m_target);
    } catch (const FbError& e) {
        if (!refusedAsShut(e))
            rethrowAttachRefusal(e, m_target);
        // Shut to SYSDBA and the owner, and this login is neither.
        throw withCodes(loginMayNotUpgrade(m_target.database, m_target.user, {}, {}), e);
    }
    refuseLoginThatCannotUpgrade(*look, m_target.database, databaseAdministrator(*look, m_target.database));
    // The shutdown ends every other connection at once: one that stays is
    // named instead, attempts under way are ended with it.
    refuseLastingConnections(*look, m_target.database);
}

bool UpgradeHold::placeIsOurs()
{
    return m_session->queryValue("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE") == "2";
}

void UpgradeHold::readUnfinishedUpgrade()
{
    if (const auto begun = unfinishedUpgradeBegun(*m_session)) {
        m_resumedFrom = begun->level;
        m_resumedBegun = begun->begun;
        m_marked = true;
    }
    m_unfinishedKnown = true;
}

void UpgradeHold::markBegun()
{
    m_levelAtBegin = schemaLevel(*m_session);
    if (!m_marked)
        markUpgradeBegun(*m_session);  // a resumed run keeps the row it found
    m_marked = true;
}

void UpgradeHold::markFinished()
{
    markUpgradeFinished(*m_session);
    m_marked = false;
    m_finished = true;
}

UpgradeHold::Done UpgradeHold::doneSoFar()
{
    if (m_finished)
        return Done::Finished;
    if (m_levelAtBegin < 0)
        return Done::Nothing;  // it never began
    if (m_scriptsBegun)
        return Done::ChangedAndStopped;
    // A step committed is a change. Where none was and this run wrote the
    // row, the row goes: the database is as it was found. Where the level
    // or the row cannot be read or removed (the connection was cut), it
    // counts as changed: the row stays, and the next run finishes.
    const CleanupAfterInterruption cleanup;
    try {
        if (!m_session || schemaLevel(*m_session) != m_levelAtBegin)
            return Done::ChangedAndStopped;
        if (!resumed()) {
            markUpgradeFinished(*m_session);
            m_marked = false;
        }
        m_levelAtBegin = -1;
        return Done::Nothing;
    } catch (const FbError&) {
        return Done::ChangedAndStopped;
    }
}

void UpgradeHold::giveBack(Done done)
{
    if (m_givenBack)
        return;
    m_givenBack = true;
    m_session.reset();
    const ShutMode leave = leftBy(m_found, done);
    const bool shutNow = m_shutByHold || m_found == ShutMode::Single;
    if (!shutNow || leave == ShutMode::Single || leave == ShutMode::Unknown)
        return;
    if (m_reopening)
        m_reopening();
    const CleanupAfterInterruption cleanup;
    try {
        passingOthersAttempts([&] { bringOnline(m_target, leave); }, false);
    } catch (const FbError& e) {
        if (e.hasCode(isc_bad_shutdown_mode))
            return;  // open already
        if (refusedAsShut(e))
            throw withCodes(placeTaken(m_target.database), e);
        throw;
    }
}

std::string UpgradeHold::foundWords() const
{
    const std::string state = m_found == ShutMode::Open ? std::string("open to everyone") : shutModeWords(m_found);
    const bool unfinished = m_unfinishedKnown && resumed() && m_found != ShutMode::Open;
    return m_target.database + " is " + state + (unfinished ? ", with an upgrade left unfinished," : "") + " as it was";
}

std::vector<std::string> UpgradeHold::open()
{
    std::vector<std::string> notes;
    if (m_found == ShutMode::Multi)
        notes.push_back(m_target.database + " was " + shutModeWords(m_found) + " by its administrator (gfix); it is "
                        "open to everyone now");
    else if (m_found == ShutMode::Single && !resumed())
        notes.push_back(m_target.database + " was " + shutModeWords(m_found) + ", with no upgrade left unfinished: "
                        "its administrator shut it (gfix), an upgrade was stopped after its last change, or another "
                        "upgrade was about to open it; it is open to everyone now");
    try {
        giveBack(Done::Finished);
    } catch (const FbError& e) {
        throw withCodes("the database could not be opened to everyone again: " + std::string(e.what()), e);
    }
    return notes;
}

FbError UpgradeHold::stop(const std::exception& e)
{
    const FbError* fb = dynamic_cast<const FbError*>(&e);
    const FbError error = fb ? *fb : FbError(e.what());
    const Done done = doneSoFar();
    std::string problem;
    try {
        giveBack(done);
    } catch (const FbError& reopen) {
        problem = " It could not be opened again: " + std::string(reopen.what()) + ". It stays shut to all but one "
                  "connection of SYSDBA or its owner until \"gfix -online " + m_target.database + "\" opens it, as "
                  "SYSDBA or its owner, once that connection has ended";
    }
    const std::string& db = m_target.database;
    const std::string again = " Run \"zqCreateDb --upgrade\" again (as SYSDBA or the database's owner): it goes on "
                              "from where it stopped.";
    if (done == Done::Nothing) {
        const bool known = m_found == ShutMode::Open || m_found == ShutMode::Multi || m_found == ShutMode::Single;
        if (interruption() != 0)
            return withCodes("the upgrade was interrupted by " + interruptionName() + " before it changed anything"
                                 + (!problem.empty() ? "." + problem : ": " + (known ? foundWords() : "nothing was changed"))
                                 + ". Run \"zqCreateDb --upgrade\" again to bring it up to date",
                             error);
        if (!problem.empty())
            return withCodes(std::string(error.what()) + "." + problem + ".", error);
        if (m_found == ShutMode::Multi || m_found == ShutMode::Single)
            return withCodes(std::string(error.what()) + ". " + foundWords() + ".", error);
        return error;
    }
    if (interruption() != 0)
        return withCodes("the upgrade was interrupted by " + interruptionName() + " before it finished. zqDesk does "
                             "not open " + db + " until an upgrade has finished; until then it stays shut to every "
                             "login but SYSDBA and its owner, one connection at a time." + again + " Nothing needs "
                             "mending",
                         error);
    return withCodes(std::string(error.what()) + "\nThe upgrade stopped before it finished; zqDesk does not open " + db
                         + " until it has. Mend what stopped it and run \"zqCreateDb --upgrade\" again (as SYSDBA or "
                           "the database's owner): it goes on from where it stopped. Until then the database stays "
                           "shut to every login but SYSDBA and its owner, one connection at a time.",
                     error);
}

} // namespace zq::fb
