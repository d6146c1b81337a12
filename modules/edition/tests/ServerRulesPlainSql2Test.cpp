// Plain SQL of a user's login, made the program's way, is refused what the
// program's rule refuses, with the program's words, and nothing of a refused
// statement is written; the administrator's writes all pass; each case gives
// the same answer through the program's rule (facade/RecordRights) and the
// server. Part 2 of the table (PlainSqlCases.cpp).
#include "PlainSqlCases.h"

#include <gtest/gtest.h>

namespace {

using zq::rulestest::PlainSqlRules;

TEST_F(PlainSqlRules, PlainSqlOfAUserIsRefusedWhatTheProgramRefusesPart2Of3)
{
    RunPart(1, 3);
}

} // namespace
