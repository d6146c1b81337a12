// The step that moves the countries of a database made before they had
// their regions (at the top of the geographic classification, their ISO
// codes) under their regions: what a new database holds, every record kept
// with its number and registration, the entries under a country moved with
// it, a user's own entries where they were, and a database whose user
// entries a move would spoil left as it was, with a warning.
#include "tests/support/CountriesAtTheTop.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TempDir.h"

#include "platform/fbcreate/DatabaseUpgrade.h"
#include "platform/fbcreate/FbDatabaseCreator.h"
#include "platform/fbcreate/SchemaSteps.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using zq::fb::FbSession;
using zq::fb::Target;
using zq::test::GeographicID;
using zq::test::TempDir;

namespace {

constexpr int Dbid = 3;

// Every entry: code, then its name's stored text and fingerprint, its
// registration's RID text and the language of both.
std::map<std::string, std::string> Entries(FbSession& s, const std::string& key = "g.CODE")
{
    const std::vector<std::string> keys = s.queryColumn("SELECT " + key + " FROM GEOGRAPHIC_CLASSIFICATION g ORDER BY g.ID");
    const std::vector<std::string> rows = s.queryColumn(
        "SELECT COALESCE(g.CODE, '(null)') || '|' || COALESCE(n.NAME, '') || '|' || COALESCE(n.FINGERPRINT_MD5, '') || '|'"
        " || r.REG_ID || '|' || COALESCE(r.DEFAULT_LANGUAGE, 0) || '|' || COALESCE(n.\"LANGUAGE\", 0)"
        " FROM GEOGRAPHIC_CLASSIFICATION g JOIN REGISTRATION r ON r.ID = g.REG_ID LEFT JOIN STRING n ON n.ID = g.NAME"
        " ORDER BY g.ID");
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i < keys.size() && i < rows.size(); ++i)
        out[keys[i]] = rows[i];
    return out;
}

// Codes and names only, keyed by code: what a user meets, whatever the numbers.
std::map<std::string, std::string> Names(FbSession& s)
{
    const auto codes = s.queryColumn("SELECT g.CODE FROM GEOGRAPHIC_CLASSIFICATION g ORDER BY g.CODE");
    const auto names = s.queryColumn("SELECT n.NAME || '|' || n.FINGERPRINT_MD5 FROM GEOGRAPHIC_CLASSIFICATION g"
                                     " JOIN STRING n ON n.ID = g.NAME ORDER BY g.CODE");
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i < codes.size() && i < names.size(); ++i)
        out[codes[i]] = names[i];
    return out;
}

// An entry a user made in the program.
void AddUsersEntry(FbSession& s, const std::string& code) { zq::test::AddUsersEntry(s, code, u"Mine", Dbid); }

struct OldDatabase {
    OldDatabase() : dir(std::filesystem::temp_directory_path(), "zqregions"), target{(dir.path() / "old.fdb").string(), "SYSDBA", ""}
    {
        countries = zq::test::MakeDatabaseWithCountriesAtTheTop(target.database, Dbid);
    }
    FbSession attach() const { return FbSession::attach(target); }

    TempDir dir;
    Target target;
    std::size_t countries = 0;
};

} // namespace

