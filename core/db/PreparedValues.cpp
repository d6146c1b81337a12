// The values of a prepared write and their binding (see PreparedValues.h).
#include "core/db/PreparedValues.h"

#include "core/db/CExtDatabase.h"
#include "core/db/CoreBridge.h"

#include <utility>

namespace zq::db {

namespace {

// Reports a value refused before it reaches the server as a CDBException, so callers handle it
// like a database error.
[[noreturn]] void Refuse(const QString& why)
{
    CDBException e(SQL_ERROR);
    e.m_strError = why;
    throw e;
}

} // namespace

// Turns the NULL that Add starts with into a value; ind is its length in bytes.
void PreparedValues::Value::Set(QByteArray b)
{
    bytes = std::move(b);
    ind = SQLLEN(bytes.size());
}

// A new value is NULL until Set is called, which is how the methods below store NULL: they just
// skip Set.
PreparedValues::Value& PreparedValues::Add(SQLSMALLINT c, SQLSMALLINT s, SQLULEN size, SQLSMALLINT scale)
{
    return m_values.emplace_back(Value {c, s, size, scale, {}, SQL_NULL_DATA});
}

void PreparedValues::Number(std::int64_t v)
{
    Value& x = Add(SQL_C_CHAR, SQL_NUMERIC, 18, 0);
    // Zero is stored as NULL. Other numbers travel as decimal text: 42 becomes the two bytes "42"
    // with ind 2.
    if (v != 0)
        x.Set(QByteArray::number(qlonglong(v)));
}

void PreparedValues::Int(std::int32_t v, SQLSMALLINT sqlType, SQLULEN size)
{
    Value& x = Add(SQL_C_LONG, sqlType, size, 0);
    x.Set(QByteArray(reinterpret_cast<const char*>(&v), sizeof v));
}

void PreparedValues::Int(std::int32_t v)
{
    Int(v, SQL_INTEGER, 10);
}

void PreparedValues::Numeric(std::int32_t v)
{
    Int(v, SQL_NUMERIC, 18);
}

void PreparedValues::Text(const char* column, const QString& v, int width)
{
    // Checked before the conversion, so that an unsuitable character is refused with the column's
    // name.
    if (bridge::FirstNonAnsi(v) >= 0)
        Refuse(QStringLiteral("The text for column %1 holds a character the column cannot store")
                   .arg(QLatin1StringView(column)));
    if (v.size() > width)
        Refuse(QStringLiteral("The text for column %1 is too long: %2 characters, the column holds %3")
                   .arg(QLatin1StringView(column))
                   .arg(v.size())
                   .arg(width));
    Value& x = Add(SQL_C_CHAR, SQL_VARCHAR, SQLULEN(width), 0);
    // An empty text is stored as NULL.
    if (!v.isEmpty())
        x.Set(bridge::ToAnsi(v));
}

void PreparedValues::Time(const CTimestamp& v)
{
    // 23 is the length of "yyyy-mm-dd hh:mm:ss.fff", with 3 digits for the fraction.
    Value& x = Add(SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3);
    // The object's bytes are handed over as they stand, so CTimestamp must keep the layout of
    // ODBC's timestamp structure.
    if (!v.IsNull())
        x.Set(QByteArray(reinterpret_cast<const char*>(&v), sizeof v));
}

// Binds in the order the values were added, the first to the first "?". The driver keeps pointers
// to the bytes and to ind and reads them at execution, so this object must stay alive and
// unchanged until the statement has run.
void PreparedValues::Bind(SQLHSTMT h, CExtDatabase& db)
{
    SQLUSMALLINT n = 0;
    for (Value& x : m_values) {
        const SQLRETURN rc = SQLBindParameter(h, ++n, SQL_PARAM_INPUT, x.cType, x.sqlType, x.size, x.scale,
                                              x.ind == SQL_NULL_DATA ? nullptr : x.bytes.data(),
                                              SQLLEN(x.bytes.size()), &x.ind);
        if (!Succeeded(rc))
            db.ThrowDBException(rc, h);
    }
}

} // namespace zq::db
