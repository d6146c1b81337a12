// The upgrade's hold on the database: the one place that takes it from
// others and gives it back, as a small state machine.
//
// What it found: the database's shutdown state, read from its header
// before anything of the run can be interrupted (open; shut by its
// administrator to SYSDBA and the owner, or to one connection of them,
// which is also where an upgrade that stopped leaves it; shut in full,
// refused at once), and, once it holds the database, whether an upgrade
// was left unfinished on it (the row SCHEMA_STEP keeps from an upgrade's
// first change until it has finished).
// What this run did: nothing, changed it and stopped, or finished.
// What it leaves, by one table (leftBy): finished, open to everyone;
// changed and stopped, shut to one connection of SYSDBA or its owner with
// its row, which zqDesk refuses until the next run finishes the upgrade;
// nothing, exactly as it was found. The engine keeps the state in the
// database's header, so a killed run leaves it as it was at that moment.
//
// One upgrade at a time. A database that admits SYSDBA and the owner (open,
// or shut to them) is first looked at by a connection of the run's own,
// which takes the upgrade's turn: it reserves AOPTION for protected write,
// which every run reserves so and nothing else does. Holding the turn, the
// look checks the login, waits a moment for the others' connections to end
// (one that stays is named, nothing changed) and checks that the database
// is still as the header said; a second run meets the turn, or finds the
// database shut since it read it, and is refused at once in words, nothing
// changed. Then the look ends and the run shuts the database to one
// connection through the services manager, as "gfix -shut single -attach 5"
// does: the server takes no new attachment and waits for those under way
// to end, and refuses where one stays, nothing changed (looked at and tried
// again for PlaceWait). It never ends another's attachment: a forced
// shutdown ("-force") that meets others' attachments at work or under way
// can crash the server, or leave their calls unanswered for good, and no
// path of the command sends one. Whether this run shut the database comes
// from the answer to its own call. The session then attaches into the one
// place and checks it is alone before anything runs.
//
// A database shut to one connection (an upgrade that stopped, its
// administrator's gfix) is taken by attaching into that one place; the
// session checks it is alone before anything runs. While it is shut so,
// every attempt to attach takes that one place for a moment, also one the
// server then refuses (a colleague's program starting, a script trying
// again): an attach refused so is tried again for PlaceWait, and the
// opening at the end for OpeningWait, longer, so that a second run waiting
// for the place never outlasts the first one's opening. A refusal that
// lasts that long comes from a connection that stays, and is said.
//
// Every end of a run says what it changed and the state it leaves, read
// again at that moment (or as last known where the server cannot be
// reached).
#pragma once

#include "platform/fbcreate/FbSession.h"
#include "platform/fbcreate/ShutMode.h"

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zq::fb {

// How long the hold tries to get the database's one place while others'
// attempts or a connection hold it.
inline constexpr std::chrono::seconds PlaceWait{15};
// How long a finished upgrade tries to open the database again.
inline constexpr std::chrono::seconds OpeningWait{2 * PlaceWait};

class UpgradeHold {
public:
    // What this run did to the database.
    enum class Done { Nothing, ChangedAndStopped, Finished };

    // The state an upgrade that found the database `found` leaves it in
    // (Unknown: untouched).
    static ShutMode leftBy(ShutMode found, Done done);

    // Takes the database for the upgrade. Throws FbError, nothing changed
    // and the database as it was found (or as another left it meanwhile),
    // where it is shut in full, the login may not upgrade it, another run of
    // the upgrade is at work on it, another connection keeps it from being
    // shut (named), or a connection holds its one place. `reopening` runs
    // between the upgrade's session's end and the database's opening (a
    // test's moment).
    explicit UpgradeHold(const Target& target, std::function<void()> reopening = {});
    // Gives the database back by the table where open() or stop() did not.
    ~UpgradeHold();
    UpgradeHold(const UpgradeHold&) = delete;
    UpgradeHold& operator=(const UpgradeHold&) = delete;

    FbSession& session() { return *m_session; }

    // Whether the database holds an upgrade left unfinished, as it was
    // found: the step that upgrade began at and when it began.
    bool resumed() const { return !m_resumedBegun.empty(); }
    int resumedFrom() const { return m_resumedFrom; }
    const std::string& resumedBegun() const { return m_resumedBegun; }

    // Before the upgrade's first change: the row of an unfinished upgrade
    // written (kept where one was found).
    void markBegun();
    // The upgrade scripts change the database: a stop after this leaves it
    // to the next run.
    void scriptsBegin() { m_scriptsBegun = true; }
    // After its last change: the row removed.
    void markFinished();

    // The upgrade finished: the database opened to everyone. Returns what to
    // tell of the state it was found in (shut by its administrator); throws
    // FbError where it cannot be opened, saying why and the state it stays in.
    std::vector<std::string> open();

    // The upgrade stopped on `e`: the database given back by the table, and
    // the error as the user reads it: what stopped it, what it changed, the
    // state it leaves and what to do; an interrupted run said as
    // interrupted.
    FbError stop(const std::exception& e);

private:
    // Whether this run shut the database, from its own call's answer.
    enum class ShutBy { Nobody, ThisRun, NotKnown };

    void take();
    void readFound();
    [[noreturn]] void refuseShutInFull();
    void takeThroughALook();
    void lookAtIt();
    void lookAndTakeTheTurn(FbSession& look);
    [[noreturn]] void lookRefused(const FbError& e);
    [[noreturn]] void lookEnded(const FbError& e);
    [[noreturn]] void changedMeanwhile(const FbError* cause);
    void refuseLoginOnAShutDatabase();
    // Empty where this run shut it; else why others' connections kept it
    // from being shut (nothing changed).
    std::string shutForUpgrade();
    void attachIntoThePlace();
    bool placeIsOurs();
    void readUnfinishedUpgrade();
    Done doneSoFar();
    void giveBack(Done done, std::chrono::seconds wait);
    // The state the run leaves, read again: "X is open to everyone as it
    // was", "X was …; it is … now", or as last known.
    std::string stateSentence(Done done);
    // What a run ended at once (a second signal, a server that answers
    // nothing) leaves, as last known: kept current at every change.
    void keepEndWords() const;
    // "open to everyone", or what it is shut to: a state in words.
    static std::string stateWords(ShutMode mode);

    Target m_target;
    std::function<void()> m_reopening;
    ShutMode m_found = ShutMode::Unknown;
    ShutBy m_shut = ShutBy::Nobody;
    std::optional<FbSession> m_session;  // in the one place
    bool m_unfinishedKnown = false;
    int m_resumedFrom = 0;
    std::string m_resumedBegun;
    int m_levelAtBegin = -1;
    bool m_marked = false;       // the row is there, found or written
    bool m_scriptsBegun = false;
    bool m_finished = false;
    bool m_givenBack = false;
    bool m_changedMeanwhile = false;  // another run or its administrator changed its state since it was read
    std::string m_givingBackFailed;  // why the database could not be opened again
};

} // namespace zq::fb