TEST(CountryRegionsStep, TheCountriesOfAnOlderDatabaseMoveUnderTheRegionsANewOneHas)
{
    OldDatabase old;
    ASSERT_GT(old.countries, 240u);
    std::map<std::string, std::string> before;
    {
        auto s = old.attach();
        before = Entries(s, "g.ID");
        EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM GEOGRAPHIC_CLASSIFICATION WHERE CHAR_LENGTH(CODE) = 2"),
                  std::to_string(old.countries));
    }

    const zq::fb::UpgradeReport report = zq::fb::upgradeDatabase(old.target, zq::test::schemaDir());
    EXPECT_TRUE(report.warnings.empty()) << report.warnings.front();
    auto s = old.attach();
    EXPECT_EQ(zq::fb::schemaLevel(s), static_cast<int>(zq::fb::schemaSteps(zq::test::schemaDir()).size()));

    // Every country keeps its number, name and registration; its code is its
    // region's, then its own.
    const std::map<std::string, std::string> after = Entries(s, "g.ID");
    ASSERT_EQ(after.size(), before.size() + 11) << "the countries and the regions that hold them";
    for (const auto& [id, row] : before) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(after.contains(id));
        EXPECT_EQ(after.at(id).substr(2), row) << "the region's code before the country's, the rest as it was";
    }
    const std::map<std::string, std::string> codes = Entries(s);
    for (const auto& [code, region] : {std::pair {"AT", "EU"}, {"AO", "AF"}, {"AF", "AS"}, {"US", "AM"}, {"IS", "AT"},
                                       {"AU", "AU"}, {"NZ", "PA"}, {"SJ", "AR"}, {"MG", "IN"}, {"AQ", "AN"}, {"BV", "ZZ"}}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(codes.contains(std::string(region) + code));
        EXPECT_TRUE(codes.contains(region));
    }

    // A new database made here holds the same codes and names: the step's
    // table and the creation read the time-zone table alike.
    TempDir dir(std::filesystem::temp_directory_path(), "zqregions");
    const Target fresh{(dir.path() / "new.fdb").string(), "SYSDBA", ""};
    zq::fb::CreateOptions options;
    options.databaseNumber = Dbid;
    zq::fb::createDatabase(fresh, zq::test::schemaDir(), options);
    auto made = FbSession::attach(fresh);
    EXPECT_EQ(Names(s), Names(made));

    // The regions are registered as the countries are, and the database
    // keeps their numbers and texts as any record's.
    for (FbSession* db : {&s, &made}) {
        const std::string english = db->queryValue("SELECT ID FROM LANGUAGE_DOMAIN WHERE \"DOMAIN\" = 'en'");
        EXPECT_EQ(db->queryValue(
                      "SELECT COUNT(*) FROM GEOGRAPHIC_CLASSIFICATION g JOIN REGISTRATION r ON r.ID = g.REG_ID"
                      " JOIN STRING n ON n.ID = g.NAME WHERE r.OID = 81 AND r.OTYPE = 1 AND r.\"TABLE\" = 'GEOGRAPHIC_CLASSIFICATION'"
                      " AND r.OWNER = 3 AND r.REG_ID = CAST(3000000000 + MOD(r.ID, 1000000000) AS VARCHAR(40))"
                      " AND r.CREATOR IS NULL AND r.UMASK = 0 AND n.REG_ID = r.ID AND n.\"LANGUAGE\" = " + english
                      + " AND r.DEFAULT_LANGUAGE = " + english + " AND g.DESCRIPTION IS NULL AND g.INTERNATIONAL_TEL_PREFIX = ''"),
                  std::to_string(old.countries + 11));
        EXPECT_EQ(db->queryValue("SELECT COUNT(*) FROM REGISTRATION r WHERE NOT EXISTS (SELECT 1 FROM ZQ_RECORD_EXISTS e WHERE e.ID = r.ID)"
                                 " OR NOT EXISTS (SELECT 1 FROM ZQ_RECORD_NUMBER n WHERE n.ID = r.ID)"
                                 " OR NOT EXISTS (SELECT 1 FROM ZQ_RECORD_RID t WHERE t.REG_ID = r.REG_ID AND t.ID = r.ID)"),
                  "0");
    }

    // Run again by hand, the step finds no country at the top and changes nothing.
    s.runScript(zq::test::readFile(zq::test::CountryRegionsStep()));
    EXPECT_EQ(Entries(s, "g.ID"), after);
}

