// The countries' regions read from the time-zone table, and the countries
// placed under them.
#include "platform/fbcreate/CountryRegions.h"

#include <QFile>
#include <QList>
#include <QString>

#include <set>

namespace zq::fb {
namespace {

// The table's regions by its names. Australia and the oceans keep their own:
// the table places the islands there, not on a continent.
const CountryRegion* regionOfArea(const QString& area)
{
    // A zone such as "/Vienna" has an empty area. The test of the first character keeps it from
    // matching Other, whose name in the table is empty too, so no line can place a country there.
    for (const CountryRegion& region : countryRegions())
        if (*region.area && area == QLatin1String(region.area))
            return &region;
    return nullptr;
}

bool isCountryCode(const QString& code)
{
    // The size comes first because the indexing after it needs two characters. The ranges admit A
    // to Z alone: "at" and "É1" both fail.
    return code.size() == 2 && code[0] >= u'A' && code[0] <= u'Z' && code[1] >= u'A' && code[1] <= u'Z';
}

} // namespace

const std::vector<CountryRegion>& countryRegions()
{
    // Built once, at the first call, and constant after it, so the pointers regionOfArea returns
    // stay valid. Other has to stay last: placeCountries takes its code from back().
    static const std::vector<CountryRegion> regions = {
        {"Africa", "AF", u"Africa"},
        {"America", "AM", u"Americas"},
        {"Antarctica", "AN", u"Antarctica"},
        {"Arctic", "AR", u"Arctic Ocean"},
        {"Asia", "AS", u"Asia"},
        {"Atlantic", "AT", u"Atlantic Ocean"},
        {"Australia", "AU", u"Australia"},
        {"Europe", "EU", u"Europe"},
        {"Indian", "IN", u"Indian Ocean"},
        {"Pacific", "PA", u"Pacific Ocean"},
        {"", "ZZ", u"Other"},
    };
    return regions;
}

CountryPlaces readCountryPlaces(const std::filesystem::path& zoneTable)
{
    CountryPlaces places;
    const std::string where = "the time-zone table " + zoneTable.string();
    const std::string consequence = ": the countries are placed under Other";
    QFile in(QString::fromStdString(zoneTable.string()));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        places.warnings.push_back(where + " cannot be read (" + in.errorString().toStdString()
                                  + "); install tzdata to place the countries in their regions" + consequence);
        return places;
    }
    int leftOut = 0;
    int zones = 0;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // country code, coordinates, Region/City[, comment]
        const QList<QString> fields = line.split(u'\t');
        // split gives at least one field, so fields[0] can be read from any line, but fields[2]
        // only after this test. "AT", coordinates and "Europe/Vienna" give the area "Europe" and
        // so the code "EU".
        const QString zone = fields.size() >= 3 ? fields[2] : QString();
        const CountryRegion* region = regionOfArea(zone.section(u'/', 0, 0));
        if (!isCountryCode(fields[0]) || !zone.contains(u'/') || !region) {
            ++leftOut;
            continue;
        }
        // Counts lines, not countries: emplace keeps an entry that is there already, so a
        // country's later zones add to the count without moving it.
        ++zones;
        // The first line of a country is its most populous zone.
        places.regionOf.emplace(fields[0].toStdString(), region->code);
    }
    if (leftOut > 0)
        places.warnings.push_back(where + ": " + std::to_string(leftOut)
                                  + " lines that name no country and time zone of a known region are left out");
    // Reached with a table that is empty or holds comments only. Where lines were left out, the
    // warning above has already told of the trouble.
    if (zones == 0 && leftOut == 0)
        places.warnings.push_back(where + " lists no time zones" + consequence);
    return places;
}

std::vector<GeographicEntry> placeCountries(const std::vector<IsoCountry>& countries, const CountryPlaces& places)
{
    const std::string other = countryRegions().back().code;
    std::vector<GeographicEntry> placed;
    std::set<std::string> used;
    for (const IsoCountry& country : countries) {
        const auto found = places.regionOf.find(country.code);
        const std::string& region = found != places.regionOf.end() ? found->second : other;
        used.insert(region);
        placed.push_back({region + country.code, country.name});
    }
    // The regions go in only now, as `used` is complete only after the last country. Austria in
    // EU, then Japan in AS, give AS, EU, EUAT, ASJP. createDatabase subtracts the number of
    // countries from the size to count the regions (4 - 2 = 2), so each country must give exactly
    // one entry.
    std::vector<GeographicEntry> entries;
    for (const CountryRegion& region : countryRegions())
        if (used.contains(region.code))
            entries.push_back({region.code, region.name});
    entries.insert(entries.end(), placed.begin(), placed.end());
    return entries;
}

} // namespace zq::fb
