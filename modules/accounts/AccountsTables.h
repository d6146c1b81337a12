// What the accounts module offers the host: its functions and views,
// registered when a request names them, and the numbers they share.
#pragma once

#include "catalogue/TableIds.h"
#include "protocol/DynProtocol.h"

#include <cstdint>

namespace zq::accounts {

// Views; the functions of the same ID open the frame and the two lists.
inline constexpr int ManagerFrameViewID = 41514;
inline constexpr int ManagerViewID = 41500;
inline constexpr int SimpleFormViewID = 41501;
inline constexpr int PersonFormViewID = 41502;
inline constexpr int CompanyFormViewID = 41503;
inline constexpr int GroupFormViewID = 41505;
inline constexpr int MorePageViewID = 41506;
inline constexpr int LinkedAccountsViewID = 41507;
inline constexpr int GeographyListViewID = 41508;
inline constexpr int EmployeePageViewID = 41509;
inline constexpr int GeographySearchViewID = 41515;
// Plain commands routed to the active view: a new account of a kind.
inline constexpr int NewSimpleFunction = 41510;
inline constexpr int NewCompanyFunction = 41511;
inline constexpr int NewPersonFunction = 41512;
inline constexpr int NewGroupFunction = 41513;

// The kind of an account: its registration's object type.
inline constexpr int SimpleAccount = 1;
inline constexpr int PersonAccount = 2;
inline constexpr int CompanyAccount = 3;
inline constexpr int GroupAccount = 4;
// The kind a "new account" command creates; 0 for another command.
int KindOfNewAccountCommand(int command);
// A group (REG_ID side) and its member account (LINK_REG_ID side).
inline constexpr std::int64_t GroupMemberRelation = 10405;
// The index lists of marital states and of legal forms.
inline constexpr int MaritalStatusList = 4;
inline constexpr int LegalFormList = 5;

// Ended by a function of ID 0.
extern const s_DynFunction AccountsFunctions[];
// Ended by a view with an empty name. The window classes come with the
// forms and lists; until then the host refuses to open these views and logs it.
extern const s_DynView AccountsViews[];

// The menus of the account manager list (6503) and of the geographic
// classification lists (6533); null for another ID.
inline constexpr std::int32_t ManagerMenu = 6503;
inline constexpr std::int32_t GeographyMenu = 6533;
const s_DynMenuResource* FindViewMenu(std::int32_t menuID);

} // namespace zq::accounts