TEST(CountryRegionsStep, EntriesUnderACountryMoveWithItAndAUsersOwnStayWhereTheyAre)
{
    OldDatabase old;
    {
        auto s = old.attach();
        // Under Austria, at each level; under Afghanistan, whose code is the
        // code of Africa, where Angola goes.
        for (const char* code : {"ATW", "ATWI", "ATWI01", "ATWI0101", "AFKA"})
            AddUsersEntry(s, code);
        // A user's own at the top, one under it, and one without a code.
        for (const char* code : {"XK", "XKPR", ""})
            AddUsersEntry(s, code);
    }
    std::map<std::string, std::string> before;
    {
        auto s = old.attach();
        before = Entries(s, "g.ID");
    }
    const zq::fb::UpgradeReport report = zq::fb::upgradeDatabase(old.target, zq::test::schemaDir());
    EXPECT_TRUE(report.warnings.empty()) << report.warnings.front();
    auto s = old.attach();
    const std::map<std::string, std::string> codes = Entries(s);
    for (const char* code : {"EUATW", "EUATWI", "EUATWI01", "EUATWI0101", "ASAFKA", "ASAF", "AFAO", "XK", "XKPR", ""}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(codes.contains(code));
    }
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM GEOGRAPHIC_CLASSIFICATION WHERE CODE STARTING WITH 'EUAT'"), "5");
    EXPECT_EQ(s.queryValue("SELECT COUNT(*) FROM GEOGRAPHIC_CLASSIFICATION WHERE CHAR_LENGTH(CODE) = 2"), "12")
        << "the regions and the user's own";
    // Nothing else of the entries changed.
    const std::map<std::string, std::string> after = Entries(s, "g.ID");
    for (const auto& [id, row] : before) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(after.contains(id));
        const std::string& now = after.at(id);
        EXPECT_TRUE(now == row || now.substr(2) == row) << now;
    }
}

TEST(CountryRegionsStep, AMoveThatWouldSpoilAUsersEntryLeavesTheCodesAsTheyAreAndSaysWhy)
{
    struct Case {
        std::vector<const char*> entries;
        const char* why;
    };
    const Case cases[] = {
        {{"ATWI", "ATWI010001"}, "the code of the entry ATWI010001 under a country would grow past 10 characters"},
        {{"EU"}, "a user's entry has the code EU of a region"},
        {{"ZZ"}, "a user's entry has the code ZZ of a region"},
        {{"EUAT"}, "a user's entry has the code EUAT, which the country AT or an entry under it would take"},
        {{"ATWI", "EUATWI"}, "a user's entry has the code EUATWI, which the country AT or an entry under it would take"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        OldDatabase old;
        std::map<std::string, std::string> before;
        std::string austria;
        {
            auto s = old.attach();
            for (const char* code : c.entries)
                AddUsersEntry(s, code);
            before = Entries(s, "g.ID");
            austria = GeographicID(s, "AT");
        }
        const zq::fb::UpgradeReport report = zq::fb::upgradeDatabase(old.target, zq::test::schemaDir());
        ASSERT_EQ(report.warnings.size(), 1u);
        const std::string& warning = report.warnings.front();
        EXPECT_NE(warning.find(zq::test::CountryRegionsStep().filename().string() + ": the countries stay at the top of the "
                               "geographic classification: " + c.why + " (give it another code and run this step again)"),
                  std::string::npos) << warning;
        auto s = old.attach();
        EXPECT_EQ(Entries(s, "g.ID"), before);
        EXPECT_EQ(zq::fb::schemaLevel(s), static_cast<int>(zq::fb::schemaSteps(zq::test::schemaDir()).size()));
        // The user's entry given another code, the step run again by hand moves them.
        s.execute("UPDATE GEOGRAPHIC_CLASSIFICATION SET CODE = 'QQ' WHERE CODE = '" + std::string(c.entries.back()) + "'");
        s.runScript(zq::test::readFile(zq::test::CountryRegionsStep()));
        EXPECT_EQ(GeographicID(s, "EUAT"), austria);
    }
}
