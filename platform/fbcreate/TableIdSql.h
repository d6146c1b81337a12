// A table's ID in the SQL that fills a new database: read from its ATABLE
// row by name, so that the seed statements hold no table numbers of their own.
#pragma once

#include <string>

namespace zq::fb {

// `name` is the program's own table name (letters, digits and "_").
inline std::string tableIdSql(const std::string& name)
{
    return "(SELECT ID FROM ATABLE WHERE NAME = '" + name + "')";
}

} // namespace zq::fb
