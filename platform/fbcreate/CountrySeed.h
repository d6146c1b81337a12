// Writes the geographic classification of a new database: one entry per
// region and country (CountryRegions.h), registered as the program registers
// a classification, with its name as an English text in STRING.
#pragma once

#include "platform/fbcreate/CountryRegions.h"
#include "platform/fbcreate/FbSession.h"

#include <vector>

namespace zq::fb {

// All entries in one transaction (none after an error, which is thrown),
// with the codes given. dbid is the database's number, for the records'
// RIDs and owner.
void seedClassifications(FbSession& session, const std::vector<GeographicEntry>& entries, int dbid);

} // namespace zq::fb
