// Reads Firebird's system tables for the catalogue functions: one SELECT
// fixed by the driver, names given only as bound parameters, every value
// handed back as text (CHAR padding and BLOB texts included).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zq::odbc {

class Connection;

using SystemRow = std::vector<std::optional<std::string>>;

// Runs `sql` in the connection's transaction with `args` bound to its "?"
// markers (as text) and answers every row; ends an auto-commit transaction
// it had to start. Throws OdbcError.
std::vector<SystemRow> systemQuery(Connection& conn, const std::string& sql, const std::vector<std::string>& args = {});

} // namespace zq::odbc
