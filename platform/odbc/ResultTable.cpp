// Driver-built result sets (see ResultTable.h).
#include "platform/odbc/ResultTable.h"

#include <algorithm>
#include <cstring>

namespace zq::odbc {
namespace {

// Lets rows held in memory pass through the same XSQLDA buffers that a server fetch would fill.
// ResultTable::describe has to run first on a given SqlDa, because it writes the column types and
// allocates the storage that load then fills, one row per call. Neither changes the table, so rows
// can be loaded in any order and more than once.
void setName(char* dest, short& length, const std::string& name)
{
    const auto n = std::min<std::size_t>(name.size(), 31);
    std::memcpy(dest, name.data(), n);
    dest[n] = 0;
    length = static_cast<short>(n);
}

} // namespace

void ResultTable::describe(SqlDa& da) const
{
    da.resize(static_cast<int>(m_columns.size()));
    da.get()->sqld = static_cast<ISC_SHORT>(m_columns.size());
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const ResultColumn& c = m_columns[i];
        XSQLVAR& v = da.var(static_cast<int>(i));
        // The lowest bit of an XSQLVAR type marks it nullable: SQL_SHORT is 500, so a nullable
        // SMALLINT is described as 501.
        v.sqltype = static_cast<short>(c.fbType | (c.nullable ? 1 : 0));
        v.sqllen = c.length;
        v.sqlscale = 0;
        v.sqlsubtype = 0;
        setName(v.sqlname, v.sqlname_length, c.name);
        setName(v.aliasname, v.aliasname_length, c.name);
        v.relname_length = 0;
        v.ownname_length = 0;
    }
    // Must come after the loop, since buffer sizes are computed from the types and lengths set
    // there.
    da.allocateBuffers();
}

void ResultTable::load(std::size_t i, SqlDa& da) const
{
    const ResultRow& row = m_rows[i];
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        XSQLVAR& v = da.var(static_cast<int>(c));
        // A row shorter than the column list reads as NULL in its missing cells.
        const ResultValue& value = c < row.size() ? row[c] : ResultValue{};
        *v.sqlind = value ? 0 : -1;
        if (!value)
            continue;
        switch (m_columns[c].fbType) {
        case SQL_SHORT: {
            const auto x = static_cast<int16_t>(std::get<std::int64_t>(*value));
            std::memcpy(v.sqldata, &x, 2);
            break;
        }
        case SQL_LONG: {
            const auto x = static_cast<int32_t>(std::get<std::int64_t>(*value));
            std::memcpy(v.sqldata, &x, 4);
            break;
        }
        default: {
            const std::string& s = std::get<std::string>(*value);
            // A VARYING value is a 2-byte length followed by the bytes: 200 bytes for a 128-byte
            // column store n = 128 and the first 128 bytes at offset 2.
            const auto n = static_cast<uint16_t>(std::min<std::size_t>(s.size(), static_cast<std::size_t>(v.sqllen)));
            std::memcpy(v.sqldata, &n, 2);
            std::memcpy(v.sqldata + 2, s.data(), n);
            break;
        }
        }
    }
}

} // namespace zq::odbc
