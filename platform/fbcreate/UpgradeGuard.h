// What keeps an upgrade from meeting programs at work on the database or
// stopping half-way: it does not start as a login that cannot do all of it,
// nor while other connections are open (a program left open across an
// upgrade goes on with what its connection knew of the old routines and
// grants, and fails), nor beside transactions left in limbo; and from its
// first change until it has finished SCHEMA_STEP holds a row that the
// program refuses to open the database with (UpgradeHold.h shuts the
// database to others meanwhile).
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <optional>
#include <string>
#include <vector>

namespace zq::fb {

// Throws FbError, nothing changed, unless the session's login may run every
// statement of the upgrade and sees every connection to the database: the
// server lets only SYSDBA, the database's owner and a login in the role
// RDB$ADMIN remake what others own, make triggers on the database's own
// events and see other logins' connections. Another login's upgrade would
// run beside connections it cannot see and stop half-way. `admin` is the
// database's administrator, named where he is not its owner (a database
// belongs to the login that made or restored it: after a restore by SYSDBA
// with gbak, SYSDBA).
void refuseLoginThatCannotUpgrade(FbSession& session, const std::string& database, const std::string& admin);

// Those words for `login`: `owner` named where known (a shut database tells
// it nobody who may not attach), `admin` where he is not the owner.
std::string loginMayNotUpgrade(const std::string& database, const std::string& login, const std::string& owner,
                               const std::string& admin);

// Throws FbError naming the other connections to the database (login, host
// and program) that stay: the login must see them all
// (refuseLoginThatCannotUpgrade). Others are given a moment
// (LastingConnection) to end, as a program starting or a script trying
// again ends its attempt at once, while the database stays open to new
// ones; one that is still there after it is named. Returns once none of
// those it saw stayed so long.
void refuseLastingConnections(FbSession& session, const std::string& database);

// The words of a refusal because another run of the upgrade is at work on
// the database: `who` names its connection where it was seen.
std::string anotherUpgradeAtWork(const std::string& database, const std::string& who);

// The other connections that are runs of the upgrade (zqCreateDb),
// described ("SYSDBA (zqCreateDb on 127.0.0.1)").
std::vector<std::string> otherUpgradeRuns(FbSession& session);

// The database's administrator: AOPTION DBADMIN, or the options' owner
// where the login may not read them. Throws FbError for a database without
// AOPTION, which is no zqDesk database.
std::string databaseAdministrator(FbSession& session, const std::string& database);

// Throws FbError, nothing changed, where transactions are left in limbo
// (prepared in a two-phase commit whose program ended before it finished):
// their rows can be neither read nor changed, so the upgrade would stop
// half-way. It names them and how to end them, and ends none itself: one may
// belong to work its program committed in another database.
void refuseTransactionsInLimbo(FbSession& session, const std::string& database);

// Where the database holds the row of an unfinished upgrade: the schema step
// that upgrade began at (the last one applied before its row was written)
// and when it began.
struct UnfinishedUpgrade {
    int level = 0;
    std::string begun;  // "2026-12-18 10:15:02"
};
std::optional<UnfinishedUpgrade> unfinishedUpgradeBegun(FbSession& session);

// Writes the row of an unfinished upgrade (making SCHEMA_STEP where it is
// missing), kept until markUpgradeFinished removes it; the caller writes it
// only where unfinishedUpgradeBegun found none.
void markUpgradeBegun(FbSession& session);
void markUpgradeFinished(FbSession& session);

} // namespace zq::fb
