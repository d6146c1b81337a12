// The language, string and translation tables: LANGUAGE_DOMAIN (30), STRING
// (39), STRING_LOCAL (40), RID_TRANSLATION (51), TRANSLATION_CONTEXT (53),
// STRING2 (69), STRING_LOCAL2 (70), TRANSLATION (88), TRANSLATION_LOCAL (89).
#pragma once

#include "catalogue/CDAODynamicTable.h"

#include "core/CTimestamp.h"
#include "core/ExtArrays.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class CDAODynamicTableList;
class CMultiString;
class IStringLocalLookup;

struct s_LanguageDomain {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t REG_ID = 0;
    QString NAME;
    QString DOMAIN;
    std::int32_t ACTIVE = 0;
};

struct s_String {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t REG_ID = 0;
    QString NAME;
    std::int64_t LANGUAGE = 0;
    QString FINGERPRINT_MD5;
    QString LANGUAGE_LOCAL;
};

struct s_StringLocal {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t REG_ID = 0;
    std::int64_t STRING = 0;
    std::int64_t LANGUAGE = 0;
    QString NAME;
    bool CHECK = false;
    QString FINGERPRINT_MD5;
    QString FINGERPRINT_MD5_SRC;
};

struct s_RIDTranslation {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t REG_ID = 0;
    CTimestamp DATA_CHANGE;
    CExtStringArray LANGUAGES;
    QString DEFAULT_LANGUAGE;
    QString TRANSLATION_RID;
};

struct s_TranslationContext {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t ATABLE = 0;
    QString COLUMN_NAME;
    std::int32_t TYPE = 0;
};

struct s_Translation {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t REG_ID = 0;
    CExtStringArray DESTINATION_LANG;
    std::int32_t TRANSLATION_STATUS = 0;
    QString FINGERPRINT_MD5;
    QString NAME;
    CExtStringArray LANGUAGE_LOCAL;
    CExtStringArray LANGUAGE_ORIGINAL;
    std::int32_t CONTEXT = 0;
    std::int32_t TYPE = 0;
};

struct s_TranslationLocal {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME;
    CTimestamp UPDATE_TIME;
    std::int64_t REG_ID = 0;
    std::int64_t TRANSLATION = 0;
    std::int64_t LANGUAGE = 0;
    QString NAME;
    QString FINGERPRINT_MD5;
    QString FINGERPRINT_MD5_SRC;
    QString TRANSLATOR_IN;
    QString TRANSLATOR_OUT;
    CTimestamp TRANSLATOR_IMPORT;
    CTimestamp TRANSLATOR_EXPORT;
    std::int32_t TYPE = 0;
};

using CStringLocalArray = CArrayEx<s_StringLocal>;
using CTranslationArray = CArrayEx<s_Translation>;
using CTranslationLocalArray = CArrayEx<s_TranslationLocal>;

class CDAOTabLanguageDomain : public CDAODynamicTable<s_LanguageDomain>
{
public:
    explicit CDAOTabLanguageDomain(CDAODynamicTableList* tableList) : m_tableList(tableList) {}
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("LANGUAGE_DOMAIN"); }
    std::int64_t GetTableID() const override { return daoLANGUAGE_DOMAIN; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    void DB2Row(s_LanguageDomain& row, CRecordsetU& rs, int& column) override;

    using CDAODynamicTable<s_LanguageDomain>::GetIDs;
    void GetIDs(CExtDatabase& db, CExtIDArray& out, bool activeOnly);
    QString GetDomain(CExtDatabase& db, std::int64_t id);

    // Inserts (ID 0) or updates the row; a new language is registered first
    // (object type 1, default language 0). 0, or -1 (CodeListAdds.cpp).
    virtual int Add(CExtDatabase& db, s_LanguageDomain* row);
    // The first language whose DOMAIN equals `domain` exactly; 0 when none.
    std::int64_t FindByDomain(CExtDatabase& db, const QString& domain);

private:
    CDAODynamicTableList* m_tableList;
};

