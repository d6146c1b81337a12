// The import dialog's account search: accounts whose NAME contains the typed
// text (its % and _ wildcards, every other character plain, the pattern
// bound), in the order the database gives them, at most `limit` of them.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace zq::mail {

struct s_AccountHit {
    std::int64_t id = 0;   // ACCOUNT.ID
    std::int64_t rID = 0;  // its REG_ID
};

struct s_AccountSearch {
    std::vector<s_AccountHit> hits;
    bool truncated = false;  // more than `limit` rows matched
    bool failed = false;     // a database error (logged)
};

// limit <= 0 lists every match.
s_AccountSearch SearchAccounts(const QString& typed, int limit);

} // namespace zq::mail
