// LANGUAGE_DOMAIN, STRING, STRING2, STRING_LOCAL, STRING_LOCAL2,
// RID_TRANSLATION, TRANSLATION_CONTEXT, TRANSLATION and TRANSLATION_LOCAL:
// row readers, the string display in a chosen language, the string writes
// and the translation finds.
#include "catalogue/CDAOTabString.h"

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDAOTabRegistration.h"
#include "catalogue/IStringLocalLookup.h"
#include "catalogue/RowReader.h"
#include "catalogue/WriteRow.h"

#include "core/AppMessageBox.h"

using namespace zq::catalogue;

namespace {

// Loads rows of the language, text and translation tables into plain structs, and writes texts and
// their language versions back. On the read side GetColumns names the columns and DB2Row takes
// them in that same order, so the two have to change together. Writes go through two recordset
// templates, one per column layout, with the table name as template argument, so a table and its
// second variant share one field exchange. Showing a string starts at its own row, moves to the
// version table for another language and falls back to the original text.
template <const char16_t* Table>
class CRecordsetStringT : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QString::fromUtf16(Table); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        // The last argument limits the length; NAME gets far more room than the 255 of the other
        // text fields.
        RFX_TextU(fx, "[NAME]", m_NAME, 20050);
        // Exchanged as text, although s_String holds the language as a number; WriteString does
        // the conversion.
        RFX_TextU(fx, "[LANGUAGE]", m_LANGUAGE, 255);
        RFX_Text(fx, "[FINGERPRINT_MD5]", m_FINGERPRINT_MD5, 255);
        RFX_Text(fx, "[LANGUAGE_LOCAL]", m_LANGUAGE_LOCAL, 255);
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
    }

    QString m_NAME, m_LANGUAGE, m_FINGERPRINT_MD5, m_LANGUAGE_LOCAL;
    CIDString m_ID, m_REG_ID;
};

// Column layout shared by the two version tables. STRING links a version to its original text, and
// LANGUAGE is exchanged as an ID here, not as text as in CRecordsetStringT.
template <const char16_t* Table>
class CRecordsetStringLocalT : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QString::fromUtf16(Table); }
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_IDString(fx, "[STRING]", m_STRING);
        RFX_IDString(fx, "[LANGUAGE]", m_LANGUAGE);
        RFX_TextU(fx, "[NAME]", m_NAME, 20050);
        RFX_Bool(fx, "[CHECK]", m_CHECK);
        RFX_Text(fx, "[FINGERPRINT_MD5]", m_FINGERPRINT_MD5, 255);
        RFX_Text(fx, "[FINGERPRINT_MD5_SRC]", m_FINGERPRINT_MD5_SRC, 255);
    }

    CIDString m_ID, m_REG_ID, m_STRING, m_LANGUAGE;
    QString m_NAME, m_FINGERPRINT_MD5, m_FINGERPRINT_MD5_SRC;
    bool m_CHECK = false;
};

// Named arrays with static storage, because C++ does not accept a string literal as a template
// argument. The terminating zero matters too: QString::fromUtf16 gets no length and reads up to
// it.
constexpr char16_t kString[] = u"STRING";
constexpr char16_t kString2[] = u"STRING2";
constexpr char16_t kStringLocal[] = u"STRING_LOCAL";
constexpr char16_t kStringLocal2[] = u"STRING_LOCAL2";

using CRecordsetString = CRecordsetStringT<kString>;
using CRecordsetString2 = CRecordsetStringT<kString2>;
using CRecordsetStringLocal = CRecordsetStringLocalT<kStringLocal>;
using CRecordsetStringLocal2 = CRecordsetStringLocalT<kStringLocal2>;

// Shared body of the two string Add methods; RS decides which table name the recordset reports.
// The callback captures the pointer and not a copy, so it sees the ID that the row holds when the
// callback runs. The row must not be null, and its two time fields are not set here.
template <class RS>
int WriteString(CDataAccessObjectBase& table, CExtDatabase& db, const QString& source, s_String* row)
{
    return WriteRow<RS>(table, db, source, row->ID, [row](RS& rs) {
        rs.m_ID.SetInt64(row->ID);
        rs.m_REG_ID.SetInt64(row->REG_ID);
        // An empty text is stored as an empty text, not NULL.
        rs.m_NAME = row->NAME;
        // In MFC's recordset model an empty value assigned to an empty field counts as unchanged
        // and would be left out of the statement. Null state and dirty state are separate, so both
        // calls are needed to get the empty text written.
        rs.SetFieldNull(&rs.m_NAME, false);
        rs.SetFieldDirty(&rs.m_NAME);
        rs.m_FINGERPRINT_MD5 = row->FINGERPRINT_MD5;
        // Language 7 is stored as the text "7"; DB2Row turns it back into a number with
        // ReadNumberText.
        rs.m_LANGUAGE = QString::number(row->LANGUAGE);
        // No other version: an empty list, not NULL.
        rs.m_LANGUAGE_LOCAL = row->LANGUAGE_LOCAL;
        rs.SetFieldNull(&rs.m_LANGUAGE_LOCAL, false);
        rs.SetFieldDirty(&rs.m_LANGUAGE_LOCAL);
    });
}

