// LIKE patterns from typed text whose % and _ are meant as wildcards (the
// search fields of the lists): % any run of characters, _ any one character,
// every other character found as it stands. The pattern travels as a bound
// parameter; statements write  <column> LIKE ? ESCAPE '\'  (LikeEscape).
#pragma once

#include "core/db/LikePattern.h"

namespace zq::db {

// "contains `text`" with the text's wildcards at work. In a stored column a
// character is two bytes, so _ stands for two bytes there; the bytes of the
// other characters are escaped, since any byte of the encoding may be one of
// % _ or the escape character.
QueryParam LikeContainsWildcards(const QString& text, LikeColumn column);

} // namespace zq::db
