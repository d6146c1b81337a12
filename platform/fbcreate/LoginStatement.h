// A statement that makes, changes or removes a server login, run in a
// transaction of its own. The server keeps every login in its one security
// database, where making or removing a login with the server's
// administration role (as zqCreateDb makes them) meets every other such
// change: while another program makes or removes one, a commit is refused as
// a deadlock or an update conflict, which goes away when the statement runs
// again after the other has ended. Such refusals are tried again, after a
// short pause that grows each time (some five seconds in all); any other
// refusal ends at once. Shared by the database creation
// (zqCreateDb) and the user administration (CZqDbAdmin). The statement may
// hold a password: it is never logged nor part of an error.
#pragma once

#include <ibase.h>

#include <string>
#include <string_view>

namespace zq::fb {

// How often a statement meeting other programs' changes of the logins is
// tried: enough for a few programs changing logins at once to take turns.
inline constexpr int LoginStatementTries = 10;

// TRUE when the server refused because another transaction changed the same
// rows at the same time (isc_deadlock, isc_update_conflict).
bool isUpdateConflict(const ISC_STATUS* status);

struct LoginStatementOutcome {
    bool done = false;
    int tries = 0;
};

// Runs `sql` on `db` and commits it, tried again on an update conflict. When
// not done, `status` holds the server's last answer.
LoginStatementOutcome executeLoginStatement(ISC_STATUS* status, isc_db_handle* db, const std::string& sql);

// The error of a login statement that was not done: "<what> failed: <the
// server's answer>", or "<what> failed after N tries: ..." when it was tried
// again.
std::string loginStatementError(std::string_view what, const LoginStatementOutcome& outcome,
                                const ISC_STATUS* status);

} // namespace zq::fb
