// A result set that the driver builds itself (the catalogue functions and
// the type information): named columns of VARCHAR, SMALLINT or INTEGER and
// rows of values, handed to the application through the same buffers and
// conversions as a server cursor's rows.
#pragma once

#include "platform/odbc/SqlDa.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zq::odbc {

struct ResultColumn {
    std::string name;
    short fbType = SQL_VARYING; // SQL_VARYING, SQL_SHORT or SQL_LONG
    short length = 0;           // bytes of a VARYING column
    bool nullable = true;
};

using ResultValue = std::optional<std::variant<std::int64_t, std::string>>;
using ResultRow = std::vector<ResultValue>;

class ResultTable {
public:
    explicit ResultTable(std::vector<ResultColumn> columns) : m_columns(std::move(columns)) {}

    static ResultColumn text(std::string name, short length = 128, bool nullable = true)
    {
        return {std::move(name), SQL_VARYING, length, nullable};
    }
    static ResultColumn small(std::string name, bool nullable = true) { return {std::move(name), SQL_SHORT, 2, nullable}; }
    static ResultColumn integer(std::string name, bool nullable = true) { return {std::move(name), SQL_LONG, 4, nullable}; }

    const std::vector<ResultColumn>& columns() const { return m_columns; }
    std::vector<ResultRow>& rows() { return m_rows; }
    const std::vector<ResultRow>& rows() const { return m_rows; }
    void add(ResultRow row) { m_rows.push_back(std::move(row)); }

    // Describes the columns into `da` and gives it buffers.
    void describe(SqlDa& da) const;
    // Puts row `i` into the buffers of `da` (text longer than its column is
    // cut to the column).
    void load(std::size_t i, SqlDa& da) const;

private:
    std::vector<ResultColumn> m_columns;
    std::vector<ResultRow> m_rows;
};

} // namespace zq::odbc
