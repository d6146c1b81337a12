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

// The table every run of the upgrade reserves while it looks: its turn.
constexpr const char* TurnTable = "AOPTION";

// How long one shutdown waits for others' connections under way to end.
constexpr std::chrono::seconds ShutdownWait{5};

bool refusedAsShut(const FbError& e) { return e.gdscode() == isc_shutdown; }

// An attach into a database shut to one connection refused as shut, or
// ended under way by a shutdown of another's: tried again.
bool refusedOrEndedUnderWay(const FbError& e)
{
    return refusedAsShut(e) || e.hasCode(isc_att_shutdown) || e.hasCode(isc_shutinprog)
           || (e.hasCode(isc_bad_dpb_content) && e.hasCode(isc_charset_not_found));
}

// A forced shutdown meeting others' attaches under way may be refused as
// a deadlock for a moment.
bool refusedForAMoment(const FbError& e) { return e.hasCode(isc_deadlock) || e.hasCode(isc_lock_conflict); }

// The server's answer, not words of this command's own.
bool fromTheServer(const FbError& e) { return e.gdscode() != 0; }

// `attempt` tried again, after short and irregular pauses, while the server
// refuses it as `passes` says; the last refusal is thrown once `wait` has
// passed or, where `stopsOnSignal`, the run was interrupted.
template <typename Attempt>
auto tryingAgain(Attempt attempt, std::chrono::seconds wait, bool stopsOnSignal,
                 bool (*passes)(const FbError&) = refusedAsShut)
{
    const auto deadline = Clock::now() + wait;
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
std::string placeTaken(const std::string& database, std::chrono::seconds wait)
{
    return "for " + seconds(wait) + " every attempt found the one connection " + database
           + " allows while it is shut taken (the server names no connection then): either a connection of SYSDBA "
             "or its owner holds it (another \"zqCreateDb --upgrade\" running on it, an isql or a program of theirs), "
             "or others' attempts to connect (programs starting, scripts trying again) kept taking it for a moment";
}

FbError withCodes(const std::string& text, const FbError& e) { return FbError(text, e.sqlcode(), e.gdscode(), e.codes()); }

// What stopped the run, where the server's answer alone does not say it in
// words: its connection lost, or ended by another.
std::string whatStopped(const FbError& e)
{
    const std::string said = e.what();
    for (const long lost : {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection})
        if (e.hasCode(lost))
            return "the connection to the server was lost (" + said + ")";
    if (e.hasCode(isc_att_shutdown))
        return "the server ended this run's connection (" + said + "): its administrator shut the database (gfix) or "
               "ended the connection (DELETE FROM MON$ATTACHMENTS)";
    return said;
}

// A sentence ends in one full stop.
std::string sentence(std::string text)
{
    while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    return text + ".";
}

bool saysNothingChanged(const std::string& text)
{
    for (const char* said : {"othing was changed", "changed nothing", "before it changed anything"})
        if (text.find(said) != std::string::npos)
            return true;
    return false;
}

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
        giveBack(doneSoFar(), PlaceWait);
    } catch (...) {
    }
}

void UpgradeHold::keepEndWords() const
{
    const std::string& db = m_target.database;
    std::string words;
    if (m_finished)
        words = "the upgrade had finished; " + db + " may still be shut to one connection: run \"zqCreateDb --upgrade\" "
                "again (it finds nothing to do and opens it) or \"gfix -online " + db + "\" as SYSDBA or its owner";
    else if (m_levelAtBegin >= 0 || m_scriptsBegun)
        words = "the upgrade may have changed " + db + ", which then stays shut to every login but SYSDBA and its owner "
                "until the next \"zqCreateDb --upgrade\", which goes on from where this one stopped";
    else if (m_shut != ShutBy::Nobody)
        words = "nothing was changed, but this run " + std::string(m_shut == ShutBy::ThisRun ? "had shut " : "may have shut ")
                + db + " to one connection: the next \"zqCreateDb --upgrade\" opens it where it finds nothing to do, "
                "or \"gfix -online " + db + "\" as SYSDBA or its owner";
    else if (m_found != ShutMode::Unknown)
        words = "nothing was changed; " + db + " was " + stateWords(m_found) + " when last seen";
    else
        words = "nothing was changed";
    setEndedAtOnce([words] { return words; });
}

std::string UpgradeHold::stateWords(ShutMode mode)
{
    return mode == ShutMode::Open ? std::string("open to everyone") : std::string(shutModeWords(mode));
}

