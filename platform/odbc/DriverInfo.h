// SQLGetInfo and SQLGetFunctions of the driver.
#pragma once

#include "platform/odbc/Connection.h"

namespace zq::odbc {

SQLRETURN getInfo(Connection& conn, SQLUSMALLINT infoType, SQLPOINTER value, SQLSMALLINT bufferLength,
                  SQLSMALLINT* length);
SQLRETURN getFunctions(SQLUSMALLINT function, SQLUSMALLINT* supported);

} // namespace zq::odbc
