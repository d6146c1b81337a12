// What the access administration module offers the host: its seven functions
// and six views, each table ended by an empty row.
#pragma once

#include "protocol/DynProtocol.h"

namespace zq::guard {

// View and function IDs.
inline constexpr int UserListID = 43500;
inline constexpr int GroupListID = 43501;
inline constexpr int DatabaseListID = 43502;
inline constexpr int OptionListID = 43503;
inline constexpr int DatabaseShortListID = 43504;
inline constexpr int NewUserID = 43505;    // "&User": a new user in the user list
inline constexpr int NewGroupID = 43506;   // "&Group": no view of this module handles it
inline constexpr int UserFormID = 43507;

// The function table, ended by a row whose ID is 0.
const s_DynFunction* GuardFunctions();
// The view table, ended by a row whose name is empty.
const s_DynView* GuardViews();

} // namespace zq::guard
