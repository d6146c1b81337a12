// The geographic search list's statement.
#include "modules/accounts/GeographySearch.h"

#include "catalogue/CDataAccessObject.h"
#include "core/db/LikePattern.h"

namespace zq::accounts {

// Builds one SELECT over the classification table, its registration and its texts, then adds a
// condition chosen by the column's kind. Kinds 3 and 4 bind two parameters, any other kind binds
// one, so a caller must pass on sql and params together.
GeographyQuery GeographySearchStatement(const QString& selectList, const QString& table, const s_SearchColumn& column,
                                        const QString& typed, std::int64_t language, bool firebird)
{
    QString name = QString::fromUtf16(column.column);
    // Doubling the quotes keeps the whole name inside one quoted identifier: a"b becomes t."a""b".
    name.replace(u'"', QStringLiteral("\"\""));
    const QString quoted = QStringLiteral("t.\"%1\"").arg(name);
    // STRING2 is outer joined so that a row without a description is still listed, while a row
    // without a matching registration or name drops out. The FROM list stays open at its end for
    // Firebird's procedure.
    const QString from = QStringLiteral("SELECT %1 FROM %2 t LEFT OUTER JOIN STRING2 s2 ON s2.ID = t.DESCRIPTION, "
                                        "REGISTRATION r, STRING s")
                             .arg(selectList, table);
    const QString joined = QStringLiteral(" WHERE t.REG_ID = r.ID AND s.ID = t.NAME");
    GeographyQuery q;
    if (column.kind == 3 || column.kind == 4) {
        const QString routine = column.kind == 3 ? QStringLiteral("STRINGLIKE") : QStringLiteral("STRING2LIKE");
        const QString call = QStringLiteral("%1(%2, ?, ?)").arg(routine, quoted);
        q.sql = firebird ? from + QStringLiteral(", ") + call + QStringLiteral(" sl") + joined + QStringLiteral(" AND sl.RET > 0")
                         : from + joined + QStringLiteral(" AND ") + call + QStringLiteral(" > 0");
        // The order follows the question marks in the routine's call: the language first, then the
        // pattern.
        q.params = {zq::db::QueryParam::Int64(language), zq::db::StringLikePattern(typed)};
        return q;
    }
    // Firebird's COALESCE reads NULL as the empty text, as ISNULL does.
    const QString test = firebird ? QStringLiteral("COALESCE(%1, '')").arg(quoted) : QStringLiteral("ISNULL(%1, '')").arg(quoted);
    q.sql = from + joined + QStringLiteral(" AND ") + test + QStringLiteral(" LIKE ?") + QLatin1String(zq::db::LikeEscape);
    q.params = {zq::db::LikeContains(typed, column.kind == 2 ? zq::db::LikeColumn::Stored : zq::db::LikeColumn::Plain)};
    return q;
}

} // namespace zq::accounts