// Counterpart of WriteString for version rows, with the same rules for the row pointer and the
// time fields. The result is passed on from WriteRow unchanged.
template <class RS>
int WriteStringLocal(CDataAccessObjectBase& table, CExtDatabase& db, const QString& source, s_StringLocal* row)
{
    return WriteRow<RS>(table, db, source, row->ID, [row](RS& rs) {
        rs.m_ID.SetInt64(row->ID);
        rs.m_REG_ID.SetInt64(row->REG_ID);
        rs.m_NAME = row->NAME;
        rs.m_FINGERPRINT_MD5 = row->FINGERPRINT_MD5;
        rs.m_FINGERPRINT_MD5_SRC = row->FINGERPRINT_MD5_SRC;
        rs.m_LANGUAGE.SetInt64(row->LANGUAGE);
        rs.m_STRING.SetInt64(row->STRING);
        rs.m_CHECK = row->CHECK;
    });
}

} // namespace

// ---- LANGUAGE_DOMAIN ---------------------------------------------------------

QString CDAOTabLanguageDomain::GetColumns() const
{
    // The order differs from the struct, where REG_ID comes before NAME and DOMAIN. DB2Row depends
    // on the order given here.
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"DOMAIN\", \"NAME\", \"REG_ID\", \"ACTIVE\"");
}

// The column index is passed by reference from one read to the next, so the statements must stay
// in select order. Swapping the DOMAIN and NAME reads would compile and exchange the two texts
// silently, as both are strings.
void CDAOTabLanguageDomain::DB2Row(s_LanguageDomain& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.DOMAIN = ReadText(rs, column);
    row.NAME = ReadText(rs, column);
    row.REG_ID = ReadNumberText(rs, column);
    row.ACTIVE = ReadInt(rs, column);
}

// Language and mode are ignored: a language has one name, whatever language is asked for.
CSegmentedText CDAOTabLanguageDomain::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return PlainDisplay(Get(db, id).NAME);
}

// Collects the IDs from the cache or the database and then filters them in a second pass, so
// activeOnly works the same for both sources. Earlier content of the output array is dropped.
void CDAOTabLanguageDomain::GetIDs(CExtDatabase& db, CExtIDArray& out, bool activeOnly)
{
    out.RemoveAll();
    const int type = GetCacheType();
    // In these three modes the cached rows are taken as the whole table; in other modes the
    // database is asked for the IDs.
    if (type == CacheAll || type == CacheAllOnce || type == CacheAllAtStart)
        ForEachCached([&](std::int64_t id, const s_LanguageDomain&) {
            out.push_back(id);
            return true;
        });
    else
        db.SQL(out, QStringLiteral("SELECT ID FROM \"%1\"").arg(GetTableName()), false);
    if (!activeOnly)
        return;
    // Built in a second array because the loop is still walking the first. With IDs 1, 2, 3 and
    // ACTIVE 0 for 2, the result is 1, 3: the order is kept, and a nonzero ACTIVE of whatever
    // value counts as active.
    CExtIDArray active;
    for (const std::int64_t id : out)
        if (Get(db, id).ACTIVE != 0)
            active.push_back(id);
    out.swap(active);
}

QString CDAOTabLanguageDomain::GetDomain(CExtDatabase& db, std::int64_t id)
{
    return Get(db, id).DOMAIN;
}

// ---- STRING, STRING2 ---------------------------------------------------------

QString CDAOTabString::GetColumns() const
{
    // FINGERPRINT_MD5 comes before NAME here, unlike in the struct.
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"REG_ID\", \"LANGUAGE\", \"FINGERPRINT_MD5\", "
                          "\"NAME\", \"LANGUAGE_LOCAL\"");
}

