// CDAOTabGeographicClassification's writer and texts through the host's real
// facade: registration, name and description strings and the row in one
// transaction, updates in place, a refused write that leaves nothing, the
// coding label, the properties text and the prefix find of written codes.
#include "AccountsTestSupport.h"

#include "moduletables/CDAOTabGeographicClassification.h"

#include "core/CMultiString.h"
#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace zq::accountstest;

// Runs the table's Add against a real database and judges it by reading the tables back, not only
// by the row it fills in. One s_GeographicClassification carries the state between calls: with its
// ID at 0 Add makes a new record and fills in the IDs, and passed again with those IDs it updates
// that record. Row counts are compared with counts taken at the start of a test, so records
// already present do not matter. Value gives a column's text behind an equals sign, so an empty
// text reads as a lone "=".
class GeographyWriter : public HostSuite
{
protected:
    // The 81 asked for here is also the number a new record's registration must carry as its OID.
    CDAOTabGeographicClassification& Geo()
    {
        auto* table = Host().Table<CDAOTabGeographicClassification>(81);
        EXPECT_NE(table, nullptr);
        return *table;
    }
    // The text is set in one language only. Names are built with 1025 and end up in STRING,
    // descriptions with 10025 and end up in STRING2.
    static CMultiString Text(const QString& text, int maxLength)
    {
        CMultiString versions(Language, maxLength);
        versions.Set(Language, text);
        return versions;
    }
    // Add fills the ID into the local row, so callers can take it from the returned copy. A failed
    // write is reported with its code but does not stop the test.
    s_GeographicClassification Write(const QString& code, const QString& name)
    {
        s_GeographicClassification row;
        row.CODE = code;
        const CMultiString n = Text(name, 1025);
        EXPECT_EQ(Geo().Add(Host().Database(), row, Language, &n, nullptr), 0) << code.toStdString();
        return row;
    }
    int Rows(const std::string& from) { return Count(Host(), from); }
};

TEST_F(GeographyWriter, ANewRecordIsRegisteredWithItsStringsAndUpdatedInPlace)
{
    const int registrations = Rows("REGISTRATION"), strings = Rows("STRING"), longStrings = Rows("STRING2");
    s_GeographicClassification row;
    row.CODE = QStringLiteral("77");
    row.INTERNATIONAL_TEL_PREFIX = QStringLiteral("+77");
    const CMultiString name = Text(QStringLiteral("Farland"), 1025);
    const CMultiString description = Text(QStringLiteral("Far away"), 10025);
    // These are ASSERTs because the queries below are built from the returned IDs and would mean
    // nothing without them.
    ASSERT_EQ(Geo().Add(Host().Database(), row, Language, &name, &description), 0);
    ASSERT_GT(row.ID, 0);
    ASSERT_GT(row.REG_ID, 0);
    ASSERT_GT(row.NAME, 0);
    ASSERT_GT(row.DESCRIPTION, 0);
    EXPECT_EQ(Rows("REGISTRATION"), registrations + 1);
    EXPECT_EQ(Rows("STRING"), strings + 1);
    EXPECT_EQ(Rows("STRING2"), longStrings + 1);
    const std::string reg = "REGISTRATION WHERE ID = " + std::to_string(row.REG_ID);
    EXPECT_EQ(Value(Host(), "OID", reg), "=81");
    EXPECT_EQ(Value(Host(), "OTYPE", reg), "=1");
    const std::string where = "GEOGRAPHIC_CLASSIFICATION WHERE ID = " + std::to_string(row.ID);
    EXPECT_EQ(Value(Host(), "CODE", where), "=77");
    EXPECT_EQ(Value(Host(), "NAME", where), "=" + std::to_string(row.NAME));
    EXPECT_EQ(Value(Host(), "DESCRIPTION", where), "=" + std::to_string(row.DESCRIPTION));
    EXPECT_EQ(Value(Host(), "REG_ID", "STRING WHERE ID = " + std::to_string(row.NAME)), "=" + std::to_string(row.REG_ID));

    // An update keeps the registration and rewrites the name's STRING row.
    const std::int64_t id = row.ID, regID = row.REG_ID, nameID = row.NAME;
    // The same row goes in again with its ID, REG_ID and NAME still set, which makes the second
    // Add an update.
    const CMultiString renamed = Text(QStringLiteral("Nearland"), 1025);
    row.CODE = QString();  // an empty code stays an empty text
    ASSERT_EQ(Geo().Add(Host().Database(), row, Language, &renamed, nullptr), 0);
    EXPECT_EQ(row.ID, id);
    EXPECT_EQ(row.REG_ID, regID);
    EXPECT_EQ(row.NAME, nameID);
    EXPECT_EQ(Rows("REGISTRATION"), registrations + 1);
    EXPECT_EQ(Rows("STRING"), strings + 1);
    // The name is kept in the stored-text encoding: compare its characters.
    std::string stored = Value(Host(), "NAME", "STRING WHERE ID = " + std::to_string(nameID));
    // Only the E1 bytes are taken out, so the remaining characters must still match in order and
    // number.
    stored.erase(std::remove(stored.begin(), stored.end(), '\xE1'), stored.end());
    EXPECT_EQ(stored, "=Nearland");
    // The condition built for the first write still finds the record, because the update kept its
    // ID.
    EXPECT_EQ(Value(Host(), "CODE", where), "=");
}