class CDAOTabString : public CDAODynamicTable<s_String>
{
public:
    CDAOTabString(CDAODynamicTableList* tableList, IStringLocalLookup* stringLocal)
        : m_tableList(tableList), m_stringLocal(stringLocal) {}
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("STRING"); }
    std::int64_t GetTableID() const override { return daoSTRING; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    void DB2Row(s_String& row, CRecordsetU& rs, int& column) override;

    virtual int Add(CExtDatabase& db, s_String* row);
    // All language versions of `text` under the record `rID` in one go: the
    // row of the original (*stringID 0 inserts one and writes its ID back),
    // one version row per other language (rows of dropped languages go) and
    // the sorted language code list. 1 after saving, 0 after a database
    // error in a transaction of its own (rolled back, logged under `source`,
    // shown after it; *stringID unchanged); inside the caller's transaction the error
    // is thrown on. The one writer of multi-language texts (StringSave.cpp).
    int SaveMultiString(CExtDatabase& db, std::int64_t* stringID, std::int64_t rID, const CMultiString* text,
                        const QString& source = QStringLiteral("CDAOTabString::SaveMultiString"));

protected:
    // The table that holds the versions of this table's strings.
    virtual std::int64_t VersionTableID() const { return daoSTRING_LOCAL; }

    CDAODynamicTableList* m_tableList;
    IStringLocalLookup* m_stringLocal;
};

class CDAOTabString2 : public CDAOTabString
{
public:
    using CDAOTabString::CDAOTabString;
    QString GetTableName() const override { return QStringLiteral("STRING2"); }
    std::int64_t GetTableID() const override { return daoSTRING2; }
    int Add(CExtDatabase& db, s_String* row) override;

protected:
    // Long texts keep their versions in STRING_LOCAL2.
    std::int64_t VersionTableID() const override { return daoSTRING_LOCAL2; }
};

class CDAOTabStringLocal : public CDAODynamicTable<s_StringLocal>
{
public:
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("STRING_LOCAL"); }
    std::int64_t GetTableID() const override { return daoSTRING_LOCAL; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    void DB2Row(s_StringLocal& row, CRecordsetU& rs, int& column) override;

    void Find(CExtDatabase& db, std::int64_t stringID, CStringLocalArray& out);
    bool FindLanguage(CExtDatabase& db, std::int64_t stringID, std::int64_t language, s_StringLocal* out);
    virtual int Add(CExtDatabase& db, s_StringLocal* row);
};

class CDAOTabStringLocal2 : public CDAOTabStringLocal
{
public:
    QString GetTableName() const override { return QStringLiteral("STRING_LOCAL2"); }
    std::int64_t GetTableID() const override { return daoSTRING_LOCAL2; }
    int Add(CExtDatabase& db, s_StringLocal* row) override;
};

class CDAOTabRIDTranslation : public CDAODynamicTable<s_RIDTranslation>
{
public:
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("RID_TRANSLATION"); }
    std::int64_t GetTableID() const override { return daoRID_TRANSLATION; }
    CSegmentedText GetDisplayValue(CExtDatabase&, std::int64_t, std::int64_t, int) override { return {}; }
    void DB2Row(s_RIDTranslation& row, CRecordsetU& rs, int& column) override;

    bool Find(CExtDatabase& db, std::int64_t rID, s_RIDTranslation* out);
};

class CDAOTabTranslationContext : public CDAODynamicTable<s_TranslationContext>
{
public:
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("TRANSLATION_CONTEXT"); }
    std::int64_t GetTableID() const override { return daoTRANSLATION_CONTEXT; }
    CSegmentedText GetDisplayValue(CExtDatabase&, std::int64_t, std::int64_t, int) override { return {}; }
    void DB2Row(s_TranslationContext& row, CRecordsetU& rs, int& column) override;
};

class CDAOTabTranslation : public CDAODynamicTable<s_Translation>
{
public:
    explicit CDAOTabTranslation(CDAODynamicTableList* tableList) : m_tableList(tableList) {}
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("TRANSLATION"); }
    std::int64_t GetTableID() const override { return daoTRANSLATION; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    void DB2Row(s_Translation& row, CRecordsetU& rs, int& column) override;

    int Find(CExtDatabase& db, std::int64_t language, const QString& fingerprint, CTranslationArray& out);
    // Inserts (ID 0, the new ID written back) or updates the row; 0, or -1
    // after a reported database error (StringSave.cpp).
    virtual int Add(CExtDatabase& db, s_Translation* row);

private:
    CDAODynamicTableList* m_tableList;
};

class CDAOTabTranslationLocal : public CDAODynamicTable<s_TranslationLocal>
{
public:
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("TRANSLATION_LOCAL"); }
    std::int64_t GetTableID() const override { return daoTRANSLATION_LOCAL; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    void DB2Row(s_TranslationLocal& row, CRecordsetU& rs, int& column) override;

    int Find(CExtDatabase& db, std::int64_t translation, CTranslationLocalArray& out);
    // Same contract as CDAOTabTranslation::Add (StringSave.cpp).
    virtual int Add(CExtDatabase& db, s_TranslationLocal* row);
};

// A language code list as stored: the codes sorted by code unit (case
// first: "EN" before "de"), each followed by ";".
QString LanguageCodeList(QStringList codes);
