// The look-up lists of a new database: the index lists the account forms fill
// their boxes from, and the countries read from iso-codes at creation time
// under the regions of the time-zone table, also when a file is missing or
// damaged.
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TempDir.h"

#include "platform/fbcreate/CountryRegions.h"
#include "platform/fbcreate/FbDatabaseCreator.h"
#include "platform/fbcreate/IsoCountries.h"

#include "core/StoredText.h"
#include "core/TextUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

using zq::fb::FbSession;
using zq::fb::IsoCountryList;
using zq::fb::Target;
using zq::test::TempDir;

namespace {

std::vector<std::string> Column(FbSession& s, const std::string& sql) { return s.queryColumn(sql); }

// Goes through the program's own decoder, so the tests compare the text the program would show and
// not the raw bytes of the column.
QString Stored(const std::string& bytes) { return DecodeDBBytes(bytes.data(), static_cast<qsizetype>(bytes.size())); }

// Binary mode keeps tabs, line ends and bytes such as \x89 as they stand. The stream is a
// temporary that closes at the end of the statement, so the file is complete before a reader opens
// it.
void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A file that cannot be opened gives an empty string and no exception; the size assertions in the
// tests below rely on this to report a package that is not installed.
std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Mentions(const std::vector<std::string>& warnings, const std::string& part)
{
    for (const std::string& w : warnings)
        if (w.find(part) != std::string::npos)
            return true;
    return false;
}

// A new database made by the creation step with the given country list and
// time-zone table.
struct NewDatabase {
    // The database is created while the object is constructed, so a test can look at the report
    // and attach at once. Without a second argument the system's time-zone table is used.
    explicit NewDatabase(const std::filesystem::path& countries, const std::filesystem::path& zones = zq::fb::ZoneTableFile)
        : dir(std::filesystem::temp_directory_path(), "zqnewdb"), file(dir.path() / "new.fdb")
    {
        zq::fb::CreateOptions options;
        // The same name is the user in the Target below and in attach(), and the last test looks
        // for it in AOPTION.
        options.adminName = "CHIEF";
        // The registration checks further down depend on this 3: they expect OWNER = 3 and
        // registration numbers that start at 3000000000.
        options.databaseNumber = 3;
        options.countriesFile = countries;
        options.zoneTable = zones;
        report = zq::fb::createDatabase(Target{file.string(), "CHIEF", ""}, zq::test::schemaDir(), options);
    }
    FbSession attach() const { return FbSession::attach(Target{file.string(), "CHIEF", ""}); }

    // Must stay declared before file: members are initialised in this order, and file is built
    // from dir.path().
    TempDir dir;
    std::filesystem::path file;
    zq::fb::CreateReport report;
};

} // namespace

