// The regions of the countries: the continents and oceans of the system's
// time-zone table (Debian's tzdata, /usr/share/zoneinfo/zone.tab), which
// names for each country its time zones as Region/City. A new database holds
// them as the top level of its geographic classification, the countries of
// ISO 3166-1 below them (the region's code, then the country's).
#pragma once

#include "platform/fbcreate/IsoCountries.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zq::fb {

// Where tzdata puts the table: one line a country and time zone, a
// country's most populous zone first.
inline const std::filesystem::path ZoneTableFile = "/usr/share/zoneinfo/zone.tab";

// A region of the classification's top level.
struct CountryRegion {
    const char* area;      // the time-zone table's name ("Europe" of Europe/Vienna); empty for Other
    const char* code;      // two capital letters
    const char16_t* name;  // English
};

// Every region, in the order a new database holds them; the last, Other
// (ZZ), holds the countries the table does not place (it lists no time zone
// of uninhabited islands).
const std::vector<CountryRegion>& countryRegions();

struct CountryPlaces {
    // ISO code to region code ("AT" to "EU"): the region of the country's
    // first time zone in the table.
    std::map<std::string, std::string> regionOf;
    // What was wrong with the table; one that cannot be read places no
    // country (all are under Other) and gives one warning.
    std::vector<std::string> warnings;
};

// Reads the table; never throws for what the file holds. Lines that are no
// country's time zone of a known region are left out (with one warning).
CountryPlaces readCountryPlaces(const std::filesystem::path& zoneTable);

// One entry of the geographic classification as the creation writes it.
struct GeographicEntry {
    std::string code;     // capital letters: a region (2) or a country in its region (4)
    std::u16string name;  // English
};

// The classification a new database holds for the countries: each region
// that holds one of them, in the regions' order, then each country under its
// region (code: the region's, then the country's ISO code), in the list's
// order.
std::vector<GeographicEntry> placeCountries(const std::vector<IsoCountry>& countries, const CountryPlaces& places);

} // namespace zq::fb