void CDAOTabString::DB2Row(s_String& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.REG_ID = ReadNumberText(rs, column);
    row.LANGUAGE = ReadNumberText(rs, column);
    row.FINGERPRINT_MD5 = ReadTextDelivered(rs, column);
    row.NAME = ReadText(rs, column);
    // Kept as one text, whereas CDAOTabTranslation reads its column of the same name into a list.
    row.LANGUAGE_LOCAL = ReadText(rs, column);
}

// Tries the original first, then the version row for the requested language. A missing version
// table, version or row ends in the original text, so a caller gets the untranslated name instead
// of an empty one.
CSegmentedText CDAOTabString::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int)
{
    // Held as a copy, so the fallback text does not depend on what the later lookups do.
    const s_String row = Get(db, id);
    if (language == row.LANGUAGE)
        return PlainDisplay(row.NAME);
    // VersionTableID is virtual, so CDAOTabString2 runs this same code against STRING_LOCAL2. The
    // type fits both, since CDAOTabStringLocal2 derives from CDAOTabStringLocal.
    auto* versions = m_tableList->Get<CDAOTabStringLocal>(VersionTableID());
    if (!versions)
        return PlainDisplay(row.NAME);
    // The answer has three cases: a positive number is the ID of the version row, 0 means there is
    // no version, and a negative number leaves the question open. Without a lookup object it is
    // -1, which leads to the search by FindLanguage below.
    const std::int64_t r = m_stringLocal
        ? m_stringLocal->Lookup(db, versions->GetTableName(), versions->GetTableID(), id, language)
        : -1;
    if (r == 0)
        return PlainDisplay(row.NAME);
    // Its ID starts at 0 and stays so when neither path fills it; the last line uses that as the
    // sign for "not found". For a string in language 1 asked for in language 3 with no such
    // version, the name in language 1 is shown.
    s_StringLocal version;
    if (r > 0)
        versions->GetElement(db, r, version);
    else
        versions->FindLanguage(db, id, language, &version);
    return PlainDisplay(version.ID != 0 ? version.NAME : row.NAME);
}

int CDAOTabString::Add(CExtDatabase& db, s_String* row)
{
    return WriteString<CRecordsetString>(*this, db, QStringLiteral("CDAOTabString::Add"), row);
}

// The override is needed because the recordset type is fixed at compile time: the inherited Add
// would use a recordset that names STRING, even though GetTableName of this class says STRING2.
int CDAOTabString2::Add(CExtDatabase& db, s_String* row)
{
    return WriteString<CRecordsetString2>(*this, db, QStringLiteral("CDAOTabString2::Add"), row);
}

// ---- STRING_LOCAL, STRING_LOCAL2 ---------------------------------------------

QString CDAOTabStringLocal::GetColumns() const
{
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"STRING\", \"LANGUAGE\", \"NAME\", \"CHECK\", "
                          "\"REG_ID\", \"FINGERPRINT_MD5\", \"FINGERPRINT_MD5_SRC\"");
}

void CDAOTabStringLocal::DB2Row(s_StringLocal& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.STRING = ReadNumberText(rs, column);
    row.LANGUAGE = ReadNumberText(rs, column);
    row.NAME = ReadText(rs, column);
    row.CHECK = ReadFlag(rs, column);
    row.REG_ID = ReadNumberText(rs, column);
    row.FINGERPRINT_MD5 = ReadTextDelivered(rs, column);
    row.FINGERPRINT_MD5_SRC = ReadTextDelivered(rs, column);
}

// A version row already belongs to one language, so the language argument has no effect.
CSegmentedText CDAOTabStringLocal::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return PlainDisplay(Get(db, id).NAME);
}

// Collects the versions of one string, either by scanning the cache or by a query. No match leaves
// the array empty.
void CDAOTabStringLocal::Find(CExtDatabase& db, std::int64_t stringID, CStringLocalArray& out)
{
    out.RemoveAll();
    // Narrower than the test in CDAOTabLanguageDomain::GetIDs: only CacheAll is scanned, and the
    // other cache modes go to the database.
    if (GetCacheType() == CacheAll) {
        ForEachCached([&](std::int64_t, const s_StringLocal& row) {
            if (row.STRING == stringID)
                out.push_back(row);
            return true;
        }, true);
        return;
    }
    try {
        ReadWhere(db, QStringLiteral("STRING = %1").arg(stringID), [&](const s_StringLocal& row) {
            // Counted per row and not per query: a string with three versions adds 3 to both
            // counters. The cache branch above does not touch them here.
            ++m_getElementCount;
            ++m_directAccessCount;
            out.push_back(row);
            return true;
        });
    } catch (const CDBException& e) {
        // Outside a transaction the error ends here. The caller gets no sign of it, and the array
        // keeps the rows added before the failure.
        zq::RootLog().LogSource(QStringLiteral("CDAOTabStringLocal::Find"), LogLevel::Error, u"%s", e.m_strError);
        // Inside the caller's transaction the caller decides what to undo.
        if (!db.NoTransPending())
            throw;
    }
}