TEST(NewDatabaseLists, MaritalStatusAndLegalFormAreRegisteredIndexListsInValueOrder)
{
    const zq::test::ScratchDatabase db;
    auto s = db.attach();
    struct Case {
        int list;
        const char* name;
        std::vector<std::string> elements; // VALUE 0, 1, 2 ...
    };
    const Case cases[] = {
        {4, "Marital status", {"", "Single", "Married", "Registered partnership", "Separated", "Divorced", "Widowed"}},
        {5, "Legal form",
         {"", "Sole proprietorship", "General partnership", "Limited partnership", "Limited liability company",
          "Public limited company", "Cooperative", "Association", "Foundation", "Public body"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The inner join drops a list without a registration, so a count of 1 proves both rows.
        // The text ends inside the WHERE clause, so further conditions can be added with AND.
        const std::string where = " FROM LINDEX l JOIN REGISTRATION r ON r.ID = l.REG_ID WHERE l.LINDEX = " + std::to_string(c.list);
        ASSERT_EQ(s.queryValue("SELECT COUNT(*)" + where), "1") << "one list of the number";
        EXPECT_EQ(s.queryValue("SELECT l.NAME" + where), c.name);
        EXPECT_EQ(s.queryValue("SELECT l.CODING" + where), "1");
        // The registration number is 1000000000 plus the last nine digits of the row's ID: ID 1234
        // gives '1000001234'.
        EXPECT_EQ(s.queryValue("SELECT COUNT(*)" + where + " AND r.OID = 67 AND r.OTYPE = 1 AND r.\"TABLE\" = 'LINDEX'"
                               " AND r.REG_ID = CAST(1000000000 + MOD(r.ID, 1000000000) AS VARCHAR(40))"),
                  "1");
        // LINDEX means two things here: in the table LINDEX it is the number of the list, 4 or 5,
        // while in LINDEX_ELEM it holds the ID of the list's row. The elements can therefore be
        // found only through this ID.
        const std::string id = s.queryValue("SELECT l.ID" + where);
        // Comparing the whole vector checks the names, their number and their order in one step;
        // the next check fixes where the values start.
        EXPECT_EQ(Column(s, "SELECT NAME FROM LINDEX_ELEM WHERE LINDEX = " + id + " ORDER BY \"VALUE\""), c.elements);
        EXPECT_EQ(Column(s, "SELECT \"VALUE\" FROM LINDEX_ELEM WHERE LINDEX = " + id + " ORDER BY \"VALUE\"").front(), "0")
            << "a new account (VALUE 0) shows the empty element";
    }
}

TEST(NewDatabaseLists, TheCountryListIsReadAsFarAsItIsSound)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqiso");
    // The installed file is also the raw material of the "cut short" case, which takes its first
    // half.
    const std::string real = ReadAll(zq::fb::IsoCountriesFile);
    ASSERT_GT(real.size(), 1000u) << "iso-codes is not installed (scripts/setup.sh installs it)";
    struct Case {
        const char* what;
        std::string text; // empty: no file
        std::vector<std::string> codes;
        const char* warning; // part of the one warning, or nullptr for none
    };
    // The last case has eleven entries. AT, BO and CI are kept; eight are left out: no code, three
    // letters, small letters, no name, a blank name, AT a second time, a line break in the name,
    // and the bare 7. In the raw string \n stays two characters and becomes a line break only when
    // the JSON is parsed.
    const Case cases[] = {
        {"no file", "", {}, "cannot be read"},
        {"cut short", real.substr(0, real.size() / 2), {}, "is damaged"},
        {"not JSON", "\x89PNG\r\n", {}, "is damaged"},
        {"another list", R"({"3166-2": [{"code": "AT-1", "name": "Burgenland"}]})", {}, "holds no list \"3166-1\""},
        {"the list not an array", R"({"3166-1": {"alpha_2": "AT"}})", {}, "holds no list \"3166-1\""},
        {"an array at the top", R"([{"alpha_2": "AT", "name": "Austria"}])", {}, "holds no list \"3166-1\""},
        {"an empty list", R"({"3166-1": []})", {}, "lists no countries"},
        {"sound and unsound entries",
         R"({"3166-1": [{"alpha_2": "AT", "name": "Austria"}, {"name": "No code"}, {"alpha_2": "AUT", "name": "Three letters"},
                        {"alpha_2": "at", "name": "Small letters"}, {"alpha_2": "DE"}, {"alpha_2": "FR", "name": "  "},
                        {"alpha_2": "AT", "name": "Austria again"}, {"alpha_2": "IT", "name": "Line\nbreak"}, 7,
                        {"alpha_2": "BO", "name": "Bolivia, Plurinational State of", "common_name": "Bolivia"},
                        {"alpha_2": "CI", "name": "Côte d'Ivoire"}]})",
         {"AT", "BO", "CI"}, "8 entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The label of the case is also the file name, and the check after the loop opens "sound
        // and unsound entries.json" again by that name, so the two must be changed together.
        const std::filesystem::path file = dir.path() / (std::string(c.what) + ".json");
        if (!c.text.empty())
            Write(file, c.text);
        const IsoCountryList list = zq::fb::readIsoCountries(file);
        std::vector<std::string> codes;
        for (const auto& country : list.countries)
            codes.push_back(country.code);
        EXPECT_EQ(codes, c.codes);
        // Has to be an ASSERT, since the message below calls front(), which needs at least one
        // warning.
        ASSERT_EQ(list.warnings.size(), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_TRUE(Mentions(list.warnings, c.warning)) << list.warnings.front();
        }
    }
    const IsoCountryList mixed = zq::fb::readIsoCountries(dir.path() / "sound and unsound entries.json");
    ASSERT_EQ(mixed.countries.size(), 3u);
    // Index 1 is BO, whose entry has both "Bolivia, Plurinational State of" and the shorter common
    // name.
    EXPECT_EQ(mixed.countries[1].name, u"Bolivia") << "the common name where there is one";
    EXPECT_EQ(mixed.countries[2].name, u"Côte d'Ivoire");
}

