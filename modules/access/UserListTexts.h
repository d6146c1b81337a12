// The cell texts and colours of a row of the user list.
#pragma once

#include "platform/qtlayer/WinTypes.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class CDynDatabase;

namespace zq::guard {

inline constexpr zq::win::COLORREF RowWhite = 0xFFFFFF;
inline constexpr zq::win::COLORREF RowDeleted = 0x8080FF;   // light red
inline constexpr zq::win::COLORREF RowChecked = 0xFFA0A0;   // light blue

// White, light red for a registration marked deleted, light blue when
// checked (checked wins).
zq::win::COLORREF UserRowColor(bool deleted, bool checked);
// The write rights of the user's new records for owner, owner's group and
// everybody (UMASK bits 1, 4 and 7): 'w' or '-' each ("-w-", "www").
QString NewRecordsMaskText(std::int32_t umask);
// The display text of the ABASE row of that database number, or the number
// followed by " ???" when there is none.
QString HomeDatabaseText(CDynDatabase& facade, std::int32_t dbID, std::int64_t language);
// The display text of the user's account; empty without the accounts table
// (104) in the table list or without an account.
QString AccountText(CDynDatabase& facade, const QString& accountRID, std::int64_t language);
// The display texts of the user's groups joined with "; ".
QString GroupsText(CDynDatabase& facade, std::int64_t userID, std::int64_t language);
// The groups of every user, each in the order of the memberships' ID list (as
// CDAOTabAUserGroup::FindByUser gives them): one walk over the memberships
// for a whole list instead of one per user. The (user, group) pairs sorted
// by user: two numbers a membership, also for a list of 100,000 users.
using GroupsByUser = std::vector<std::pair<std::int64_t, std::int64_t>>;
GroupsByUser MembershipsByUser(CDynDatabase& facade);
// The user's groups in `memberships`, in their order there.
std::vector<std::int64_t> GroupsOf(const GroupsByUser& memberships, std::int64_t user);
// The display texts of these groups joined with "; ".
QString GroupNamesText(CDynDatabase& facade, const std::vector<std::int64_t>& groups, std::int64_t language);

} // namespace zq::guard