void UpgradeHold::take()
{
    const std::string& db = m_target.database;
    for (int round = 1;; ++round) {
        // Read first, whatever comes: a stop at any later moment gives back
        // the state found.
        readFound();
        throwIfInterrupted();
        switch (m_found) {
        case ShutMode::Full: refuseShutInFull();
        case ShutMode::Open:
        case ShutMode::Multi: takeThroughALook(); break;
        case ShutMode::Single:
            refuseLoginOnAShutDatabase();
            attachIntoThePlace();
            break;
        case ShutMode::Unknown: break;
        }
        if (m_session && placeIsOurs())
            return;
        // Opened meanwhile (another upgrade finished, its administrator's
        // gfix -online): its state is read again and taken anew.
        m_session.reset();
        m_shut = ShutBy::Nobody;
        if (round == 3)
            throw FbError("the shutdown state of " + db + " kept changing while the upgrade tried to take it (another "
                          "upgrade or gfix at work on it); run the upgrade again once they have ended. Nothing was "
                          "changed");
    }
}

void UpgradeHold::readFound()
{
    try {
        m_found = readShutMode(m_target);
    } catch (const FbError& e) {
        rethrowAttachRefusal(e, m_target);
    }
    if (m_found == ShutMode::Unknown)
        throw FbError("the shutdown state of " + m_target.database + " could not be read from its header through the "
                      "server's services manager; nothing was changed");
    keepEndWords();
}

void UpgradeHold::refuseShutInFull()
{
    const std::string& db = m_target.database;
    // Nobody attaches to it, so only the server's own check of a shutdown
    // tells whether this login could upgrade it once it is open: asked for
    // the state it is in, it changes nothing.
    try {
        shutDatabase(m_target, ShutMode::Full, std::chrono::seconds(0));
    } catch (const FbError& e) {
        if (e.hasCode(isc_no_priv))
            throw withCodes(loginMayNotUpgrade(db, m_target.user, {}, {}), e);
    }
    throw FbError(db + " is shut in full by its administrator (gfix -shut full): no connection may attach to it, the "
                  "upgrade's neither. Open it with \"gfix -online " + db + "\" as SYSDBA or its owner, then run the "
                  "upgrade. Nothing was changed");
}

void UpgradeHold::takeThroughALook()
{
    const auto deadline = Clock::now() + PlaceWait;
    std::string kept;
    for (;;) {
        lookAtIt();
        kept = shutForUpgrade();
        if (kept.empty())
            break;
        if (Clock::now() >= deadline || interruption() != 0)
            throw FbError("the server could not shut " + m_target.database + " for the upgrade within "
                          + seconds(PlaceWait) + ": others' connections or attempts to connect (programs starting, "
                          "scripts trying again) kept coming, and the upgrade ends none that is under way (" + kept
                          + "). Once they have stopped, run the upgrade again");
    }
    attachIntoThePlace();
}

void UpgradeHold::lookAtIt()
{
    std::optional<FbSession> look;
    try {
        look = FbSession::attach(m_target);
    } catch (const FbError& e) {
        lookRefused(e);
    }
    try {
        lookAndTakeTheTurn(*look);
    } catch (const FbError& e) {
        if (!fromTheServer(e) || e.hasCode(isc_lock_conflict))
            throw;
        lookEnded(e);
    }
    // The look ends here: the shutdown waits for every other connection,
    // this one's too.
}

void UpgradeHold::lookAndTakeTheTurn(FbSession& look)
{
    const std::string& db = m_target.database;
    refuseLoginThatCannotUpgrade(look, db, databaseAdministrator(look, db));
    try {
        look.reserveTable(TurnTable);
    } catch (const FbError& e) {
        if (!e.hasCode(isc_lock_conflict))
            throw;
        const std::vector<std::string> runs = otherUpgradeRuns(look);
        if (!runs.empty()) {
            std::string who;
            for (const std::string& run : runs)
                who += (who.empty() ? "" : ", ") + run;
            throw withCodes(anotherUpgradeAtWork(db, who), e);
        }
        // A connection of another kind writes to the table: it is named as
        // one that stays, or, where it went, the turn is free now.
        refuseLastingConnections(look, db);
        look.reserveTable(TurnTable);
    }
    // The shutdown waits only a moment for the connections under way: one
    // that stays is named instead, nothing changed.
    refuseLastingConnections(look, db);
    const std::string mode = look.queryValue("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE");
    const ShutMode now = mode == "0" ? ShutMode::Open : mode == "1" ? ShutMode::Multi : ShutMode::Single;
    if (now != m_found)
        changedMeanwhile(nullptr);
}

void UpgradeHold::lookRefused(const FbError& e)
{
    if (!fromTheServer(e))
        throw e;
    ShutMode now = ShutMode::Unknown;
    try {
        now = readShutMode(m_target);
    } catch (const FbError&) {
        rethrowAttachRefusal(e, m_target);
    }
    // Shut to SYSDBA and the owner as it was found, and this login is
    // neither.
    if (refusedAsShut(e) && now == ShutMode::Multi && m_found == ShutMode::Multi)
        throw withCodes(loginMayNotUpgrade(m_target.database, m_target.user, {}, {}), e);
    // Refused as shut, or being shut, where the header said it admits this
    // login: another is at work on it, whatever the header says yet.
    if (now != m_found || refusedAsShut(e) || e.hasCode(isc_shutinprog))
        changedMeanwhile(&e);
    rethrowAttachRefusal(e, m_target);
}

