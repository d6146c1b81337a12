// The records a deletion must leave alone because the program names its users
// by them: the logged user's own and the administrator's account, the logged
// user's own and the administrator's user (AOPTION DBADMIN, by name), and the
// last user whose login the database takes for its administrator (DBADMIN,
// SYSDBA or the schema's owner). Without them records get no owner and every
// change is refused for the rest of the session.
#pragma once

#include <cstdint>
#include <vector>

class CDynDatabase;

namespace zq::host::recordops {

// Leaves the kept records out of `records` and tells the user which, by
// name; false when nothing is left to delete. When the users and accounts
// cannot be read nothing is deleted and the user is told so.
bool LeaveOutKeptRecords(CDynDatabase& db, std::vector<std::int64_t>& records);

} // namespace zq::host::recordops