TEST(NewDatabaseLists, TheTimeZoneTablePlacesEachCountryInItsRegion)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqzones");
    ASSERT_GT(ReadAll(zq::fb::ZoneTableFile).size(), 1000u) << "tzdata is not installed (scripts/setup.sh installs it)";
    struct Case {
        const char* what;
        std::string text; // empty: no file
        std::map<std::string, std::string> regionOf;
        const char* warning; // part of the one warning, or nullptr for none
    };
    // The four lines left out in the last case are XX (Mars is no known region), at (small
    // letters), DE (no zone field) and FR (Paris without a region before it). The heading, the
    // blank line and the second line of ES are not counted, and Atlantic/Canary does not replace
    // the EU that Europe/Madrid gave.
    const Case cases[] = {
        {"no file", "", {}, "cannot be read"},
        {"only comments", "# tzdb timezone descriptions\n#\n", {}, "lists no time zones"},
        // A country's first zone places it; unknown regions and broken lines are left out.
        {"lines of all kinds",
         "#code\tcoordinates\tTZ\tcomments\n"
         "AT\t+4813+01620\tEurope/Vienna\n"
         "ES\t+4024-00341\tEurope/Madrid\tSpain (mainland)\n"
         "ES\t+2806-01524\tAtlantic/Canary\tCanary Islands\n"
         "\n"
         "XX\t+0000+00000\tMars/Olympus\n"
         "at\t+4813+01620\tEurope/Vienna\n"
         "DE\t+5230+01322\n"
         "FR\t+4852+00220\tParis\n",
         {{"AT", "EU"}, {"ES", "EU"}},
         "4 lines that name no country and time zone of a known region are left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = dir.path() / (std::string(c.what) + ".tab");
        if (!c.text.empty())
            Write(file, c.text);
        const zq::fb::CountryPlaces places = zq::fb::readCountryPlaces(file);
        EXPECT_EQ(places.regionOf, c.regionOf);
        ASSERT_EQ(places.warnings.size(), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_TRUE(Mentions(places.warnings, c.warning)) << places.warnings.front();
        }
    }

    // The system's table: a country's most populous zone first.
    const zq::fb::CountryPlaces real = zq::fb::readCountryPlaces(zq::fb::ZoneTableFile);
    // The streamed message is evaluated only when the expectation fails, and then there is a first
    // warning to read.
    EXPECT_TRUE(real.warnings.empty()) << real.warnings.front();
    // Only the first element names std::pair; the type of the list is deduced from it, so the
    // others can be plain braces. The second code is a region even where it looks like a country:
    // IS belongs to AT, the Atlantic, not to Austria.
    for (const auto& [country, region] : {std::pair {"AT", "EU"}, {"RU", "EU"}, {"US", "AM"}, {"ES", "EU"}, {"IS", "AT"},
                                          {"AU", "AU"}, {"NZ", "PA"}, {"SJ", "AR"}, {"MG", "IN"}, {"AQ", "AN"}, {"KZ", "AS"},
                                          {"EG", "AF"}}) {
        SCOPED_TRACE(country);
        // Stops the test before at(), which would throw for a country that is not in the map.
        ASSERT_TRUE(real.regionOf.contains(country));
        EXPECT_EQ(real.regionOf.at(country), region);
    }
    EXPECT_FALSE(real.regionOf.contains("BV")) << "no time zone of an uninhabited island";

    // The regions that hold a country, in their order, then the countries;
    // one the table does not place is under Other.
    const std::vector<zq::fb::IsoCountry> countries = {{"NZ", u"New Zealand"}, {"BV", u"Bouvet Island"}, {"AT", u"Austria"}};
    std::vector<std::string> entries;
    for (const zq::fb::GeographicEntry& entry : zq::fb::placeCountries(countries, real))
        entries.push_back(entry.code + "=" + QString::fromStdU16String(entry.name).toStdString());
    // The countries keep the order they were passed in, NZ, BV, AT, while the regions do not
    // follow it. A country's code is its region's code and its own: PA and NZ give PANZ, and BV,
    // which has no place, gives ZZBV.
    EXPECT_EQ(entries, (std::vector<std::string> {"EU=Europe", "PA=Pacific Ocean", "ZZ=Other", "PANZ=New Zealand",
                                                  "ZZBV=Bouvet Island", "EUAT=Austria"}));
}

