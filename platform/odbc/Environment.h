// The ODBC environment handle of the driver: the ODBC version the
// application asked for and the environment's diagnostics.
#pragma once

#include "platform/odbc/Diagnostics.h"

#include <cstdint>

namespace zq::odbc {

// Every handle starts with a tag so that a wrong or freed handle is refused.
enum class HandleTag : uint32_t { Env = 0x7a71454e, Dbc = 0x7a714442, Stmt = 0x7a715354, Freed = 0 };

struct Environment {
    HandleTag tag = HandleTag::Env;
    SQLINTEGER odbcVersion = SQL_OV_ODBC3;
    Diagnostics diag;

    ~Environment() { tag = HandleTag::Freed; }
    bool odbc3() const { return odbcVersion != SQL_OV_ODBC2; }
};

} // namespace zq::odbc