// Loads all versions of the string through Find and picks one in memory. If a language occurs
// twice, the first row wins. On false the output is left untouched, which
// CDAOTabString::GetDisplayValue relies on when it tests for ID 0.
bool CDAOTabStringLocal::FindLanguage(CExtDatabase& db, std::int64_t stringID, std::int64_t language,
                                      s_StringLocal* out)
{
    CStringLocalArray rows;
    Find(db, stringID, rows);
    for (const auto& row : rows)
        if (row.LANGUAGE == language) {
            *out = row;
            return true;
        }
    return false;
}

int CDAOTabStringLocal::Add(CExtDatabase& db, s_StringLocal* row)
{
    return WriteStringLocal<CRecordsetStringLocal>(*this, db, QStringLiteral("CDAOTabStringLocal::Add"), row);
}

// Overridden for the same reason as CDAOTabString2::Add: the recordset type carries the table
// name.
int CDAOTabStringLocal2::Add(CExtDatabase& db, s_StringLocal* row)
{
    return WriteStringLocal<CRecordsetStringLocal2>(*this, db, QStringLiteral("CDAOTabStringLocal2::Add"), row);
}

// ---- RID_TRANSLATION, TRANSLATION_CONTEXT ------------------------------------

QString CDAOTabRIDTranslation::GetColumns() const
{
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"REG_ID\", \"DATA_CHANGE\", \"LANGUAGES\", "
                          "\"DEFAULT_LANGUAGE\", \"TRANSLATION_RID\"");
}

void CDAOTabRIDTranslation::DB2Row(s_RIDTranslation& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.REG_ID = ReadNumber(rs, column);
    row.DATA_CHANGE = ReadTime(rs, column);
    // Fills the list in place instead of returning a value, but takes its turn in the column order
    // like the other reads.
    ReadTextList(rs, column, row.LANGUAGES);
    row.DEFAULT_LANGUAGE = ReadText(rs, column);
    row.TRANSLATION_RID = ReadText(rs, column);
}

// False means either that no row exists or that the query failed; only the message box tells them
// apart. An error is not thrown on, even inside a transaction of the caller.
bool CDAOTabRIDTranslation::Find(CExtDatabase& db, std::int64_t rID, s_RIDTranslation* out)
{
    try {
        return ReadFirstWhere(db, QStringLiteral("REG_ID = %1").arg(rID), *out);
    } catch (const CDBException& e) {
        AppMessageBox(QStringLiteral("CDAOTabRIDTranslation::Find: ") + e.m_strError, MB_OK);
        return false;
    }
}

QString CDAOTabTranslationContext::GetColumns() const
{
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"ATABLE\", \"COLUMN_NAME\", \"TYPE\"");
}

void CDAOTabTranslationContext::DB2Row(s_TranslationContext& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.ATABLE = ReadNumber(rs, column);
    row.COLUMN_NAME = ReadText(rs, column);
    row.TYPE = ReadInt(rs, column);
}

// ---- TRANSLATION, TRANSLATION_LOCAL --------------------------------------------

QString CDAOTabTranslation::GetColumns() const
{
    // DESTINATION_LANG comes before REG_ID, and LANGUAGE_ORIGINAL stands at the very end, away
    // from the other two lists. DB2Row follows this order, not that of the struct.
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"DESTINATION_LANG\", \"TRANSLATION_STATUS\", "
                          "\"REG_ID\", \"NAME\", \"FINGERPRINT_MD5\", \"LANGUAGE_LOCAL\", \"CONTEXT\", \"TYPE\", "
                          "\"LANGUAGE_ORIGINAL\"");
}