TEST(NewDatabaseLists, ANewDatabaseHoldsTheCountriesUnderTheirRegions)
{
    // The expected values come from the same readers that the two tests above check, so a newer
    // iso-codes or tzdata package does not call for new numbers here.
    const IsoCountryList expected = zq::fb::readIsoCountries(zq::fb::IsoCountriesFile);
    ASSERT_TRUE(expected.warnings.empty()) << expected.warnings.front();
    // A lower bound, so that a nearly empty list cannot let the comparisons below pass with little
    // to compare.
    ASSERT_GT(expected.countries.size(), 240u);
    const zq::fb::CountryPlaces places = zq::fb::readCountryPlaces(zq::fb::ZoneTableFile);

    const NewDatabase db(zq::fb::IsoCountriesFile);
    EXPECT_TRUE(db.report.warnings.empty());
    EXPECT_EQ(db.report.countries, expected.countries.size());
    EXPECT_EQ(db.report.regions, zq::fb::countryRegions().size()) << "every region holds a country";
    auto s = db.attach();
    // g.NAME holds the ID of a STRING row, not text. As both joins are inner, an entry without a
    // registration or a name would drop out and make the count below too small.
    const std::string geo = " FROM GEOGRAPHIC_CLASSIFICATION g JOIN REGISTRATION r ON r.ID = g.REG_ID JOIN STRING n ON n.ID = g.NAME";
    EXPECT_EQ(std::stoul(s.queryValue("SELECT COUNT(*)" + geo)), expected.countries.size() + db.report.regions);
    const std::vector<std::string> codes = Column(s, "SELECT g.CODE" + geo);
    EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), codes.size()) << "every code once";
    // The regions at the top of the coding 2, 2, 2, 4; each country below
    // its region, its code the region's and then its ISO code.
    for (const zq::fb::CountryRegion& region : zq::fb::countryRegions()) {
        SCOPED_TRACE(region.code);
        EXPECT_EQ(Stored(s.queryValue("SELECT n.NAME" + geo + " WHERE g.CODE = '" + region.code + "'")),
                  QString::fromUtf16(region.name));
    }
    for (const zq::fb::IsoCountry& country : expected.countries) {
        // Builds the code the way the creation step should have: AT is placed in EU and gives
        // EUAT, BV is not in the table and gives ZZBV.
        const auto found = places.regionOf.find(country.code);
        const std::string code = (found != places.regionOf.end() ? found->second : std::string("ZZ")) + country.code;
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM GEOGRAPHIC_CLASSIFICATION WHERE CODE = '" + code + "'"), "1") << code;
    }
    // Registered as the program registers a classification, with an English
    // name that the program reads back.
    const std::string english = s.queryValue("SELECT ID FROM LANGUAGE_DOMAIN WHERE \"DOMAIN\" = 'en'");
    // All conditions stand in one count that must equal the number of entries, so a single entry
    // that breaks one of them fails the check. With database number 3, ID 1234 is registered as
    // '3000001234'.
    EXPECT_EQ(s.queryValue("SELECT COUNT(*)" + geo + " WHERE r.OID = 81 AND r.OTYPE = 1 AND r.\"TABLE\" = 'GEOGRAPHIC_CLASSIFICATION'"
                           " AND r.OWNER = 3 AND r.REG_ID = CAST(3000000000 + MOD(r.ID, 1000000000) AS VARCHAR(40))"
                           " AND n.REG_ID = r.ID AND n.\"LANGUAGE\" = " + english + " AND r.DEFAULT_LANGUAGE = " + english
                           + " AND g.DESCRIPTION IS NULL"),
              std::to_string(codes.size()));
    struct Case {
        const char* code;
        QString name;
    };
    // The cases cover a plain name, a common name used in place of the formal one, letters outside
    // ASCII and two regions.
    for (const Case& c : {Case{"EUAT", QStringLiteral("Austria")}, Case{"AMBO", QStringLiteral("Bolivia")},
                          Case{"AFCI", QStringLiteral("Côte d'Ivoire")}, Case{"EUAX", QStringLiteral("Åland Islands")},
                          Case{"EU", QStringLiteral("Europe")}, Case{"ZZ", QStringLiteral("Other")}}) {
        SCOPED_TRACE(c.code);
        const std::string row = geo + " WHERE g.CODE = '" + c.code + "'";
        EXPECT_EQ(Stored(s.queryValue("SELECT n.NAME" + row)), c.name);
        // The stored fingerprint must equal the one the program computes from the decoded name, so
        // this also fails if the two were made from different text.
        EXPECT_EQ(QString::fromStdString(s.queryValue("SELECT n.FINGERPRINT_MD5" + row)), FingerprintMD5(c.name));
    }
    // The index lists are there too.
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM LINDEX WHERE LINDEX IN (4, 5)"), "2");
}

