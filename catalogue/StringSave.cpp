// The writers of multi-language texts and translations: all versions of a
// text (CDAOTabString::SaveMultiString, the one writer the facade's save
// calls too), TRANSLATION and TRANSLATION_LOCAL rows, and the language code
// list they store.
#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDAOTabString.h"
#include "catalogue/WriteRow.h"

#include "core/CMultiString.h"
#include "core/TextUtil.h"
#include "core/db/CRecordsetU.h"
#include "core/db/TransactionScope.h"

#include <algorithm>

using namespace zq::catalogue;

namespace {

// Ties a TRANSLATION row to members. The three language columns hold code lists as
// LanguageCodeList joins them, not IDs; NAME is bound with 20050 because it carries the whole
// text.
class CRecordsetTranslation : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("TRANSLATION"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_Text(fx, "[DESTINATION_LANG]", m_DESTINATION_LANG, 255);
        RFX_Long(fx, "[TRANSLATION_STATUS]", m_TRANSLATION_STATUS);
        RFX_Text(fx, "[FINGERPRINT_MD5]", m_FINGERPRINT_MD5, 255);
        RFX_Text(fx, "[LANGUAGE_LOCAL]", m_LANGUAGE_LOCAL, 255);
        RFX_Long(fx, "[CONTEXT]", m_CONTEXT);
        RFX_Long(fx, "[TYPE]", m_TYPE);
        RFX_Text(fx, "[LANGUAGE_ORIGINAL]", m_LANGUAGE_ORIGINAL, 255);
        RFX_TextU(fx, "[NAME]", m_NAME, 20050);
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
    }
    QString m_DESTINATION_LANG, m_FINGERPRINT_MD5, m_LANGUAGE_LOCAL, m_LANGUAGE_ORIGINAL, m_NAME;
    std::int32_t m_TRANSLATION_STATUS = 0, m_CONTEXT = 0, m_TYPE = 0;
    CIDString m_ID, m_REG_ID;
};

// Ties a TRANSLATION_LOCAL row to members. Unlike in CRecordsetTranslation, the language is a
// single ID here, and TRANSLATION is the ID of the row this version belongs to.
class CRecordsetTranslationLocal : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("TRANSLATION_LOCAL"); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_IDString(fx, "[TRANSLATION]", m_TRANSLATION);
        RFX_IDString(fx, "[LANGUAGE]", m_LANGUAGE);
        RFX_Text(fx, "[FINGERPRINT_MD5]", m_FINGERPRINT_MD5, 255);
        RFX_Text(fx, "[FINGERPRINT_MD5_SRC]", m_FINGERPRINT_MD5_SRC, 255);
        RFX_Text(fx, "[TRANSLATOR_IN]", m_TRANSLATOR_IN, 255);
        RFX_Text(fx, "[TRANSLATOR_OUT]", m_TRANSLATOR_OUT, 255);
        RFX_Timestamp(fx, "[TRANSLATOR_IMPORT]", m_TRANSLATOR_IMPORT);
        RFX_Timestamp(fx, "[TRANSLATOR_EXPORT]", m_TRANSLATOR_EXPORT);
        RFX_Long(fx, "[TYPE]", m_TYPE);
        // The column holds 20050 bytes: a version is bound like the original
        // text, never cut to 255.
        RFX_TextU(fx, "[NAME]", m_NAME, 20050);
    }
    CIDString m_ID, m_REG_ID, m_TRANSLATION, m_LANGUAGE;
    QString m_FINGERPRINT_MD5, m_FINGERPRINT_MD5_SRC, m_TRANSLATOR_IN, m_TRANSLATOR_OUT, m_NAME;
    CTimestamp m_TRANSLATOR_IMPORT, m_TRANSLATOR_EXPORT;
    std::int32_t m_TYPE = 0;
};

// Copies the codes into the list type LanguageCodeList takes; the row's own array keeps its order.
QStringList ToList(const CExtStringArray& codes)
{
    QStringList list;
    for (const QString& code : codes)
        list << code;
    return list;
}

// Turns a failed step into the same exception a database error raises, so the catch block in
// SaveMultiString handles both in one way.
[[noreturn]] void Fail(const QString& text)
{
    CDBException e(SQL_ERROR);
    e.m_strError = text;
    throw e;
}

} // namespace

