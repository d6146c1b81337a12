// Login names that may reach GRANT, REVOKE and CREATE/ALTER/DROP USER. The
// statements name a login as a plain identifier, so a name that is a reserved
// word would mean something else there: PUBLIC is every login of the server,
// USER or ALL change what the statement grants or revokes. Shared by the
// database creation, the user administration and the catalogue's user manager.
#pragma once

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

namespace zq::fb {

// The reserved words of the Firebird 3 server, and PUBLIC (not reserved, but
// the grantee that stands for everybody).
inline constexpr std::string_view kReservedLoginNames[] = {
    "ADD", "ADMIN", "ALL", "ALTER", "AND", "ANY", "AS", "AT", "AVG", "BEGIN", "BETWEEN", "BIGINT", "BIT_LENGTH",
    "BLOB", "BOOLEAN", "BOTH", "BY", "CASE", "CAST", "CHAR", "CHAR_LENGTH", "CHARACTER", "CHARACTER_LENGTH",
    "CHECK", "CLOSE", "COLLATE", "COLUMN", "COMMIT", "CONNECT", "CONSTRAINT", "CORR", "COUNT", "COVAR_POP",
    "COVAR_SAMP", "CREATE", "CROSS", "CURRENT", "CURRENT_CONNECTION", "CURRENT_DATE", "CURRENT_ROLE",
    "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_TRANSACTION", "CURRENT_USER", "CURSOR", "DATE", "DAY", "DEC",
    "DECIMAL", "DECLARE", "DEFAULT", "DELETE", "DELETING", "DETERMINISTIC", "DISCONNECT", "DISTINCT", "DOUBLE",
    "DROP", "ELSE", "END", "ESCAPE", "EXECUTE", "EXISTS", "EXTERNAL", "EXTRACT", "FALSE", "FETCH", "FILTER",
    "FLOAT", "FOR", "FOREIGN", "FROM", "FULL", "FUNCTION", "GDSCODE", "GLOBAL", "GRANT", "GROUP", "HAVING",
    "HOUR", "IN", "INDEX", "INNER", "INSENSITIVE", "INSERT", "INSERTING", "INT", "INTEGER", "INTO", "IS", "JOIN",
    "LEADING", "LEFT", "LIKE", "LONG", "LOWER", "MAX", "MAXIMUM_SEGMENT", "MERGE", "MIN", "MINUTE", "MONTH",
    "NATIONAL", "NATURAL", "NCHAR", "NO", "NOT", "NULL", "NUMERIC", "OCTET_LENGTH", "OF", "OFFSET", "ON", "ONLY",
    "OPEN", "OR", "ORDER", "OUTER", "OVER", "PARAMETER", "PLAN", "POSITION", "POST_EVENT", "PRECISION", "PRIMARY",
    "PROCEDURE", "PUBLIC", "RDB$DB_KEY", "RDB$RECORD_VERSION", "REAL", "RECORD_VERSION", "RECREATE", "RECURSIVE",
    "REFERENCES", "REGR_AVGX", "REGR_AVGY", "REGR_COUNT", "REGR_INTERCEPT", "REGR_R2", "REGR_SLOPE", "REGR_SXX",
    "REGR_SXY", "REGR_SYY", "RELEASE", "RETURN", "RETURNING_VALUES", "RETURNS", "REVOKE", "RIGHT", "ROLLBACK",
    "ROW", "ROW_COUNT", "ROWS", "SAVEPOINT", "SCROLL", "SECOND", "SELECT", "SENSITIVE", "SET", "SIMILAR",
    "SMALLINT", "SOME", "SQLCODE", "SQLSTATE", "START", "STDDEV_POP", "STDDEV_SAMP", "SUM", "TABLE", "THEN",
    "TIME", "TIMESTAMP", "TO", "TRAILING", "TRIGGER", "TRIM", "TRUE", "UNION", "UNIQUE", "UNKNOWN", "UPDATE",
    "UPDATING", "UPPER", "USER", "USING", "VALUE", "VALUES", "VAR_POP", "VAR_SAMP", "VARCHAR", "VARIABLE",
    "VARYING", "VIEW", "WHEN", "WHERE", "WHILE", "WITH", "YEAR",
};

// TRUE when the name, in any case, is one of the words above.
inline bool isReservedLoginName(std::string_view name)
{
    const auto sameWord = [name](std::string_view word) {
        return word.size() == name.size()
            && std::equal(word.begin(), word.end(), name.begin(), [](char w, char n) {
                   return w == static_cast<char>(std::toupper(static_cast<unsigned char>(n)));
               });
    };
    return std::any_of(std::begin(kReservedLoginNames), std::end(kReservedLoginNames), sameWord);
}

// The prefixes the server keeps for its own names: its role RDB$ADMIN, the
// system tables and the monitoring, security and plug-in tables. A login of
// such a name would be taken for the server's own object in a grant.
inline constexpr std::string_view kEngineNamePrefixes[] = {"RDB$", "MON$", "SEC$", "PLG$", "TMP$"};

// The engine's prefix the name begins with (in any case), empty when none.
inline std::string_view engineNamePrefix(std::string_view name)
{
    for (const std::string_view prefix : kEngineNamePrefixes) {
        if (name.size() >= prefix.size()
            && std::equal(prefix.begin(), prefix.end(), name.begin(), [](char p, char n) {
                   return p == static_cast<char>(std::toupper(static_cast<unsigned char>(n)));
               }))
            return prefix;
    }
    return {};
}

// A plain identifier (a letter, then ASCII letters, digits, "_" or "$"; 1 to
// 31 characters) that is not a reserved word and has no prefix of the engine.
inline bool isValidLoginName(std::string_view name)
{
    if (name.empty() || name.size() > 31 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 128 && (std::isalnum(u) || c == '_' || c == '$');
    });
    return plain && !isReservedLoginName(name) && engineNamePrefix(name).empty();
}

// Whether two names are one login: the server keeps plain login names upper-cased.
inline bool sameLogin(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace zq::fb