void UpgradeHold::lookEnded(const FbError& e)
{
    // The look's connection was ended under it: another run or its
    // administrator shut the database, or the server went.
    ShutMode now = ShutMode::Unknown;
    try {
        now = readShutMode(m_target);
    } catch (const FbError&) {
        throw withCodes("the connection to the server was lost while the upgrade looked at " + m_target.database + " ("
                            + e.what() + ")",
                        e);
    }
    // Ended by a shutdown: another's, whatever the header says by now.
    if (now != m_found || refusedAsShut(e) || e.hasCode(isc_att_shutdown) || e.hasCode(isc_shutinprog))
        changedMeanwhile(&e);
    throw e;
}

void UpgradeHold::changedMeanwhile(const FbError* cause)
{
    const std::string text = "another \"zqCreateDb --upgrade\" took " + m_target.database + ", or its administrator "
                             "changed its state (gfix), after this run read it as " + stateWords(m_found)
                             + ". Only one upgrade runs at a time: this run changed nothing. "
                             "Once the other has ended, run the upgrade again if the database still needs it";
    m_changedMeanwhile = true;
    if (cause)
        throw withCodes(text, *cause);
    throw FbError(text);
}

void UpgradeHold::refuseLoginOnAShutDatabase()
{
    if (m_target.user == "SYSDBA")
        return;
    // The server lets only SYSDBA and the owner into a database shut to one
    // connection, and tells which of them it is only to one asking for the
    // state it is in, which changes nothing.
    try {
        shutDatabase(m_target, ShutMode::Single, std::chrono::seconds(0));
    } catch (const FbError& e) {
        if (e.hasCode(isc_no_priv))
            throw withCodes(loginMayNotUpgrade(m_target.database, m_target.user, {}, {}), e);
    }
}

std::string UpgradeHold::shutForUpgrade()
{
    try {
        m_shut = ShutBy::NotKnown;  // until it answers
        keepEndWords();
        shutDatabase(m_target, ShutMode::Single, ShutdownWait);
        m_shut = ShutBy::ThisRun;
        keepEndWords();
        return {};
    } catch (const FbError& e) {
        // Others' connections under way outlasted the wait, or met it at
        // its start: nothing was changed, and it is looked at again.
        if (e.hasCode(isc_shutfail) || refusedForAMoment(e)) {
            m_shut = ShutBy::Nobody;
            keepEndWords();
            return e.what();
        }
        if (e.hasCode(isc_bad_shutdown_mode) || e.hasCode(isc_shutinprog)) {
            m_shut = ShutBy::Nobody;
            changedMeanwhile(&e);  // shut, or being shut, by another since the look
        }
        if (refusedAsShut(e)) {
            if (shutModeOf(m_target) != ShutMode::Single) {
                m_shut = ShutBy::Nobody;
                changedMeanwhile(&e);
            }
            // Its manager's own attachment met the one place taken once the
            // shutdown was done: this call shut it, as no other run may
            // have since the look saw it as found.
            m_shut = ShutBy::ThisRun;
            keepEndWords();
            return {};
        }
        if (!fromTheServer(e) || e.hasCode(isc_no_priv)) {
            m_shut = ShutBy::Nobody;
            throw;
        }
        // The answer was lost: whether the shutdown was done is not known.
        m_shut = ShutBy::NotKnown;
        rethrowAttachRefusal(e, m_target);
    }
}

void UpgradeHold::attachIntoThePlace()
{
    const std::string& db = m_target.database;
    try {
        m_session = tryingAgain([&] { return FbSession::attach(m_target); }, PlaceWait, true, refusedOrEndedUnderWay);
    } catch (const FbError& e) {
        if (!refusedOrEndedUnderWay(e))
            rethrowAttachRefusal(e, m_target);
        if (shutModeOf(m_target) == ShutMode::Open)
            return;  // opened meanwhile: taken anew
        throw withCodes("the upgrade could not get into " + db + ": " + placeTaken(db, PlaceWait) + ". Once such a "
                        "connection has ended, run the upgrade again (" + e.what() + ")", e);
    }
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
    keepEndWords();
    if (!m_marked)
        markUpgradeBegun(*m_session);  // a resumed run keeps the row it found
    m_marked = true;
}