// Sorts by character code and puts ";" after every code, the last one too: "fr", "de" gives
// "de;fr;", and an empty list gives an empty text. Thanks to the sorting, the same codes give the
// same text in whatever order they came. Duplicates stay. The list is taken by value, so the
// caller's copy is not reordered.
QString LanguageCodeList(QStringList codes)
{
    std::sort(codes.begin(), codes.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    QString text;
    for (const QString& code : codes)
        text += code + u';';
    return text;
}

// ---- STRING / STRING_LOCAL (and STRING2 / STRING_LOCAL2) -------------------------

int CDAOTabString::SaveMultiString(CExtDatabase& db, std::int64_t* stringID, std::int64_t rID, const CMultiString* text,
                                   const QString& source)
{
    // Must be asked before the scope below begins a transaction, since afterwards one would be
    // pending in either case. It decides how a failure is reported: thrown to a caller whose
    // transaction was open, shown in a message box otherwise.
    const bool own = db.NoTransPending();
    try {
        // VersionTableID() names the version table that belongs to this object, so the same code
        // serves STRING and STRING2.
        auto* versions = m_tableList ? m_tableList->Get<CDAOTabStringLocal>(VersionTableID()) : nullptr;
        auto* languages = m_tableList ? m_tableList->Get<CDAOTabLanguageDomain>(daoLANGUAGE_DOMAIN) : nullptr;
        if (!versions || !languages)
            Fail(QStringLiteral("no table object of the versions or the languages"));
        const std::int64_t original = text->GetLanguage();
        // Null when the text has no item in its own language; the string is then saved with an
        // empty NAME.
        const s_MultiStringItem* main = text->Lookup(original);
        QStringList codes;
        // The original's language is left out, as its text is in the string row itself. With an
        // English original and versions whose domains are "fr" and "de", LANGUAGE_LOCAL becomes
        // "de;fr;".
        for (int i = 0; i < text->GetCount(); ++i)
            if (text->GetItem(i)->language != original)
                codes << languages->GetDomain(db, text->GetItem(i)->language);

        // The string row and its versions belong together, so all the writes below run in one
        // transaction, the caller's if one is open.
        zq::db::TransactionScope transaction(db, zq::db::TransactionScope::Mode::JoinOpen);
        if (!transaction.Begun())
            Fail(QStringLiteral("no transaction could be begun"));
        s_String row;
        // 0 stands for a new string. From here on the ID is taken from row.ID; *stringID is
        // changed only after the commit, so a failed save leaves the caller's ID as it was.
        row.ID = *stringID;
        row.REG_ID = rID;
        row.LANGUAGE = original;
        row.NAME = main ? main->text : QString();
        row.FINGERPRINT_MD5 = FingerprintMD5(row.NAME);  // empty for an empty text: NULL
        row.LANGUAGE_LOCAL = LanguageCodeList(codes);
        if (Add(db, &row) != 0)
            Fail(QStringLiteral("the string was not written"));

        // Old versions are replaced: one row per language stays (its ID kept),
        // the rows of languages the text no longer has go.
        CStringLocalArray existing;
        // A string that was new on entry has no stored versions to look for.
        if (*stringID != 0)
            versions->Find(db, row.ID, existing);
        for (int i = 0; i < text->GetCount(); ++i) {
            const s_MultiStringItem* item = text->GetItem(i);
            if (item->language == original)
                continue;
            s_StringLocal local;
            const auto same = std::find_if(existing.begin(), existing.end(),
                                           [&](const s_StringLocal& r) { return r.LANGUAGE == item->language; });
            if (same != existing.end()) {
                // The ID is copied before the erase, which makes `same` invalid. What is left in
                // `existing` after the loop is what has to go. Example: "de" and "fr" are stored
                // and the text now has "de" and "it". Then "de" is written under its old ID, "it"
                // is added, and "fr" remains and is deleted. A second stored row of one language
                // would remain too.
                local.ID = same->ID;
                existing.erase(same);
            }
            local.STRING = row.ID;
            local.REG_ID = rID;
            local.LANGUAGE = item->language;
            local.NAME = item->text;
            local.CHECK = item->check != 0;
            // Two fingerprints are kept: this one of the version's own text, the next of the
            // original it was made from. When the second differs from the string's
            // FINGERPRINT_MD5, the original has changed since. That is why a given
            // sourceFingerprint is passed on and not renewed at each save.
            local.FINGERPRINT_MD5 = FingerprintMD5(item->text);
            // The original this version was made from; a version that never
            // had one was made from the original saved now.
            local.FINGERPRINT_MD5_SRC = item->sourceFingerprint.isEmpty() ? row.FINGERPRINT_MD5 : item->sourceFingerprint;
            if (versions->Add(db, &local) != 0)
                Fail(QStringLiteral("a version was not written"));
        }
        // Can run only after the loop, when it is known which languages the text no longer has.
        for (const s_StringLocal& left : existing)
            if (!versions->Delete(db, left.ID))
                Fail(QStringLiteral("an old version was not deleted"));
        if (!transaction.Commit())
            Fail(QStringLiteral("the string was not committed"));
        *stringID = row.ID;
        return 1;
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(source, LogLevel::Error, u"%s", e.m_strError);
        // The open transaction is the caller's to end. The exception keeps it from committing a
        // text that is only partly written, which a returned 0 could let pass.
        if (!own)
            throw;
        // No caller's transaction is involved here, so the user is told directly and the result is
        // 0, against 1 for a saved text.
        AppMessageBox(source + QStringLiteral(": ") + e.m_strError, MB_OK);
        return 0;
    }
}

// ---- TRANSLATION, TRANSLATION_LOCAL ----------------------------------------------

int CDAOTabTranslation::Add(CExtDatabase& db, s_Translation* row)
{
    return WriteRow<CRecordsetTranslation>(*this, db, QStringLiteral("CDAOTabTranslation::Add"), row->ID,
                                           [row](CRecordsetTranslation& rs) {
                                               rs.m_ID.SetInt64(row->ID);
                                               rs.m_REG_ID.SetInt64(row->REG_ID);
                                               // The order of the codes in the row does not matter:
                                               // each of the three lists is sorted as it is joined.
                                               rs.m_DESTINATION_LANG = LanguageCodeList(ToList(row->DESTINATION_LANG));
                                               rs.m_TRANSLATION_STATUS = row->TRANSLATION_STATUS;
                                               // Stored as given and not computed from NAME: a
                                               // caller that changes the text must renew the
                                               // fingerprint too.
                                               rs.m_FINGERPRINT_MD5 = row->FINGERPRINT_MD5;
                                               rs.m_NAME = row->NAME;
                                               rs.m_LANGUAGE_LOCAL = LanguageCodeList(ToList(row->LANGUAGE_LOCAL));
                                               rs.m_LANGUAGE_ORIGINAL = LanguageCodeList(ToList(row->LANGUAGE_ORIGINAL));
                                               // The kind and state are 0, never NULL.
                                               rs.m_CONTEXT = row->CONTEXT;
                                               rs.SetFieldNull(&rs.m_CONTEXT, false);
                                               rs.SetFieldDirty(&rs.m_CONTEXT);
                                               rs.m_TYPE = row->TYPE;
                                               rs.SetFieldNull(&rs.m_TYPE, false);
                                               rs.SetFieldDirty(&rs.m_TYPE);
                                           });
}

int CDAOTabTranslationLocal::Add(CExtDatabase& db, s_TranslationLocal* row)
{
    // Unlike SaveMultiString, this writer computes no fingerprints and does not look for an
    // existing row of the same language. The caller supplies both fingerprints to match NAME and
    // its source, and the ID of the row if a stored version is to be replaced.
    return WriteRow<CRecordsetTranslationLocal>(*this, db, QStringLiteral("CDAOTabTranslationLocal::Add"), row->ID,
                                                [row](CRecordsetTranslationLocal& rs) {
                                                    rs.m_ID.SetInt64(row->ID);
                                                    rs.m_REG_ID.SetInt64(row->REG_ID);
                                                    rs.m_TRANSLATION.SetInt64(row->TRANSLATION);
                                                    rs.m_LANGUAGE.SetInt64(row->LANGUAGE);
                                                    rs.m_NAME = row->NAME;
                                                    rs.m_FINGERPRINT_MD5 = row->FINGERPRINT_MD5;
                                                    rs.m_FINGERPRINT_MD5_SRC = row->FINGERPRINT_MD5_SRC;
                                                    rs.m_TRANSLATOR_IN = row->TRANSLATOR_IN;
                                                    rs.m_TRANSLATOR_OUT = row->TRANSLATOR_OUT;
                                                    rs.m_TRANSLATOR_IMPORT = row->TRANSLATOR_IMPORT;  // year 0: NULL
                                                    rs.m_TRANSLATOR_EXPORT = row->TRANSLATOR_EXPORT;
                                                    rs.m_TYPE = row->TYPE;
                                                });
}