TEST_F(GeographyWriter, ARefusedWriteLeavesNeitherRegistrationNorStringsNorRow)
{
    // The trigger refuses code 66 alone, so the failure comes from the database while the row
    // itself is being inserted.
    Host().Execute("CREATE EXCEPTION ZQT_NO_PLACE 'place refused'");
    Host().Execute("CREATE TRIGGER ZQT_NO_PLACE FOR GEOGRAPHIC_CLASSIFICATION BEFORE INSERT AS BEGIN "
                   "IF (NEW.CODE = '66') THEN EXCEPTION ZQT_NO_PLACE; END");
    const int registrations = Rows("REGISTRATION"), strings = Rows("STRING"), rows = Rows("GEOGRAPHIC_CLASSIFICATION");
    s_GeographicClassification row;
    row.CODE = QStringLiteral("66");
    const CMultiString name = Text(QStringLiteral("Nowhere"), 1025);
    // Emptied first, so the Add message found below can only come from this call.
    Host().ClearLog();
    EXPECT_EQ(Geo().Add(Host().Database(), row, Language, &name, nullptr), -1);
    // The IDs are back at 0, so the row does not point at records that were rolled back and can be
    // passed to Add again, as happens below.
    EXPECT_EQ(row.ID, 0);
    EXPECT_EQ(row.REG_ID, 0);
    EXPECT_EQ(row.NAME, 0);
    EXPECT_EQ(Rows("REGISTRATION"), registrations);
    EXPECT_EQ(Rows("STRING"), strings);
    EXPECT_EQ(Rows("GEOGRAPHIC_CLASSIFICATION"), rows);
    EXPECT_TRUE(Host().Logged(QStringLiteral("CDAOTabGeographicClassification::Add: ")));
    // Add had opened the transaction itself here, so it must also have ended it.
    EXPECT_TRUE(Host().Database().NoTransPending());
    // Inside the caller's transaction the error goes on to the caller.
    ASSERT_TRUE(Host().Database().BeginTrans());
    // With a transaction already open, Add throws instead of returning -1 and leaves the rollback
    // to whoever began it.
    EXPECT_THROW(Geo().Add(Host().Database(), row, Language, &name, nullptr), CDBException);
    Host().Database().Rollback();
    EXPECT_EQ(row.ID, 0);
    EXPECT_EQ(row.NAME, 0);
}

TEST_F(GeographyWriter, LabelPropertiesTextAndPrefixFindOfWrittenCodes)
{
    EXPECT_EQ(Geo().GetCodingLabel(), QStringLiteral("Coding: 1122334444"));
    // Without property columns the text is empty and table 94 is not asked for.
    Host().ClearLog();
    s_GeographicClassification any;
    any.PROPERTY[0] = 5;
    EXPECT_EQ(Geo().GetPropertiesText(Host().Database(), any, Language, QStringLiteral(", ")).GetText(), QString());
    EXPECT_FALSE(Host().Logged(QStringLiteral("Database table with ID 94")));

    const std::int64_t europe = Write(QStringLiteral("91"), QStringLiteral("Europa")).ID;
    const std::int64_t alps = Write(QStringLiteral("9101"), QStringLiteral("Alps")).ID;
    const std::int64_t valley = Write(QStringLiteral("910101"), QStringLiteral("Valley")).ID;
    Write(QStringLiteral("92"), QStringLiteral("Asia"));
    // The first pass searches the cache, which has to take in the four new records before they are
    // looked for.
    Host().Facade().m_updater.RefreshBlocking(Host().Database());
    // The found IDs are sorted but the expected ones stand in order of writing, so the comparison
    // relies on later records getting higher IDs. Prefix 91 takes 91, 9101 and 910101 but not 92,
    // while 9_ read as an SQL pattern would take all four.
    const struct {
        const char* prefix;
        std::vector<std::int64_t> ids;
    } cases[] = {
        {"91", {europe, alps, valley}},
        {"9_", {}},  // the underscore is a character, not a wildcard
        {"9101", {alps, valley}},
    };
    // From the cache the host keeps, then from the database.
    for (const int pass : {0, 1}) {
        if (pass == 1)
            Geo().SetCacheType(0, 3);
        // Read after the switch, so a failure message tells which pass it belongs to.
        const int cache = Geo().GetCacheType();
        for (const auto& c : cases) {
            CExtIDArray found;
            Geo().FindByPrefix(Host().Database(), QString::fromLatin1(c.prefix), found);
            std::vector<std::int64_t> ids(found.begin(), found.end());
            std::sort(ids.begin(), ids.end());
            EXPECT_EQ(ids, c.ids) << c.prefix << " cache " << cache;
        }
        // An empty prefix restricts nothing, so the result must be as long as the whole table.
        CExtIDArray all;
        Geo().FindByPrefix(Host().Database(), QString(), all);
        EXPECT_EQ(all.GetSize(), Rows("GEOGRAPHIC_CLASSIFICATION")) << "cache " << cache;
    }
}

} // namespace
