// LIKE patterns for search boxes whose wildcards work: the text a user typed
// is searched for with its own % (any run of characters) and _ (one
// character) acting as wildcards, and every other character (quotes and the
// backslash too) matching itself. The pattern travels as a bound parameter;
// statements write  <column> LIKE ? ESCAPE '\'  (LikeEscape).
#pragma once

#include "core/db/LikePattern.h"

#include <QString>

#include <optional>

namespace zq::db {

// The pattern "contains `text`", the text's % and _ being wildcards. In the
// stored encoding every character takes two bytes, so a typed _ stands for
// two pattern bytes there. Nothing (std::nullopt) when a plain column cannot
// hold a character of the text: no row can match it.
std::optional<QueryParam> LikeContainsAsTyped(const QString& text, LikeColumn column);

} // namespace zq::db
