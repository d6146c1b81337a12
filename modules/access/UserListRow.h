// s_UserListRow: what the user list keeps of a listed user: its ID and
// REG_ID, the registration fields its rights cell and colour show, and the
// user's mark. The other cells come from the cached user when the row is
// drawn, so a list of 100,000 users keeps no whole registration, neither in
// the row nor in the registration cache.
#pragma once

#include "catalogue/CDAOTabRegistration.h"
#include "ui/frames/ListedRegistration.h"

#include <QString>

#include <cstdint>

class CDynDatabase;
class CRecordsetU;

namespace zq::guard {

struct s_UserListRow {
    std::int64_t ID = 0;
    std::int64_t rID = 0;  // the user's REG_ID
    std::int64_t OWNERU = 0;
    std::int64_t OWNERG = 0;
    std::int32_t OWNER = 0;
    std::int32_t UMASK = 0;
    std::int32_t TYPE = 0;
    std::int32_t mark = 0;

    // Keeps the fields of `registration` the row shows (not its ID).
    void TakeRegistration(const s_Registration& registration);
    // The listed registration with the fields the row keeps, the rest empty
    // (what the record texts are built from).
    zq::frames::s_ListedRegistration Listed() const;
    bool IsDeleted() const { return (TYPE & 3) != 0; }
};

// Every AUSER row's ID and REG_ID with its registration, in the order of the
// users' IDs; a user without a registration row is listed too.
QString UserListQuery(CDynDatabase& facade);
// Reads the current row of UserListQuery.
void ReadUserListRow(CDynDatabase& facade, CRecordsetU& rs, s_UserListRow& row);
// The row of user `userID` with registration `rID`, read through the
// registration cache (a change notice, a new user), unmarked; its
// registration fields stay empty when the registration is gone.
s_UserListRow ReadListedUser(CDynDatabase& facade, std::int64_t userID, std::int64_t rID);

} // namespace zq::guard
