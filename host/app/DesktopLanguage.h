// The language the user's desktop runs in, for the first login: the
// program's actual language is set from it when the database has that
// language active.
#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

#include <cstdint>

namespace zq::app {

// The languages the desktop asks for, most wanted first, as codes with
// their region where given ("de_AT"): the locale of messages (LC_ALL, else
// LC_MESSAGES, else LANG), preceded by the list in LANGUAGE, as the C
// library reads them. None for the "C" and "POSIX" locales (LANGUAGE is then
// ignored, as the C library does).
QStringList DesktopLanguages();

// The first language of `languages` (ID and the code stored in
// LANGUAGE_DOMAIN.DOMAIN, such as "de" or "de_AT") that one of `wanted`
// names: by code with its region, else by the language alone; letter case
// and "-" or "_" between language and region do not matter. 0 when none.
std::int64_t LanguageForDesktop(const QStringList& wanted, const QList<QPair<std::int64_t, QString>>& languages);

} // namespace zq::app
