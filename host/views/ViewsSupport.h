// What the host's dialogs read about languages (through the facade of the
// connection) and the actual language of the program.
#pragma once

#include "core/ExtArrays.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace zq::host::views {

std::int64_t ActualLanguage();
// Stores and applies a new actual language (done by the application object).
void SetActualLanguage(std::int64_t language);
void SetActualLanguageHook(std::function<void(std::int64_t)> hook);

// The languages of LANGUAGE_DOMAIN (only active ones when asked).
CExtIDArray Languages(bool activeOnly);
// A language's display value in the actual language.
QString LanguageName(std::int64_t language);
// Its DOMAIN text.
QString LanguageDomain(std::int64_t language);

} // namespace zq::host::views
