// A database with the countries at the top, made from the schema before the
// step that moves them.
#include "tests/support/CountriesAtTheTop.h"

#include "tests/support/LaterSteps.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TempDir.h"

#include "platform/fbcreate/CountrySeed.h"
#include "platform/fbcreate/FbDatabaseCreator.h"
#include "platform/fbcreate/IsoCountries.h"
#include "platform/fbcreate/SchemaSteps.h"

#include <fstream>
#include <map>
#include <utility>

namespace zq::test {

// Builds embedded databases whose countries still stand at the top of the geographic
// classification, and adds or finds entries in them for the tests. The first request for a
// database number runs the whole creation on a copy of the schema in which the step that moves the
// countries is only a comment; the countries are then seeded and the later steps struck from
// SCHEMA_STEP. Further requests for that number copy the finished file.
std::filesystem::path CountryRegionsStep()
{
    for (const zq::fb::SchemaStep& step : zq::fb::schemaSteps(schemaDir()))
        if (step.file.filename().string().ends_with("_countries_in_regions.sql"))
            return step.file;
    throw zq::fb::FbError("schema/steps holds no step NNN_countries_in_regions.sql");
}

namespace {

// Made from the scripts once per test program and number (some seconds),
// copied for each database.
std::size_t MakeTemplate(const std::filesystem::path& file, int dbid)
{
    // The scripts and the steps, the countries' own doing nothing: the
    // database is taken back to the step before it below.
    const TempDir dir(std::filesystem::temp_directory_path(), "zqschema");
    const std::filesystem::path schema = dir.path() / "schema";
    std::filesystem::create_directories(schema / "steps");
    for (const auto& script : zq::fb::schemaScripts(schemaDir()))
        std::filesystem::copy_file(script, schema / script.filename());
    const std::filesystem::path countriesStep = CountryRegionsStep();
    int countriesNumber = 0;
    for (const zq::fb::SchemaStep& step : zq::fb::schemaSteps(schemaDir())) {
        if (step.file == countriesStep) {
            countriesNumber = step.number;
            // The placeholder keeps the step's file name, so the copied folder has the same run of
            // step numbers as the real one.
            std::ofstream(schema / "steps" / step.file.filename()) << "-- the countries stay at the top\n";
        } else {
            std::filesystem::copy_file(step.file, schema / "steps" / step.file.filename());
        }
    }
    zq::fb::CreateOptions options;
    options.databaseNumber = dbid;
    // The creation gets no countries file, since the countries are seeded below under their own
    // ISO codes.
    options.countriesFile.clear();
    const zq::fb::Target target{file.string(), "SYSDBA", ""};
    zq::fb::createDatabase(target, schema, options);

    // The creation wrote each country then as an entry of its own ISO code.
    const std::vector<zq::fb::IsoCountry> countries = zq::fb::readIsoCountries(zq::fb::IsoCountriesFile).countries;
    std::vector<zq::fb::GeographicEntry> entries;
    for (const zq::fb::IsoCountry& country : countries)
        entries.push_back({country.code, country.name});
    auto session = zq::fb::FbSession::attach(target);
    zq::fb::seedClassifications(session, entries, dbid);
    TakeBackRecordDeletions(session);
    // Strikes the countries' step and all after it: were its number 40, the rows 40, 41 and up
    // would go and 39 would be the highest left.
    session.execute("DELETE FROM SCHEMA_STEP WHERE STEP >= " + std::to_string(countriesNumber));
    return countries.size();
}

} // namespace

std::size_t MakeDatabaseWithCountriesAtTheTop(const std::filesystem::path& file, int dbid)
{
    // Keyed by number because `dbid` goes into both the creation and the seeding, so one number's
    // file cannot stand in for another's.
    static std::map<int, std::pair<std::filesystem::path, std::size_t>> templates;
    auto found = templates.find(dbid);
    if (found == templates.end()) {
        const std::filesystem::path made = std::filesystem::temp_directory_path()
                                           / ("zqcountries-at-the-top-" + std::to_string(dbid) + ".fdb");
        // The name is the same in each run, so a file left there goes first; a missing one is no
        // error.
        std::filesystem::remove(made);
        const std::size_t countries = MakeTemplate(made, dbid);
        found = templates.emplace(dbid, std::pair {made, countries}).first;
    }
    // Without options copy_file throws when `file` exists, so each database needs a path of its
    // own.
    std::filesystem::copy_file(found->second.first, file);
    return found->second.second;
}

void AddUsersEntry(zq::fb::FbSession& session, const std::string& code, const std::u16string& name, int dbid)
{
    zq::fb::seedClassifications(session, {{code, name}}, dbid);
    // Finds the new entry by the highest REG_ID, so this must directly follow its seeding.
    session.execute("UPDATE REGISTRATION SET DEFAULT_LANGUAGE = NULL, OWNER_PENDING = 'NOW' WHERE ID = "
                    "(SELECT MAX(REG_ID) FROM GEOGRAPHIC_CLASSIFICATION)");
}

std::string GeographicID(zq::fb::FbSession& session, const std::string& code)
{
    const auto ids = session.queryColumn("SELECT ID FROM GEOGRAPHIC_CLASSIFICATION WHERE CODE = '" + code + "'");
    // If several entries had the code, the first row returned would count.
    return ids.empty() ? std::string() : ids.front();
}

} // namespace zq::test