void CDAOTabTranslation::DB2Row(s_Translation& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    ReadTextList(rs, column, row.DESTINATION_LANG);
    row.TRANSLATION_STATUS = ReadInt(rs, column);
    row.REG_ID = ReadNumber(rs, column);
    row.NAME = ReadText(rs, column);
    row.FINGERPRINT_MD5 = ReadText(rs, column);
    ReadTextList(rs, column, row.LANGUAGE_LOCAL);
    row.CONTEXT = ReadInt(rs, column);
    row.TYPE = ReadInt(rs, column);
    ReadTextList(rs, column, row.LANGUAGE_ORIGINAL);
}

// Shows the original text in whatever language is asked for; versions in TRANSLATION_LOCAL are not
// consulted, unlike in CDAOTabString::GetDisplayValue.
CSegmentedText CDAOTabTranslation::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return PlainDisplay(Get(db, id).NAME);
}

int CDAOTabTranslation::Find(CExtDatabase& db, std::int64_t language, const QString& fingerprint,
                             CTranslationArray& out)
{
    out.RemoveAll();
    if (GetCacheType() == CacheAll) {
        // A translation row has no single language column of its own, so its language comes from
        // the registration its REG_ID points to. Without the registration table no row matches.
        auto* registrations = m_tableList->Get<CDAOTabRegistration>(daoREGISTRATION);
        ForEachCached([&](std::int64_t, const s_Translation& row) {
            // The fingerprint is compared first, so a registration is fetched only for rows that
            // already have the right text.
            if (row.FINGERPRINT_MD5 == fingerprint && registrations &&
                registrations->Get(db, row.REG_ID).DEFAULT_LANGUAGE == language)
                out.push_back(row);
            return true;
        });
        return out.GetSize();
    }
    try {
        // The fingerprint is text and is bound as a parameter, so it needs no quoting; the integer
        // IDs elsewhere are put straight into the condition.
        ReadWhere(db, QStringLiteral("FINGERPRINT_MD5 = ?"), [&](const s_Translation& row) {
            out.push_back(row);
            return true;
        }, {zq::db::QueryParam::Text(fingerprint)});
    } catch (const CDBException& e) {
        AppMessageBox(QStringLiteral("CDAOTabTranslation::Find: ") + e.m_strError, MB_OK);
        // Keeps a failed query apart from 0, which means that nothing was found.
        return -1;
    }
    return out.GetSize();
}

QString CDAOTabTranslationLocal::GetColumns() const
{
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"TRANSLATION\", \"LANGUAGE\", \"NAME\", "
                          "\"REG_ID\", \"FINGERPRINT_MD5\", \"FINGERPRINT_MD5_SRC\",\"TRANSLATOR_IN\", "
                          "\"TRANSLATOR_OUT\", \"TRANSLATOR_IMPORT\", \"TRANSLATOR_EXPORT\", \"TYPE\"");
}

// TRANSLATOR_IN and TRANSLATOR_OUT are texts, while the IMPORT and EXPORT columns after them are
// times; the four must be read in exactly this order.
void CDAOTabTranslationLocal::DB2Row(s_TranslationLocal& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.TRANSLATION = ReadNumberText(rs, column);
    row.LANGUAGE = ReadNumberText(rs, column);
    row.NAME = ReadText(rs, column);
    row.REG_ID = ReadNumberText(rs, column);
    row.FINGERPRINT_MD5 = ReadTextDelivered(rs, column);
    row.FINGERPRINT_MD5_SRC = ReadTextDelivered(rs, column);
    row.TRANSLATOR_IN = ReadText(rs, column);
    row.TRANSLATOR_OUT = ReadText(rs, column);
    row.TRANSLATOR_IMPORT = ReadTime(rs, column);
    row.TRANSLATOR_EXPORT = ReadTime(rs, column);
    row.TYPE = ReadInt(rs, column);
}

CSegmentedText CDAOTabTranslationLocal::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return PlainDisplay(Get(db, id).NAME);
}

// Returns the number of versions found, or -1 after a database error. It queries the database in
// every cache mode, unlike CDAOTabStringLocal::Find.
int CDAOTabTranslationLocal::Find(CExtDatabase& db, std::int64_t translation, CTranslationLocalArray& out)
{
    out.RemoveAll();
    try {
        ReadWhere(db, QStringLiteral("TRANSLATION = %1").arg(translation), [&](const s_TranslationLocal& row) {
            out.push_back(row);
            return true;
        });
    } catch (const CDBException& e) {
        AppMessageBox(QStringLiteral("CDAOTabTranslationLocal::Find: ") + e.m_strError, MB_OK);
        // Rows added before the error stay in the array, so the result has to be checked before
        // the array is used.
        return -1;
    }
    return out.GetSize();
}
