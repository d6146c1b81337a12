// The upgrade's hold on the database: the one place that shuts it to others
// and gives it back.
//
// Taking it shuts the database to every other attachment as the upgrade's
// session attaches (UpgradeGuard.h says whom it refuses to start beside),
// or finds it shut so by an upgrade that stopped. It gives the database back
// by one rule, on every path: the database ends open to every login exactly
// when no upgrade is left unfinished on it (the row SCHEMA_STEP keeps from an
// upgrade's first change until it has finished); otherwise it stays shut to
// all but one connection of SYSDBA or its owner, and zqDesk refuses it,
// until the next run finishes the upgrade. The engine keeps that state in
// the database's header, so a killed run leaves it so too.
//
// While the database is shut to one connection, every attempt to attach
// takes that one place for a moment, also an attempt the server then
// refuses (a colleague's program starting, a script trying again): an
// attach of the hold that the server refuses so is tried again for a while,
// so such attempts neither stop the upgrade at its start nor keep the
// database shut after it.
#pragma once

#include "platform/fbcreate/FbSession.h"
#include "platform/fbcreate/ShutMode.h"

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace zq::fb {

class UpgradeHold {
public:
    // Where the database stays shut to the hold's attach, it is said as at
    // the upgrade's start (nothing changed) or as it opens the database.
    enum class When { Starting, Opening };

    // Takes the database for the upgrade. Throws FbError, nothing changed
    // and the database as it was, where it is shut in full, another
    // connection keeps it from being shut (named), the login may not upgrade
    // it, or a connection of SYSDBA or its owner holds it. `reopening` runs
    // between the upgrade's session's end and the database's opening (a
    // test's moment).
    explicit UpgradeHold(const Target& target, std::function<void()> reopening = {});
    // Gives the database back by the rule where open() or stop() did not.
    ~UpgradeHold();
    UpgradeHold(const UpgradeHold&) = delete;
    UpgradeHold& operator=(const UpgradeHold&) = delete;

    FbSession& session() { return m_session; }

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
    // FbError where it cannot be opened, saying what holds it and what to do.
    std::vector<std::string> open();

    // The upgrade stopped on `e`: the database given back by the rule (an
    // upgrade this run began, whose first step failed and was rolled back,
    // changed nothing and leaves it open), and the error as the user reads
    // it: what stopped it, what the database is left in and what to do; an
    // interrupted run said as interrupted.
    FbError stop(const std::exception& e);

private:
    // The rule: open where no upgrade is left unfinished, else left shut.
    void giveBack();
    void reopenToEveryone(When when);
    bool unfinishedNow();

    Target m_target;
    std::function<void()> m_reopening;
    ShutMode m_found = ShutMode::Unknown;
    FbSession m_session;
    int m_resumedFrom = 0;
    std::string m_resumedBegun;
    int m_levelAtBegin = -1;
    bool m_marked = false;
    bool m_scriptsBegun = false;
    bool m_givenBack = false;
};

} // namespace zq::fb
