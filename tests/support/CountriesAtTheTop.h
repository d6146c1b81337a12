// Databases as zqCreateDb made them before the countries had their regions:
// the countries of iso-codes at the top of the geographic classification,
// their codes the two-letter ISO codes, for the tests of the step that moves
// them under their regions (schema/steps/NNN_countries_in_regions.sql).
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace zq::test {

// The step that moves the countries, found by its name whatever its number.
std::filesystem::path CountryRegionsStep();

// Makes an embedded database at `file` (its administrator the login SYSDBA)
// from the schema as it was before that step, with the countries of
// iso-codes at the top as the creation wrote them then; database number
// `dbid`. Returns how many countries it holds. The first of a number is made
// in the test's temporary folder and copied for the others. Throws
// zq::fb::FbError.
std::size_t MakeDatabaseWithCountriesAtTheTop(const std::filesystem::path& file, int dbid = 1);

// Adds an entry of the geographic classification as a user makes one in the
// program: registered without a language (the creation gave its own one).
void AddUsersEntry(zq::fb::FbSession& session, const std::string& code, const std::u16string& name, int dbid = 1);

// The entry's ID by its code; empty when none has it.
std::string GeographicID(zq::fb::FbSession& session, const std::string& code);

} // namespace zq::test
