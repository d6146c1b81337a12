// Languages for the host's dialogs.
#include "host/views/ViewsSupport.h"

#include "host/HostContext.h"

#include "facade/CDynDatabase.h"

namespace zq::host::views {

namespace {
// A static inside the function is built on first use, so the hook can be set or read during
// start-up whatever the order in which other globals are initialised.
std::function<void(std::int64_t)>& Hook()
{
    static std::function<void(std::int64_t)> hook;
    return hook;
}
} // namespace

std::int64_t ActualLanguage()
{
    return Context().actualLanguage ? Context().actualLanguage() : 0;
}

void SetActualLanguage(std::int64_t language)
{
    // Without a hook the new language is dropped; nothing is stored here.
    if (Hook())
        Hook()(language);
}

void SetActualLanguageHook(std::function<void(std::int64_t)> hook)
{
    // An empty function uninstalls the hook.
    Hook() = std::move(hook);
}

CExtIDArray Languages(bool activeOnly)
{
    // Stays empty without a connection, so callers can loop over it unchecked.
    CExtIDArray out;
    if (CDynDatabase* db = Context().database)
        db->m_tabLanguageDomain.GetIDs(db->m_database, out, activeOnly);
    return out;
}

// Falls back to the number, for example "1021", without a connection or when the display value is
// empty, so a dialog has something to show.
QString LanguageName(std::int64_t language)
{
    CDynDatabase* db = Context().database;
    if (!db)
        return QString::number(language);
    const QString text = db->m_tabLanguageDomain.GetDisplayValue(db->m_database, language, ActualLanguage(), 0).GetText();
    return text.isEmpty() ? QString::number(language) : text;
}

QString LanguageDomain(std::int64_t language)
{
    CDynDatabase* db = Context().database;
    return db ? db->m_tabLanguageDomain.GetDomain(db->m_database, language) : QString();
}

} // namespace zq::host::views
