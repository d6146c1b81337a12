// The translation state of records, listed for the user (ShowTranslations).
#pragma once

#include "protocol/DynProtocol.h"

#include <QString>

#include <cstdint>

class CDynDatabase;

namespace zq::host::recordops {

// The line that describes the record's translation state.
QString TranslationLine(CDynDatabase& db, std::int64_t rID, std::int64_t language);

// Lists the records' translation states in the row selection dialog.
void ShowTranslations(ZqIDList* rIDs, int unused);

} // namespace zq::host::recordops
