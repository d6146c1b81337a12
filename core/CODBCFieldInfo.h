// CODBCFieldInfo: a column's ODBC description as the recordset reports it.
#pragma once

#include <QString>

#include <cstdint>

struct CODBCFieldInfo {
    QString m_strName;
    std::int16_t m_nSQLType = 0;
    std::uint64_t m_nPrecision = 0; // column size
    std::int16_t m_nScale = 0;
    std::int16_t m_nNullability = 0;
};
