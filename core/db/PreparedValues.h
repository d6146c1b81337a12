// The values of one run of a prepared write (CExtDatabase::ExecutePrepared),
// in the order of the statement's "?" markers, held where the driver reads
// them until the run is over. A value left empty is bound as NULL.
#pragma once

#include "core/CTimestamp.h"

#include <QByteArray>
#include <QString>

#include <sql.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class CExtDatabase;

namespace zq::db {

class PreparedValues
{
public:
    explicit PreparedValues(std::size_t count) { m_values.reserve(count); }

    // A NUMERIC(18) ID: 0 (none) is bound as NULL.
    void Number(std::int64_t v);
    // A 32-bit number for an INTEGER column, 0 included.
    void Int(std::int32_t v);
    // A 32-bit number for a NUMERIC(18) column, 0 included.
    void Numeric(std::int32_t v);
    // A plain text column of `width` characters; an empty text is NULL.
    // Refused (CDBException, nothing bound) like a recordset's write when
    // the text does not fit or holds what the code page cannot store.
    void Text(const char* column, const QString& v, int width);
    // A timestamp; the empty time is NULL.
    void Time(const CTimestamp& v);

    // Binds every value to the statement (ExecutePrepared calls it).
    void Bind(SQLHSTMT h, CExtDatabase& db);

private:
    struct Value {
        SQLSMALLINT cType, sqlType;
        SQLULEN size;
        SQLSMALLINT scale;
        QByteArray bytes;
        SQLLEN ind = SQL_NULL_DATA;
        void Set(QByteArray b);
    };
    Value& Add(SQLSMALLINT c, SQLSMALLINT s, SQLULEN size, SQLSMALLINT scale);
    void Int(std::int32_t v, SQLSMALLINT sqlType, SQLULEN size);

    std::vector<Value> m_values;
};

} // namespace zq::db
