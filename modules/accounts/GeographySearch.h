// The statement of the geographic search list: one search column of the
// GEOGRAPHIC_CLASSIFICATION table object, the typed text bound as a LIKE
// pattern that matches it literally. Plain and encoded columns are compared
// with the NULL read as the empty text; a column that holds a STRING or
// STRING2 ID is matched by the server routine STRINGLIKE / STRING2LIKE in the
// actual language: on Firebird the selectable procedure in the FROM list
// ("sl.RET > 0"), on SQL Anywhere the function in the condition.
#pragma once

#include "core/db/QueryParam.h"

#include <QString>

#include <cstdint>

struct s_SearchColumn;

namespace zq::accounts {

struct GeographyQuery {
    QString sql;
    zq::db::QueryParams params;
};

// `selectList` is what the statement selects (t., r., s., s2. columns);
// `firebird` chooses the dialect.
GeographyQuery GeographySearchStatement(const QString& selectList, const QString& table, const s_SearchColumn& column,
                                        const QString& typed, std::int64_t language, bool firebird);

} // namespace zq::accounts
