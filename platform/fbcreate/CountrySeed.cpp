// The regions and countries of a new database as geographic classifications.
#include "platform/fbcreate/CountrySeed.h"

#include "platform/crunch/CZqCrunch.h"
#include "platform/fbcreate/StoredTextPair.h"
#include "platform/fbcreate/TableIdSql.h"

#include <cstdio>

namespace zq::fb {
namespace {

// A binary literal (x'..') of the name in the stored text: no quote or
// character of the name can end it.
std::string storedTextLiteral(const std::u16string& text)
{
    std::string out = "x'";
    char hex[5];
    for (const char16_t c : text) {
        const std::uint16_t pair = storedTextPair(c);
        std::snprintf(hex, sizeof hex, "%02X%02X", pair & 0xFF, pair >> 8);
        out += hex;
    }
    return out + "'";
}

// The fingerprint the program keeps beside a text: MD5 of its UTF-16 code
// units, low byte first.
std::string fingerprint(const std::u16string& text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    char out[33] = {};
    CZqCrunch crunch;
    if (crunch.Fingerprint_MD5(bytes.data(), bytes.size(), out, sizeof out) != 0)
        throw FbError(std::string("the fingerprint of a classification's name cannot be made: ") + crunch.GetErrorText());
    return out;
}

std::string entryStatement(const GeographicEntry& entry, const std::string& dbid, const std::string& language)
{
    // The code is capital letters (readIsoCountries and countryRegions make it).
    return "EXECUTE BLOCK AS\n"
           "  DECLARE r NUMERIC(18,0);\n"
           "  DECLARE s NUMERIC(18,0);\n"
           "BEGIN\n"
           "  r = GEN_ID(\"GLOBAL\", 1);\n"
           "  s = GEN_ID(\"GLOBAL\", 1);\n"
           "  INSERT INTO REGISTRATION (ID, REG_ID, \"TABLE\", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, UMASK, \"TYPE\")\n"
           "    VALUES (:r, CAST(CAST(" + dbid + " AS NUMERIC(18,0)) * 1000000000 + MOD(:r, 1000000000) AS VARCHAR(40)),\n"
           "            'GEOGRAPHIC_CLASSIFICATION', " + language + ", " + dbid + ", 1,\n"
           "            " + tableIdSql("GEOGRAPHIC_CLASSIFICATION") + ", 0, 0);\n"
           "  INSERT INTO STRING (ID, REG_ID, \"LANGUAGE\", FINGERPRINT_MD5, NAME, LANGUAGE_LOCAL)\n"
           "    VALUES (:s, :r, " + language + ", '" + fingerprint(entry.name) + "', " + storedTextLiteral(entry.name) + ", '');\n"
           "  INSERT INTO GEOGRAPHIC_CLASSIFICATION (REG_ID, NAME, CODE, DESCRIPTION, INTERNATIONAL_TEL_PREFIX)\n"
           "    VALUES (:r, :s, '" + entry.code + "', NULL, '');\n"
           "END";
}

} // namespace

void seedClassifications(FbSession& session, const std::vector<GeographicEntry>& entries, int dbid)
{
    if (entries.empty())
        return;
    // The names are English: the first seeded language when there is no English.
    std::string language = session.queryValue("SELECT MIN(ID) FROM LANGUAGE_DOMAIN WHERE \"DOMAIN\" = 'en'");
    if (language.empty())
        language = session.queryValue("SELECT MIN(ID) FROM LANGUAGE_DOMAIN");
    if (language.empty())
        language = "NULL";
    std::vector<std::string> statements;
    statements.reserve(entries.size());
    for (const GeographicEntry& entry : entries)
        statements.push_back(entryStatement(entry, std::to_string(dbid), language));
    session.executeInOneTransaction(statements);
}

} // namespace zq::fb
