// CDAOTabAccount: the cached table object of ACCOUNT (table 104): accounts of
// persons, companies and groups; shown by their name and detail. The row record
// is written by the accounts module; the edition module creates this object and
// registers it in the facade's table list, where every module finds it by table
// ID.
#pragma once

#include "moduletables/CModuleTable.h"

#include "core/CTimestamp.h"

#include <QString>

#include <cstdint>

struct s_Account {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    QString NAME, PRENAME, LASTNAME, BIRTHNAME;
    std::int64_t NATIONALITY = 0;
    CTimestamp DATEOFBIRTH;
    std::int32_t PICTURE = 0;  // 1 when the record has a picture; the bytes are not read
    std::int32_t MARITAL_STATUS = 0;
    CTimestamp EXP_DATE;
    std::int64_t EXP_OTHER = 0, EXP_IND_OTHER = 0, EXP_LANG_OTHER = 0, OTHER = 0;
    std::int32_t DRIVING_LICENCE = 0, SET0 = 0;
    std::int64_t CITIZENSHIP = 0;
    QString TITLE_BEFORE, TITLE_AFTER;
    std::int64_t RESIDENCE_COUNTRY = 0;
    QString RESIDENCE_STREET, RESIDENCE_NUMBER, RESIDENCE_APP, RESIDENCE_STREET_DETAIL, RESIDENCE_CITY,
        RESIDENCE_ZIP, RESIDENCE_STATE, RESIDENCE_OTHER;
    QString CONTACT_TEL, CONTACT_MOBILE, CONTACT_MAIL, CONTACT_URL, CONTACT_FAX, CONTACT_OTHER;
    QString NAME_DETAIL, COMPANY_ID, COMPANY_VATNO;
    std::int32_t COMPANY_FORM = 0;
    QString CONTACT_PHONE3, CONTACT_URL2, CONTACT_URL3, CONTACT_MAIL2, CONTACT_MAIL3, BANK_ACCOUNTS;

    // The text an account shows in lists: its name, then ", " and the detail.
    QString DisplayText() const { return NAME_DETAIL.isEmpty() ? NAME : NAME + QStringLiteral(", ") + NAME_DETAIL; }
};

class CDAOTabAccount : public CModuleTable<s_Account>
{
public:
    using CModuleTable<s_Account>::CModuleTable;
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("ACCOUNT"); }
    std::int64_t GetTableID() const override { return daoACCOUNT; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    const s_SearchColumn* GetSearchColumns() const override;
    void DB2Row(s_Account& row, CRecordsetU& rs, int& column) override;

    // The column list with every column taken from the table of alias
    // `prefix` (such as "n."), the picture test included: for statements that
    // join ACCOUNT to other tables.
    QString PrefixedColumns(const QString& prefix) const;

    // Inserts the account when its ID is 0 (the new ID written back), else
    // rewrites that row; an account without REG_ID is registered first with
    // `kind` (1 simple, 2 person, 3 company, 4 group) as its object type and
    // `language` as its default language, in the same transaction. References
    // of 0 and dates of year 0 are stored as NULL, texts as they are (an
    // empty one as the empty text); CREATE_TIME, UPDATE_TIME and PICTURE are
    // not written. 0, or -1 after a database error in its own transaction
    // (rolled back, logged, shown; ID and REG_ID given back as they were).
    // Inside the caller's transaction the error is logged and thrown on.
    int Add(CExtDatabase& db, s_Account* row, std::int64_t language, int kind);
};
