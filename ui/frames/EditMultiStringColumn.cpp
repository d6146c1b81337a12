// The column editor of multi-language texts.
#include "ui/frames/EditMultiStringColumn.h"

#include "ui/frames/FrameServices.h"

#include "facade/CDynDatabase.h"

#include "core/AppMessageBox.h"
#include "core/CMultiString.h"
#include "core/db/QueryParam.h"

std::int64_t EditMultiStringColumn(const QString& table, const QString& column, std::int64_t rowID,
                                   std::int64_t stringTable, bool allowEmpty, bool refreshCaches)
{
    s_DynServices* services = zq::frames::Services();
    CDynDatabase* facade = zq::frames::FacadeDatabase();
    if (!services || !services->EditMultiString || !facade)
        return -1;
    // Only an ATABLE table and a real column of it reach the statement.
    const QString quotedColumn = facade->CheckedColumnName(table, column, u"EditMultiStringColumn");
    if (quotedColumn.isEmpty()) {
        AppMessageBox(QStringLiteral("EditMultiStringColumn: Table or column is not known: %1.%2").arg(table, column),
                      MB_OK);
        return -1;
    }
    std::int64_t stringID = -1, rID = -1;
    try {
        facade->m_database.SQL(QStringLiteral("SELECT %1, REG_ID FROM \"%2\" WHERE ID = ?").arg(quotedColumn, table),
                               &stringID, &rID, true, {zq::db::QueryParam::Int64(rowID)});
    } catch (const CDBException& e) {
        AppMessageBox(QStringLiteral("EditMultiStringColumn: ") + e.m_strError, MB_OK);
        return -1;
    }
    if (rID == -1)
        return -1;  // no such row
    const int maxLength = stringTable == daoSTRING ? 1025 : 10025;
    // A new text is written in the record's language; a record registered
    // without one (0) gets it in the actual language.
    std::int64_t language = facade->GetDefaultLanguage(rID, true);
    if (language == 0)
        language = zq::frames::ActualLanguage();
    CMultiString text(language, maxLength);
    if (facade->LoadMultiString(stringID, language, maxLength, text) != 0)
        return -1;
    for (;;) {
        if (!services->EditMultiString(&text, 0, maxLength, 0, 0, rID))
            return -1;
        if (!allowEmpty && text.IsEmpty()) {
            AppMessageBox(QStringLiteral("String cannot be empty."), MB_OK);
            continue;
        }
        const std::int64_t saved = facade->SaveMultiStringExt(table, rowID, column, maxLength, text);
        if (saved < 0)
            continue;  // the save said why; the text stays as edited
        if (refreshCaches)
            facade->m_updater.RefreshBlocking(facade->m_database);
        return saved;
    }
}
