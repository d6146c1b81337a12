// libfbclient's C API together with the ODBC headers. Both define SQL_FLOAT,
// SQL_DOUBLE, SQL_DATE, SQL_TIMESTAMP, SQL_TYPE_DATE and SQL_TYPE_TIME with
// different values: after this header those names are ODBC's, and
// Firebird's type codes are the constants in zq::odbc::fbtype.
#pragma once

#include <sql.h>
#include <sqlext.h>

#pragma push_macro("SQL_FLOAT")
#pragma push_macro("SQL_DOUBLE")
#pragma push_macro("SQL_DATE")
#pragma push_macro("SQL_TIMESTAMP")
#pragma push_macro("SQL_TYPE_DATE")
#pragma push_macro("SQL_TYPE_TIME")
#undef SQL_FLOAT
#undef SQL_DOUBLE
#undef SQL_DATE
#undef SQL_TIMESTAMP
#undef SQL_TYPE_DATE
#undef SQL_TYPE_TIME

#include <ibase.h>

namespace zq::odbc::fbtype {
constexpr short kFloat = SQL_FLOAT;
constexpr short kDouble = SQL_DOUBLE;
constexpr short kTimestamp = SQL_TIMESTAMP;
constexpr short kTypeDate = SQL_TYPE_DATE;
constexpr short kTypeTime = SQL_TYPE_TIME;
} // namespace zq::odbc::fbtype

#undef SQL_FLOAT
#undef SQL_DOUBLE
#undef SQL_DATE
#undef SQL_TIMESTAMP
#undef SQL_TYPE_DATE
#undef SQL_TYPE_TIME
#pragma pop_macro("SQL_FLOAT")
#pragma pop_macro("SQL_DOUBLE")
#pragma pop_macro("SQL_DATE")
#pragma pop_macro("SQL_TIMESTAMP")
#pragma pop_macro("SQL_TYPE_DATE")
#pragma pop_macro("SQL_TYPE_TIME")
