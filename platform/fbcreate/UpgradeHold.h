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
// It takes the database by shutting it to one connection through the
// services manager, as "gfix -shut single -force 0" does, and then
// attaching the upgrade's session into that one place; it gives it back
// through the services manager too. Before that it looks at the others'
// connections: one that stays a moment is named and nothing changes, so
// the forced shutdown ends only attempts under way (a program starting, a
// script trying again). The upgrade's own attachment never shuts the
// database, and the shutdown waits for nobody: an office saw the server
// keep the one place for good, nobody let in until it was restarted,
// after others' attaches came in while a shutdown waited for the
// attachments to end; the forced one, as gfix gives it, never showed it.
// The session checks that the database is shut to it alone before anything
// runs (another upgrade that opened it meanwhile is not taken for its
// administrator's shutdown).
//
// While the database is shut to one connection, every attempt to attach
// takes that one place for a moment, also an attempt the server then
// refuses (a colleague's program starting, a script trying again): an
// attach or opening refused so is tried again for PlaceWait, so such
// attempts neither stop the upgrade at its start nor keep the database
// shut after it; a refusal that lasts that long comes from a connection
// that stays, and is said.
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

// How long the hold tries to get the database's one place, and to open it
// again, while others' attempts or a connection hold it.
inline constexpr std::chrono::seconds PlaceWait{15};

class UpgradeHold {
public:
    // What this run did to the database.
    enum class Done { Nothing, ChangedAndStopped, Finished };

    // The state an upgrade that found the database `found` leaves it in
    // (Unknown: untouched).
    static ShutMode leftBy(ShutMode found, Done done);

    // Takes the database for the upgrade. Throws FbError, nothing changed
    // and the database as it was found, where it is shut in full, another
    // connection keeps it from being shut (named), the login may not upgrade
    // it, or a connection holds its one place. `reopening` runs between the
    // upgrade's session's end and the database's opening (a test's moment).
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
    // FbError where it cannot be opened, saying why.
    std::vector<std::string> open();

    // The upgrade stopped on `e`: the database given back by the table, and
    // the error as the user reads it: what stopped it, what the database is
    // left in and what to do; an interrupted run said as interrupted.
    FbError stop(const std::exception& e);

private:
    void take();
    void shutForUpgrade();
    void refuseOthersAndLogin();
    bool placeIsOurs();
    void readUnfinishedUpgrade();
    Done doneSoFar();
    void giveBack(Done done);
    // "open to every login", or what it is shut to, and an unfinished
    // upgrade where one was found: the state as found.
    std::string foundWords() const;

    Target m_target;
    std::function<void()> m_reopening;
    ShutMode m_found = ShutMode::Unknown;
    bool m_shutByHold = false;  // the hold shut it (found open or to SYSDBA and the owner)
    std::optional<FbSession> m_session;  // in the one place
    bool m_unfinishedKnown = false;
    int m_resumedFrom = 0;
    std::string m_resumedBegun;
    int m_levelAtBegin = -1;
    bool m_marked = false;       // the row is there, found or written
    bool m_scriptsBegun = false;
    bool m_finished = false;
    bool m_givenBack = false;
};

} // namespace zq::fb
