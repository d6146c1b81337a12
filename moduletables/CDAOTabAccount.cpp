// ACCOUNT: columns, row reader, display text and search columns.
#include "moduletables/CDAOTabAccount.h"

using namespace zq::catalogue;
using namespace zq::moduletables;

QString CDAOTabAccount::GetColumns() const
{
    // The picture is only tested for NULL by the server routine.
    return QStringLiteral(
        "ID, CREATE_TIME, UPDATE_TIME, REG_ID, NAME,PRENAME,LASTNAME,BIRTHNAME,NATIONALITY,DATEOFBIRTH,"
        "IFNULL(PICTURE,0,1),MARITAL_STATUS,EXP_DATE,EXP_OTHER,EXP_IND_OTHER,EXP_LANG_OTHER,OTHER,DRIVING_LICENCE,"
        "SET0,CITIZENSHIP,TITLE_BEFORE,TITLE_AFTER,RESIDENCE_COUNTRY,RESIDENCE_STREET,RESIDENCE_NUMBER,"
        "RESIDENCE_APP,RESIDENCE_STREET_DETAIL,RESIDENCE_CITY,RESIDENCE_ZIP,RESIDENCE_STATE,RESIDENCE_OTHER,"
        "CONTACT_TEL,CONTACT_MOBILE,CONTACT_MAIL,CONTACT_URL,CONTACT_FAX,CONTACT_OTHER,NAME_DETAIL,COMPANY_ID,"
        "COMPANY_VATNO,COMPANY_FORM,CONTACT_PHONE3,CONTACT_URL2,CONTACT_URL3,CONTACT_MAIL2,CONTACT_MAIL3,"
        "BANK_ACCOUNTS");
}

void CDAOTabAccount::DB2Row(s_Account& row, CRecordsetU& rs, int& column)
{
    ReadRecordHead(row, rs, column);
    for (QString* text : {&row.NAME, &row.PRENAME, &row.LASTNAME, &row.BIRTHNAME})
        *text = ReadText(rs, column);
    row.NATIONALITY = ReadNumber(rs, column);
    row.DATEOFBIRTH = ReadTime(rs, column);
    row.PICTURE = ReadBoolValue(rs, column);
    row.MARITAL_STATUS = ReadInt(rs, column);
    row.EXP_DATE = ReadTime(rs, column);
    for (std::int64_t* number : {&row.EXP_OTHER, &row.EXP_IND_OTHER, &row.EXP_LANG_OTHER, &row.OTHER})
        *number = ReadNumber(rs, column);
    row.DRIVING_LICENCE = ReadInt(rs, column);
    row.SET0 = ReadInt(rs, column);
    row.CITIZENSHIP = ReadNumber(rs, column);
    row.TITLE_BEFORE = ReadText(rs, column);
    row.TITLE_AFTER = ReadText(rs, column);
    row.RESIDENCE_COUNTRY = ReadNumber(rs, column);
    for (QString* text : {&row.RESIDENCE_STREET, &row.RESIDENCE_NUMBER, &row.RESIDENCE_APP,
                          &row.RESIDENCE_STREET_DETAIL, &row.RESIDENCE_CITY, &row.RESIDENCE_ZIP, &row.RESIDENCE_STATE,
                          &row.RESIDENCE_OTHER, &row.CONTACT_TEL, &row.CONTACT_MOBILE, &row.CONTACT_MAIL,
                          &row.CONTACT_URL, &row.CONTACT_FAX, &row.CONTACT_OTHER, &row.NAME_DETAIL, &row.COMPANY_ID,
                          &row.COMPANY_VATNO})
        *text = ReadText(rs, column);
    row.COMPANY_FORM = ReadInt(rs, column);
    for (QString* text : {&row.CONTACT_PHONE3, &row.CONTACT_URL2, &row.CONTACT_URL3, &row.CONTACT_MAIL2,
                          &row.CONTACT_MAIL3, &row.BANK_ACCOUNTS})
        *text = ReadText(rs, column);
}

CSegmentedText CDAOTabAccount::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    s_Account row;
    return GetElement(db, id, row) ? PlainText(row.DisplayText()) : CSegmentedText();
}

const s_SearchColumn* CDAOTabAccount::GetSearchColumns() const
{
    static const s_SearchColumn columns[] = {
        {1, u"NAME", u"Full name"}, {2, u"LASTNAME", u"Lastname"}, {3, u"RESIDENCE_CITY", u"City"}, {}};
    return columns;
}
