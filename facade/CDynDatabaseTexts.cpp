// The record texts of the facade (display texts and titles of records) and
// the multi-language texts stored in STRING / STRING_LOCAL (kind 1025) and
// STRING2 / STRING_LOCAL2 (kind 10025).
#include "facade/CDynDatabase.h"

#include "core/AppMessageBox.h"
#include "core/CAppLog.h"
#include "core/FormatString.h"
#include "core/TextUtil.h"


std::int64_t CDynDatabase::GetDefaultLanguage(std::int64_t rID, bool useCache)
{
    s_Registration reg;
    return rID2RElem(rID, reg, useCache) == 1 ? reg.DEFAULT_LANGUAGE : -1;
}

CSegmentedText CDynDatabase::GetTableRecordText(std::int64_t tableID, std::int64_t rowID, std::int64_t language, int mode)
{
    if (!m_tableList.Exists(tableID)) {
        // A list showing many such records says it once, not per row.
        if (m_tablesWithoutObject.insert(tableID).second)
            zq::RootLog().LogSource(QStringLiteral("CDynDatabase::GetTableRecordText"), LogLevel::Warning,
                                    u"No table object serves table %I64i: its records have no display text", tableID);
        return {};
    }
    return m_tableList.GetBase(tableID)->GetDisplayValue(m_database, rowID, language, mode);
}

namespace {

// Steps shared by rID2Text and RID2Text once the registration row is read.
CSegmentedText RecordText(CDynDatabase& facade, const s_Registration& reg, std::int64_t language, int mode)
{
    if (reg.TYPE & 1) // deleted: the RID stands for the record
        return CSegmentedText(reg.REG_ID);
    return facade.GetTableRecordText(reg.OID, facade.RElem2ID(reg, true), language, mode);
}

} // namespace

CSegmentedText CDynDatabase::rID2Text(std::int64_t rID, std::int64_t language, int mode)
{
    if (rID <= 0)
        return {};
    s_Registration reg;
    if (rID2RElem(rID, reg, true) != 1)
        return {};
    return RecordText(*this, reg, language, mode);
}

CSegmentedText CDynDatabase::RID2Text(const QString& rid, std::int64_t language, int mode)
{
    if (rid.isEmpty())
        return {};
    s_Registration reg;
    if (RID2RElem(rid, reg, true) != 1)
        return {};
    return RecordText(*this, reg, language, mode);
}

QString CDynDatabase::rID2Title(std::int64_t rID, std::int64_t language, int mode, int maxLength)
{
    QString title = rID2Text(rID, language, mode).GetText();
    title.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    title.replace(u'\t', u' ');
    if (maxLength >= 0 && title.size() > maxLength)
        title = title.left(maxLength) + QStringLiteral("...");
    return title;
}

std::int64_t CDynDatabase::ChooseLanguage(const CMultiString& text, std::int64_t language)
{
    return text.HasLanguage(language) ? language : text.GetLanguage();
}

namespace {

struct StringTables {
    CDAOTabString* strings = nullptr;
    CDAOTabStringLocal* locals = nullptr;
};

StringTables TablesForKind(CDynDatabase& f, int kind)
{
    if (kind == 1025)
        return {&f.m_tabString, &f.m_tabStringLocal};
    if (kind == 10025)
        return {&f.m_tabString2, &f.m_tabStringLocal2};
    return {};
}

} // namespace

std::int64_t CDynDatabase::SaveMultiString(std::int64_t stringID, std::int64_t rID, int kind, const CMultiString& text,
                                           bool useCache)
{
    if (stringID == 0 && text.IsEmpty())
        return 0;
    const std::int64_t original = text.GetLanguage();
    // A record of a table without owners is registered without a language
    // (0): its texts keep the language they were written in, so there is no
    // record language for the text to differ from.
    const std::int64_t recordLanguage = GetDefaultLanguage(rID, useCache);
    if (recordLanguage != 0 && recordLanguage != original) {
        AppMessageBox(QStringLiteral("SaveMultiString2: String original language differs from record original language. "
                                     "Please correct before save."),
                      MB_OK);
        return -1;
    }
    for (int i = 0; i < text.GetCount(); ++i)
        if (text.GetItem(i)->text.isEmpty())
            return -1;
    const StringTables t = TablesForKind(*this, kind);
    if (!t.strings)
        return -1;
    // The table object's save is the one writer; a rollback puts the caches
    // back to what is committed (CExtDatabase::Rollback).
    if (t.strings->SaveMultiString(m_database, &stringID, rID, &text, QStringLiteral("SaveMultiString")) != 1)
        return -1;
    return stringID;
}

int CDynDatabase::LoadMultiString(std::int64_t stringID, std::int64_t language, int kind, CMultiString& text)
{
    text.RemoveAll();
    if (stringID < 0)
        return -1;
    if (stringID == 0) {
        text.SetLanguage(language);
        text.SetMaxLength(kind);
        return 0;
    }
    const StringTables t = TablesForKind(*this, kind);
    if (!t.strings)
        return -1;
    s_String row;
    if (!t.strings->GetElement(m_database, stringID, row))
        return -1;
    // The record's language; a record registered without one (0) keeps the
    // language the string was written in.
    std::int64_t original = GetDefaultLanguage(row.REG_ID, true);
    if (original == 0)
        original = row.LANGUAGE;
    text.SetLanguage(original);
    text.Set(original, row.NAME);
    CStringLocalArray locals;
    t.locals->Find(m_database, stringID, locals);
    for (const s_StringLocal& local : locals) {
        if (local.LANGUAGE == original) {
            AppMessageBox(FormatString(u"LoadMultiString: \"%s\", string with localized version of same language as "
                                       u"original. Skipping.",
                                       rID2Text(row.REG_ID, original, 0).GetText()),
                          MB_OK);
            continue;
        }
        text.Set(local.LANGUAGE, local.NAME, local.FINGERPRINT_MD5_SRC, local.CHECK ? 1 : 0);
    }
    return 0;
}
