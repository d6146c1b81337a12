// What a database's system tables say of its schema, one line per fact, so
// two databases can be compared: tables and views, columns (type, size,
// nullability, default), indexes and constraints, triggers, procedures and
// functions with their parameters and source, grants, sequences, exceptions
// and roles. Names the engine makes up (RDB$PRIMARY12, INTEG_40, RDB$123
// domains) are left out; what they stand for is described instead.
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <string>
#include <vector>

namespace zq::test {

// Sorted lines; equal for two databases whose schemas are alike.
std::vector<std::string> describeSchema(zq::fb::FbSession& session);

// The lines of one description missing from the other, each side marked:
// "- line" only in `expected`, "+ line" only in `actual`; empty when equal.
std::string schemaDifference(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

} // namespace zq::test
