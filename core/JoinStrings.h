// JoinStrings: the texts of a list on one line, joined with a separator.
#pragma once

#include "core/ExtArrays.h"

#include <QString>

// Every text followed by the separator; then every character at the end that
// occurs in the separator is removed, so that neither a trailing separator nor
// trailing separator characters of the last text remain ("x;" and "y " with
// "; " give "x;; y"). An empty list gives an empty text.
QString JoinStrings(const CExtStringArray& texts, const QString& separator);
