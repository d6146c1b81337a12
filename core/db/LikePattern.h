// LIKE patterns built from text a user typed: the text is searched for as it
// stands (its %, _ and \ match themselves) and travels as a bound parameter.
// Statements write the condition as  <column> LIKE ? ESCAPE '\'  (LikeEscape).
#pragma once

#include "core/db/QueryParam.h"

#include <QString>

namespace zq::db {

// What a statement writes after "LIKE ?" so that the patterns below work.
inline constexpr const char* LikeEscape = " ESCAPE '\\'";

enum class LikeColumn {
    Plain,   // text in the ANSI code page
    Stored,  // text in the stored text encoding (columns sized 250, 2050, 20050)
};

// The pattern "contains `text`" for a column of the given kind: %, _ and the
// escape character of the text are escaped, the whole is wrapped in %. For a
// stored column the text is encoded first and escaped byte by byte, since any
// byte of the encoding may be one of the three.
QueryParam LikeContains(const QString& text, LikeColumn column);

// The pattern argument of the server routines STRINGLIKE and STRING2LIKE
// (string ID, language, pattern): "contains `text`" in the stored text
// encoding, escaped as above; the routines match it with ESCAPE '\' and fold
// only the Latin letters a-z. Bind it:  STRINGLIKE(ID, <language>, ?) > 0.
QueryParam StringLikePattern(const QString& text);

// The escaped bytes of a pattern part (no surrounding %).
QByteArray LikeEscapedBytes(const QByteArray& bytes);

} // namespace zq::db
