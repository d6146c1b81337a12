// The table of plain SQL a user's login tries (ServerRulesTest's rule that
// the server refuses what the program's rule refuses, with its words): each
// case is tried in read committed, in a snapshot and in table stability, by
// the administrator, by SYSDBA and by a login that is no user. It is run in
// parts, one test program a part, so that none comes near the time limit on
// a loaded machine.
#pragma once

#include "ServerRulesFixture.h"

#include "facade/RecordRights.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zq::rulestest {

struct PlainSqlCase {
    std::string what;
    std::string sql;
    std::string refusal;  // empty: allowed
    // The record the program's rule is asked about, and what for (none
    // where the statement is about several records or links only).
    const Registration* record = nullptr;
    zq::facade::RecordChange change = zq::facade::RecordChange::Data;
    // A statement over several records is refused at the first one the
    // database meets, in an order it does not promise: the refusals of
    // other records it may meet first.
    std::vector<std::string> orRefusal = {};
    // An allowed statement that changes nothing the snapshot shows.
    bool changesNothing = false;
    // A query that answers 1 after the user's statement.
    const char* after = nullptr;
    // What the administrator and SYSDBA are told: they pass, but where the
    // statement would leave a link naming nothing.
    std::string everyone = {};
    // A record the other user then deletes through the program (its checks
    // and its deletion), which passes after the user's statement.
    const Registration* herDeletion = nullptr;
};

// Every case, in one order.
std::vector<PlainSqlCase> PlainSqlCases();

class PlainSqlRules : public ServerRules
{
protected:
    // Tries the cases of part `part` (0 to `parts` - 1; consecutive runs of
    // the table).
    void RunPart(std::size_t part, std::size_t parts);
};

} // namespace zq::rulestest
