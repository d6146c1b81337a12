// s_UserListRow: what the user list keeps of a listed user: its ID, the
// registration fields its rights and colour show, and the user's mark. The
// other cells come from the cached user when the row is drawn, so a list of
// 100,000 users keeps no whole registration, neither in the row nor in the
// registration cache.
#pragma once

#include "ui/frames/ListedRegistration.h"

#include <QString>

#include <cstdint>

class CDynDatabase;
class CRecordsetU;

namespace zq::guard {

struct s_UserListRow {
    std::int64_t ID = 0;
    // Its ID is the user's REG_ID.
    zq::frames::s_ListedRegistration registration;
    int mark = 0;
};

// Every AUSER row's ID and REG_ID with its registration, in the order of the
// users' IDs; a user without a registration row is listed too.
QString UserListQuery(CDynDatabase& facade);
// Reads the current row of UserListQuery.
void ReadUserListRow(CDynDatabase& facade, CRecordsetU& rs, s_UserListRow& row);
// The listed form of the user's registration, read through the registration
// cache (a change notice, a new user); its ID is `rID` also when it is gone.
zq::frames::s_ListedRegistration ReadListedRegistration(CDynDatabase& facade, std::int64_t rID);

} // namespace zq::guard
