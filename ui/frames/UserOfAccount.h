// GetUserOfAccount: the user who is a person account, for the forms whose
// owner toggle hands a record to the user of a linked account.
#pragma once

#include <cstdint>

class CDynDatabase;

namespace zq::frames {

// The AUSER ID of the user whose ACCOUNT_RID is the RID of the ACCOUNT row
// `accountID`. Without such a user (or after a database error, which is
// logged) it shows "Account '%s' has no user assigned to" with the account's
// title and returns 0.
std::int64_t GetUserOfAccount(CDynDatabase& facade, std::int64_t accountID);

} // namespace zq::frames