// Without the time-zone table the countries are all under Other, and the
// database is made all the same.
TEST(NewDatabaseLists, AMissingTimeZoneTablePutsTheCountriesUnderOtherWithAWarning)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqzones");
    const std::filesystem::path missing = dir.path() / "zone.tab";
    const NewDatabase db(zq::fb::IsoCountriesFile, missing);
    const std::size_t countries = zq::fb::readIsoCountries(zq::fb::IsoCountriesFile).countries.size();
    EXPECT_EQ(db.report.countries, countries);
    // Other counts as a region in the report, and here it is the only one that holds countries.
    EXPECT_EQ(db.report.regions, 1u);
    ASSERT_EQ(db.report.warnings.size(), 1u);
    EXPECT_NE(db.report.warnings.front().find(missing.string() + " cannot be read"), std::string::npos);
    EXPECT_NE(db.report.warnings.front().find("install tzdata"), std::string::npos);
    auto s = db.attach();
    // The length separates the two levels: ZZ alone is the region, and four letters such as ZZAT
    // are a country below it.
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM GEOGRAPHIC_CLASSIFICATION WHERE CODE STARTING WITH 'ZZ' AND CHAR_LENGTH(CODE) = 4"),
              std::to_string(countries));
    EXPECT_EQ(Column(s, "SELECT CODE FROM GEOGRAPHIC_CLASSIFICATION WHERE CHAR_LENGTH(CODE) = 2"), std::vector<std::string>{"ZZ"});
}

TEST(NewDatabaseLists, AMissingOrDamagedCountryListGivesADatabaseWithoutCountriesAndAWarning)
{
    TempDir dir(std::filesystem::temp_directory_path(), "zqiso");
    const std::filesystem::path damaged = dir.path() / "damaged.json";
    // The first 5000 bytes end before the JSON is closed. The entries that are whole up to there
    // are not used either: the count below is 0, not a partial list.
    Write(damaged, ReadAll(zq::fb::IsoCountriesFile).substr(0, 5000));
    for (const std::filesystem::path& file : {damaged, dir.path() / "missing.json"}) {
        SCOPED_TRACE(file.filename().string());
        const NewDatabase db(file);
        EXPECT_EQ(db.report.countries, 0u);
        ASSERT_EQ(db.report.warnings.size(), 1u);
        EXPECT_NE(db.report.warnings.front().find(file.string()), std::string::npos) << db.report.warnings.front();
        auto s = db.attach();
        // The regions are missing as well, because a region is entered only when it holds a
        // country.
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM GEOGRAPHIC_CLASSIFICATION"), "0");
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM LINDEX WHERE LINDEX IN (4, 5)"), "2") << "the rest of the database is whole";
        EXPECT_EQ(s.queryValue("SELECT \"VALUE\" FROM AOPTION WHERE NAME = 'DBADMIN'"), "CHIEF");
    }
}
