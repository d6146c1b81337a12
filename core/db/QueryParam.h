// Values bound to the "?" markers of a query, so that text from outside
// (typed search text, RIDs, names) never becomes SQL text.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace zq::db {

struct QueryParam {
    enum class Kind { Ansi, Stored, Int64, Null };
    Kind kind = Kind::Null;
    QString text;
    std::int64_t number = 0;

    // Text in the ANSI code page (plain columns).
    static QueryParam Text(const QString& value) { return {Kind::Ansi, value, 0}; }
    // Text in the stored text encoding (columns sized 250, 2050, 20050).
    static QueryParam StoredText(const QString& value) { return {Kind::Stored, value, 0}; }
    static QueryParam Int64(std::int64_t value) { return {Kind::Int64, QString(), value}; }
    static QueryParam Null() { return {}; }
};

using QueryParams = std::vector<QueryParam>;

} // namespace zq::db
