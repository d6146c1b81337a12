// The translation state of records.
#include "host/recordops/RecordTranslations.h"

#include "host/HostContext.h"

#include "facade/CDynDatabase.h"
#include "core/SelectRow.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QCursor>
#include <QList>

namespace zq::host::recordops {

namespace {

} // namespace

// Describes in one line per record whether it is translated, from and into which languages and by
// which record. ShowTranslations builds these lines for a list of records and shows them in the
// selection dialog, changing neither the list nor the database.
QString TranslationLine(CDynDatabase& db, std::int64_t rID, std::int64_t language)
{
    // A record without a row reads as an empty one.
    s_RIDTranslation row;
    if (!db.m_tabRIDTranslation.Find(db.m_database, rID, &row))
        row = s_RIDTranslation();
    // Long names are cut to 32 characters to keep the line short.
    const QString name = db.rID2Text(rID, language, 0).GetText().left(32);
    const QString languages = QStringList(row.LANGUAGES.begin(), row.LANGUAGES.end()).join(QStringLiteral(", "));
    // Without a translating record there is nothing to look up, and the brackets at the end stay
    // empty.
    const QString source =
        row.TRANSLATION_RID.isEmpty() ? QString() : db.RID2Text(row.TRANSLATION_RID, language, 0).GetText();
    // One pass over the format: texts holding "%1" stay as they are.
    return QStringLiteral("'%1', Translation %2 from '%3' to '%4' by RID %5 (%6)")
        .arg(name, row.LANGUAGES.empty() ? QStringLiteral("NO") : QStringLiteral("YES"), row.DEFAULT_LANGUAGE, languages,
             row.TRANSLATION_RID, source);
}

void ShowTranslations(ZqIDList* rIDs, int)
{
    CDynDatabase* db = Context().database;
    if (!rIDs || !db)
        return;
    const std::int64_t language = Context().actualLanguage ? Context().actualLanguage() : 0;
    QList<s_SelectRow> rows;
    {
        // The block ends the wait cursor before the dialog opens, so it covers just the lookups.
        const CExtWaitCursor cursor;
        for (const std::int64_t rID : *rIDs)
            rows.append(s_SelectRow(rID, TranslationLine(*db, rID, language), 0, 0, 0));
    }
    // The dialog serves for display here: neither its answer nor the ticked rows are read.
    Services()->SelectRows(&rows, 1, 1, 1);
}

} // namespace zq::host::recordops
