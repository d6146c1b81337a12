// FormatDatePattern: a timestamp written with a strftime-style pattern of
// %-codes, by our own bounded formatter (patterns come from export requests,
// so they never reach the C library's strftime).
#pragma once

#include "core/CTimestamp.h"

#include <QString>

namespace zq::xfer {

// Codes: %a %A %b %h %B (day and month names in the program's language),
// %c %x %X (the language's short date and time), %d %H %I %j %m %M %S %U %W
// %w %y %Y, %p (AM/PM text), %% ("%"); "#" after "%" drops leading zeros of
// numbers and makes %c and %x long. An unknown code and a dangling "%" are
// copied as they stand. A null timestamp (year 0) or an empty pattern give
// an empty text.
QString FormatDatePattern(const CTimestamp& ts, const QString& pattern);

} // namespace zq::xfer
