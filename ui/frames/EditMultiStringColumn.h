// Editing the multi-language text held by a column of a data row: the host's
// "International strings" dialog until the text is saved or the user cancels.
#pragma once

#include <QString>

#include <cstdint>

// Lets the user edit the text of `column` in row `rowID` of `table` (an
// ATABLE table; the column holds the ID of a row of `stringTable`: daoSTRING
// holds texts of up to 1025 characters, STRING2 of up to 10025) and saves
// it (CDynDatabase::SaveMultiStringExt). An empty text is refused with
// "String cannot be empty." unless `allowEmpty`; a refused save opens the
// dialog again with the text as edited. With `refreshCaches` the caches are
// refreshed after the save. Returns the saved string's ID (0: no text), or
// -1 when nothing was saved (Cancel, no such row, no services).
std::int64_t EditMultiStringColumn(const QString& table, const QString& column, std::int64_t rowID,
                                   std::int64_t stringTable, bool allowEmpty, bool refreshCaches);
