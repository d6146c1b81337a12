// The owner text of a record.
#include "host/recordops/RecordOwner.h"

#include "host/HostContext.h"

#include "facade/CDynDatabase.h"

namespace zq::host::recordops {

// Builds the owner text from the numbers in a registration by looking up the display names of its
// database, group and user in the given language. GetOwnerText wraps it for callers with pointers
// and supplies the program's language.
QString OwnerText(CDynDatabase& db, const s_Registration& reg, bool withLock, std::int64_t language)
{
    CExtDatabase& con = db.m_database;
    const std::int64_t base = db.m_tabABase.FindDB(con, reg.OWNER);
    // An owner number without a database row stays visible: 3000 reads "3000(unknown)".
    const QString database = base > 0 ? db.m_tabABase.GetDisplayValue(con, base, language, 0).GetText()
                                      : QString::number(reg.OWNER) + QStringLiteral("(unknown)");
    const QString group = reg.OWNERG == 0 ? QStringLiteral("-")
                                          : db.m_tabAGroup.GetDisplayValue(con, reg.OWNERG, language, 0).GetText();
    const QString user = db.m_tabAUser.GetDisplayValue(con, reg.OWNERU, language, 0).GetText();
    // With bit 0 of UMASK set and no group, the text reads like "w clerk : - : Main"; a locked
    // record starts with "-" instead.
    if (withLock)
        return QStringLiteral("%1 %2 : %3 : %4")
            .arg((reg.UMASK & 1) ? QStringLiteral("w") : QStringLiteral("-"), user, group, database);
    return QStringLiteral("%1 : %2 : %3").arg(user, group, database);
}

QString* GetOwnerText(QString* out, const s_Registration* reg, int withLock)
{
    if (!out)
        return out;
    // Cleared first, so a missing record or connection gives an empty text and not the old one.
    out->clear();
    CDynDatabase* db = Context().database;
    if (!reg || !db)
        return out;
    const std::int64_t language = Context().actualLanguage ? Context().actualLanguage() : 0;
    *out = OwnerText(*db, *reg, withLock != 0, language);
    return out;
}

} // namespace zq::host::recordops
