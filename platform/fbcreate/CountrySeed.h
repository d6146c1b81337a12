// Writes the countries of a new database: one geographic classification per
// country, at the top level of the hierarchy (its CODE is the two-letter ISO
// code), registered as the program registers one, with its name as an English
// text in STRING.
#pragma once

#include "platform/fbcreate/FbSession.h"
#include "platform/fbcreate/IsoCountries.h"

#include <vector>

namespace zq::fb {

// All countries in one transaction (none after an error, which is thrown).
// dbid is the database's number, for the records' RIDs and owner.
void seedCountries(FbSession& session, const std::vector<IsoCountry>& countries, int dbid);

} // namespace zq::fb