void UpgradeHold::markFinished()
{
    markUpgradeFinished(*m_session);
    m_marked = false;
    m_finished = true;
    keepEndWords();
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

void UpgradeHold::giveBack(Done done, std::chrono::seconds wait)
{
    if (m_givenBack)
        return;
    m_givenBack = true;
    m_session.reset();
    const ShutMode leave = leftBy(m_found, done);
    const bool shutNow = m_shut == ShutBy::ThisRun || m_found == ShutMode::Single;
    if (!shutNow || leave == ShutMode::Single || leave == ShutMode::Unknown)
        return;
    if (m_reopening)
        m_reopening();
    const CleanupAfterInterruption cleanup;
    try {
        tryingAgain([&] { bringOnline(m_target, leave); }, wait, false);
    } catch (const FbError& e) {
        if (e.hasCode(isc_bad_shutdown_mode))
            return;  // opened already, by another run that finished
        m_givingBackFailed = refusedAsShut(e) ? placeTaken(m_target.database, wait) : std::string(e.what());
        throw withCodes(m_givingBackFailed, e);
    }
}

std::string UpgradeHold::stateSentence(Done done)
{
    const std::string& db = m_target.database;
    ShutMode now = ShutMode::Unknown;
    std::string unread;
    try {
        now = readShutMode(m_target);
    } catch (const FbError& e) {
        unread = e.what();
    }
    const bool unfinished = m_unfinishedKnown && resumed();
    const std::string row = unfinished && done == Done::Nothing ? ", with an upgrade left unfinished," : "";
    if (now == ShutMode::Unknown && m_found == ShutMode::Unknown)
        return "Its state could not be read (" + unread + ")";
    if (now == ShutMode::Unknown) {
        const bool shutByThisRun = m_shut == ShutBy::ThisRun && (!m_givenBack || !m_givingBackFailed.empty());
        std::string expected;
        if (done != Done::Nothing || shutByThisRun)
            expected = stateWords(ShutMode::Single) + (done == Done::Nothing ? " (this run shut it)" : "");
        else if (m_shut == ShutBy::NotKnown)
            expected = stateWords(m_found) + ", or " + stateWords(ShutMode::Single) + " where this run's shutdown was "
                       "done before its answer was lost";
        else
            expected = stateWords(m_found) + row;
        return "Its state could not be read again (" + (unread.empty() ? std::string("its header tells none") : unread)
               + "): as last known, " + db + " is " + expected + ". Once the server answers, run the upgrade again";
    }
    if (now == m_found && done == Done::Nothing)
        return db + " is " + stateWords(now) + row + " as it was";
    if (m_changedMeanwhile && done == Done::Nothing)
        return db + " is " + stateWords(now) + ", as the other left it";
    return db + " is " + stateWords(now) + " now" + (done == Done::Nothing ? " (it was " + stateWords(m_found) + ")" : "");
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
        giveBack(Done::Finished, OpeningWait);
    } catch (const FbError& e) {
        throw withCodes("the database could not be opened to everyone again: " + std::string(e.what()) + ". "
                            + stateSentence(Done::Finished),
                        e);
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
        giveBack(done, PlaceWait);
    } catch (const FbError& reopen) {
        problem = " It could not be opened again: " + sentence(reopen.what()) + " It stays shut to all but one "
                  "connection of SYSDBA or its owner until \"gfix -online " + m_target.database + "\" opens it, as "
                  "SYSDBA or its owner, once that connection has ended.";
    }
    const std::string state = sentence(stateSentence(done));
    const std::string& db = m_target.database;
    if (done == Done::Nothing) {
        if (interruption() != 0)
            return withCodes("the upgrade was interrupted by " + interruptionName() + " before it changed anything."
                                 + problem + " " + state + " Run \"zqCreateDb --upgrade\" again to bring it up to date",
                             error);
        const std::string said = sentence(whatStopped(error));
        return withCodes(said + (saysNothingChanged(said) ? "" : " Nothing was changed.") + problem + " " + state, error);
    }
    const std::string again = " Run \"zqCreateDb --upgrade\" again (as SYSDBA or the database's owner): it goes on "
                              "from where it stopped.";
    if (interruption() != 0)
        return withCodes("the upgrade was interrupted by " + interruptionName() + " before it finished. zqDesk does "
                             "not open " + db + " until an upgrade has finished; until then it stays shut to every "
                             "login but SYSDBA and its owner, one connection at a time." + again + " Nothing needs "
                             "mending. " + state,
                         error);
    return withCodes(whatStopped(error) + "\nThe upgrade stopped before it finished; zqDesk does not open " + db
                         + " until it has. Mend what stopped it and run \"zqCreateDb --upgrade\" again (as SYSDBA or "
                           "the database's owner): it goes on from where it stopped. Until then the database stays "
                           "shut to every login but SYSDBA and its owner, one connection at a time. "
                         + state,
                     error);
}

} // namespace zq::fb
