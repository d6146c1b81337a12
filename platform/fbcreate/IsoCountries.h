// The countries of ISO 3166-1 as Debian's iso-codes package lists them
// (/usr/share/iso-codes/json/iso_3166-1.json): the two-letter code and the
// short English name of each. A new database holds them as level 1 of its
// geographic classification, under their regions (CountryRegions.h).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zq::fb {

// Where iso-codes puts the list.
inline const std::filesystem::path IsoCountriesFile = "/usr/share/iso-codes/json/iso_3166-1.json";

struct IsoCountry {
    std::string code;    // "AT": two capital letters
    std::u16string name; // the common name where the list gives one ("Bolivia"), else the name
};

struct IsoCountryList {
    std::vector<IsoCountry> countries;
    // What was wrong with the file; a file that cannot be read or is no such
    // list gives no countries and one warning.
    std::vector<std::string> warnings;
};

// Reads the list; never throws for what the file holds. Entries without a
// two-letter code or a name, and a code listed twice, are left out with a
// warning; the rest keep the file's order.
IsoCountryList readIsoCountries(const std::filesystem::path& file);

} // namespace zq::fb
