// ACCOUNT: columns, row reader, display text, search columns and the row
// writer.
#include "moduletables/CDAOTabAccount.h"

#include "moduletables/WriteRegisteredRow.h"

#include "core/db/CRecordsetU.h"

namespace {

// The 44 columns Add writes (not the times the database keeps, not PICTURE).
class CRecordsetAccount : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    // The SQL table that the statements of this record set are built on; it has to be the name
    // CDAOTabAccount::GetTableName gives, since both address the same rows.
    QString GetTableName() override { return QStringLiteral("ACCOUNT"); }
    // Pairs a column with the member that holds its value; the record set runs this one method for
    // its different operations, binding and writing among them. A column added to the writer
    // therefore needs a line here, a member below and an assignment in CDAOTabAccount::Add.
    // Without the assignment the column would be written from the member's default and not from
    // the account.
    void DoFieldExchange(CFieldExchange* fx) override
    {
        // IDs and references go through CIDString and not through a number, because an empty text
        // can stand for NULL while a numeric 0 could not be told from a real value.
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_TextU(fx, "[NAME]", m_NAME, 255);
        RFX_TextU(fx, "[PRENAME]", m_PRENAME, 255);
        RFX_TextU(fx, "[LASTNAME]", m_LASTNAME, 255);
        RFX_TextU(fx, "[BIRTHNAME]", m_BIRTHNAME, 255);
        RFX_IDString(fx, "[NATIONALITY]", m_NATIONALITY);
        RFX_Timestamp(fx, "[DATEOFBIRTH]", m_DATEOFBIRTH);
        // Plain 32-bit values, unlike the references around them: 0 has no special meaning in
        // their members.
        RFX_Long(fx, "[MARITAL_STATUS]", m_MARITAL_STATUS);
        RFX_Timestamp(fx, "[EXP_DATE]", m_EXP_DATE);
        RFX_IDString(fx, "[EXP_OTHER]", m_EXP_OTHER);
        RFX_IDString(fx, "[EXP_IND_OTHER]", m_EXP_IND_OTHER);
        RFX_IDString(fx, "[EXP_LANG_OTHER]", m_EXP_LANG_OTHER);
        RFX_IDString(fx, "[OTHER]", m_OTHER);
        RFX_Long(fx, "[DRIVING_LICENCE]", m_DRIVING_LICENCE);
        RFX_Long(fx, "[SET0]", m_SET0);
        RFX_IDString(fx, "[CITIZENSHIP]", m_CITIZENSHIP);
        RFX_TextU(fx, "[TITLE_BEFORE]", m_TITLE_BEFORE, 255);
        RFX_TextU(fx, "[TITLE_AFTER]", m_TITLE_AFTER, 255);
        RFX_IDString(fx, "[RESIDENCE_COUNTRY]", m_RESIDENCE_COUNTRY);
        RFX_TextU(fx, "[RESIDENCE_STREET]", m_RESIDENCE_STREET, 255);
        RFX_TextU(fx, "[RESIDENCE_NUMBER]", m_RESIDENCE_NUMBER, 255);
        RFX_TextU(fx, "[RESIDENCE_APP]", m_RESIDENCE_APP, 255);
        RFX_TextU(fx, "[RESIDENCE_STREET_DETAIL]", m_RESIDENCE_STREET_DETAIL, 255);
        RFX_TextU(fx, "[RESIDENCE_CITY]", m_RESIDENCE_CITY, 255);
        RFX_TextU(fx, "[RESIDENCE_ZIP]", m_RESIDENCE_ZIP, 255);
        RFX_TextU(fx, "[RESIDENCE_STATE]", m_RESIDENCE_STATE, 255);
        RFX_TextU(fx, "[RESIDENCE_OTHER]", m_RESIDENCE_OTHER, 255);
        RFX_TextU(fx, "[CONTACT_TEL]", m_CONTACT_TEL, 255);
        RFX_TextU(fx, "[CONTACT_MOBILE]", m_CONTACT_MOBILE, 255);
        RFX_TextU(fx, "[CONTACT_MAIL]", m_CONTACT_MAIL, 255);
        RFX_TextU(fx, "[CONTACT_URL]", m_CONTACT_URL, 255);
        RFX_TextU(fx, "[CONTACT_FAX]", m_CONTACT_FAX, 255);
        RFX_TextU(fx, "[CONTACT_OTHER]", m_CONTACT_OTHER, 255);
        RFX_TextU(fx, "[NAME_DETAIL]", m_NAME_DETAIL, 255);
        RFX_TextU(fx, "[COMPANY_ID]", m_COMPANY_ID, 255);
        RFX_TextU(fx, "[COMPANY_VATNO]", m_COMPANY_VATNO, 255);
        RFX_Long(fx, "[COMPANY_FORM]", m_COMPANY_FORM);
        RFX_TextU(fx, "[CONTACT_PHONE3]", m_CONTACT_PHONE3, 255);
        RFX_TextU(fx, "[CONTACT_URL2]", m_CONTACT_URL2, 255);
        RFX_TextU(fx, "[CONTACT_URL3]", m_CONTACT_URL3, 255);
        RFX_TextU(fx, "[CONTACT_MAIL2]", m_CONTACT_MAIL2, 255);
        RFX_TextU(fx, "[CONTACT_MAIL3]", m_CONTACT_MAIL3, 255);
        // The one text with a limit above 255 characters. The limit belongs to this column;
        // raising it here does not widen the column in the database.
        RFX_TextU(fx, "[BANK_ACCOUNTS]", m_BANK_ACCOUNTS, 2050);
    }

    // Filled with SetInt64 in CDAOTabAccount::Add; the names follow the columns, so a member and
    // its column can be matched by eye.
    CIDString m_ID, m_REG_ID, m_NATIONALITY, m_EXP_OTHER, m_EXP_IND_OTHER,
        m_EXP_LANG_OTHER, m_OTHER, m_CITIZENSHIP, m_RESIDENCE_COUNTRY;
    // An empty QString here does not say whether the column should become NULL or the empty text;
    // that is settled by the null mark CDAOTabAccount::Add clears next to each of these.
    QString m_NAME, m_PRENAME, m_LASTNAME, m_BIRTHNAME, m_TITLE_BEFORE,
        m_TITLE_AFTER, m_RESIDENCE_STREET, m_RESIDENCE_NUMBER, m_RESIDENCE_APP, m_RESIDENCE_STREET_DETAIL,
        m_RESIDENCE_CITY, m_RESIDENCE_ZIP, m_RESIDENCE_STATE, m_RESIDENCE_OTHER, m_CONTACT_TEL,
        m_CONTACT_MOBILE, m_CONTACT_MAIL, m_CONTACT_URL, m_CONTACT_FAX, m_CONTACT_OTHER,
        m_NAME_DETAIL, m_COMPANY_ID, m_COMPANY_VATNO, m_CONTACT_PHONE3, m_CONTACT_URL2,
        m_CONTACT_URL3, m_CONTACT_MAIL2, m_CONTACT_MAIL3, m_BANK_ACCOUNTS;
    CTimestamp m_DATEOFBIRTH, m_EXP_DATE;
    // Initialised because, unlike the class types above, a plain integer would otherwise start
    // with an undefined value.
    std::int32_t m_MARITAL_STATUS = 0, m_DRIVING_LICENCE = 0, m_SET0 = 0, m_COMPANY_FORM = 0;
};

} // namespace

using namespace zq::catalogue;
using namespace zq::moduletables;

// The order here is a contract with DB2Row, which reads by position and not by name: 47 columns,
// with NAME at index 4, the picture test at 10 and BANK_ACCOUNTS at 46. A column inserted, removed
// or moved in one place has to change in the other too, or the values after it land in the wrong
// fields. PrefixedColumns also relies on the exact spelling of the picture test, without spaces
// inside it.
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

// Reads one row in the order of GetColumns. `column` is the running index of the next value and is
// advanced by the readers, so it must not be reset between them. Being a reference, it also tells
// the caller where this row ended: started at 0 it leaves at 47, and a statement that joins
// ACCOUNT to another table can go on reading from there.
void CDAOTabAccount::DB2Row(s_Account& row, CRecordsetU& rs, int& column)
{
    // Takes the four leading columns ID, CREATE_TIME, UPDATE_TIME and REG_ID, which is why they
    // must stay first and in this order in GetColumns.
    ReadRecordHead(row, rs, column);
    // The pointers are visited in the order written, so the list itself is the column order;
    // sorting it would swap the texts without an error.
    for (QString* text : {&row.NAME, &row.PRENAME, &row.LASTNAME, &row.BIRTHNAME})
        *text = ReadText(rs, column);
    row.NATIONALITY = ReadNumber(rs, column);
    row.DATEOFBIRTH = ReadTime(rs, column);
    // Not the picture but the result of IFNULL(PICTURE,0,1): 0 when the column is NULL, 1 when it
    // holds something.
    row.PICTURE = ReadBoolValue(rs, column);
    row.MARITAL_STATUS = ReadInt(rs, column);
    row.EXP_DATE = ReadTime(rs, column);
    // Four 64-bit references in a row, indexes 13 to 16; the two 32-bit values after them need
    // ReadInt and so cannot join the loop.
    for (std::int64_t* number : {&row.EXP_OTHER, &row.EXP_IND_OTHER, &row.EXP_LANG_OTHER, &row.OTHER})
        *number = ReadNumber(rs, column);
    row.DRIVING_LICENCE = ReadInt(rs, column);
    row.SET0 = ReadInt(rs, column);
    row.CITIZENSHIP = ReadNumber(rs, column);
    row.TITLE_BEFORE = ReadText(rs, column);
    row.TITLE_AFTER = ReadText(rs, column);
    row.RESIDENCE_COUNTRY = ReadNumber(rs, column);
    // Seventeen texts, from RESIDENCE_STREET at index 23 to COMPANY_VATNO at index 39.
    for (QString* text : {&row.RESIDENCE_STREET, &row.RESIDENCE_NUMBER, &row.RESIDENCE_APP,
                          &row.RESIDENCE_STREET_DETAIL, &row.RESIDENCE_CITY, &row.RESIDENCE_ZIP, &row.RESIDENCE_STATE,
                          &row.RESIDENCE_OTHER, &row.CONTACT_TEL, &row.CONTACT_MOBILE, &row.CONTACT_MAIL,
                          &row.CONTACT_URL, &row.CONTACT_FAX, &row.CONTACT_OTHER, &row.NAME_DETAIL, &row.COMPANY_ID,
                          &row.COMPANY_VATNO})
        *text = ReadText(rs, column);
    // An integer at index 40, between two runs of texts; it is what splits them into two loops.
    row.COMPANY_FORM = ReadInt(rs, column);
    for (QString* text : {&row.CONTACT_PHONE3, &row.CONTACT_URL2, &row.CONTACT_URL3, &row.CONTACT_MAIL2,
                          &row.CONTACT_MAIL3, &row.BANK_ACCOUNTS})
        *text = ReadText(rs, column);
}

// Language and mode are ignored, as an account's name is stored once and not per language. An ID
// that GetElement does not find gives an empty text and no error. With NAME "North Depot" and
// NAME_DETAIL "gate 2" the result is "North Depot, gate 2"; without a detail it is the bare name.
CSegmentedText CDAOTabAccount::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    s_Account row;
    return GetElement(db, id, row) ? PlainText(row.DisplayText()) : CSegmentedText();
}

// Returns a pointer to a static array, which stays valid after the call and is shared by the
// callers. There is no count, so the empty entry at the end marks where the list stops and must
// remain last.
const s_SearchColumn* CDAOTabAccount::GetSearchColumns() const
{
    static const s_SearchColumn columns[] = {
        {1, u"NAME", u"Full name"}, {2, u"LASTNAME", u"Lastname"}, {3, u"RESIDENCE_CITY", u"City"}, {}};
    return columns;
}

// With the prefix "n." the split at commas also cuts the picture test into three items and yields
// "n.IFNULL(PICTURE,n.0,n.1)", which is not valid SQL; the replacement turns that into
// "IFNULL(n.PICTURE,0,1)". The text searched for must match GetColumns to the character, so a
// space added inside the test there would leave the broken form in the statement.
QString CDAOTabAccount::PrefixedColumns(const QString& prefix) const
{
    // The prefix goes before every item, also inside the picture test; put
    // the test back together around the prefixed column.
    return CExtDatabase::PrefixColumns(GetColumns(), prefix, QStringLiteral(","))
        .replace(prefix + QStringLiteral("IFNULL(PICTURE,") + prefix + QStringLiteral("0,") + prefix + QStringLiteral("1)"),
                 QStringLiteral("IFNULL(") + prefix + QStringLiteral("PICTURE,0,1)"));
}

// Hands the transaction, registration and choice between insert and rewrite to WriteRegisteredRow
// and supplies the part that is special to ACCOUNT, the copying of the fields. `row` is
// dereferenced at once, so it must not be null.
int CDAOTabAccount::Add(CExtDatabase& db, s_Account* row, std::int64_t language, int kind)
{
    // The callback holds the pointer and not a copy of the account, so it takes ID and REG_ID as
    // they stand when it runs, including values assigned after Add was entered. UPDATE_TIME is
    // passed separately since it is not among the fields the record set writes.
    return WriteRegisteredRow<CRecordsetAccount>(
        *this, m_tableList, db, QStringLiteral("CDAOTabAccount::Add"), row->ID, row->REG_ID, kind, language,
        [row](CRecordsetAccount& rs) {
            // References of 0 are the empty text (NULL), dates of year 0 NULL;
            // texts are written as they are, an empty one as the empty text.
            rs.m_ID.SetInt64(row->ID);
            rs.m_REG_ID.SetInt64(row->REG_ID);
            // The texts below come in pairs: the assignment carries the value, and SetFieldNull
            // with false marks the field as having one. Without the second line an empty text
            // could end up as NULL instead of the empty text. A new text column needs both lines.
            rs.m_NAME = row->NAME;
            rs.SetFieldNull(&rs.m_NAME, false);
            rs.m_PRENAME = row->PRENAME;
            rs.SetFieldNull(&rs.m_PRENAME, false);
            rs.m_LASTNAME = row->LASTNAME;
            rs.SetFieldNull(&rs.m_LASTNAME, false);
            rs.m_BIRTHNAME = row->BIRTHNAME;
            rs.SetFieldNull(&rs.m_BIRTHNAME, false);
            // References have no SetFieldNull call, on purpose: 0 is meant to become NULL here, as
            // no record has the ID 0.
            rs.m_NATIONALITY.SetInt64(row->NATIONALITY);
            // Copied with no null mark set by hand, so that a date of year 0 can still go in as
            // NULL.
            rs.m_DATEOFBIRTH = row->DATEOFBIRTH;
            rs.m_MARITAL_STATUS = row->MARITAL_STATUS;
            rs.m_EXP_DATE = row->EXP_DATE;
            rs.m_EXP_OTHER.SetInt64(row->EXP_OTHER);
            rs.m_EXP_IND_OTHER.SetInt64(row->EXP_IND_OTHER);
            rs.m_EXP_LANG_OTHER.SetInt64(row->EXP_LANG_OTHER);
            rs.m_OTHER.SetInt64(row->OTHER);
            rs.m_DRIVING_LICENCE = row->DRIVING_LICENCE;
            rs.m_SET0 = row->SET0;
            rs.m_CITIZENSHIP.SetInt64(row->CITIZENSHIP);
            rs.m_TITLE_BEFORE = row->TITLE_BEFORE;
            rs.SetFieldNull(&rs.m_TITLE_BEFORE, false);
            rs.m_TITLE_AFTER = row->TITLE_AFTER;
            rs.SetFieldNull(&rs.m_TITLE_AFTER, false);
            rs.m_RESIDENCE_COUNTRY.SetInt64(row->RESIDENCE_COUNTRY);
            rs.m_RESIDENCE_STREET = row->RESIDENCE_STREET;
            rs.SetFieldNull(&rs.m_RESIDENCE_STREET, false);
            rs.m_RESIDENCE_NUMBER = row->RESIDENCE_NUMBER;
            rs.SetFieldNull(&rs.m_RESIDENCE_NUMBER, false);
            rs.m_RESIDENCE_APP = row->RESIDENCE_APP;
            rs.SetFieldNull(&rs.m_RESIDENCE_APP, false);
            rs.m_RESIDENCE_STREET_DETAIL = row->RESIDENCE_STREET_DETAIL;
            rs.SetFieldNull(&rs.m_RESIDENCE_STREET_DETAIL, false);
            rs.m_RESIDENCE_CITY = row->RESIDENCE_CITY;
            rs.SetFieldNull(&rs.m_RESIDENCE_CITY, false);
            rs.m_RESIDENCE_ZIP = row->RESIDENCE_ZIP;
            rs.SetFieldNull(&rs.m_RESIDENCE_ZIP, false);
            rs.m_RESIDENCE_STATE = row->RESIDENCE_STATE;
            rs.SetFieldNull(&rs.m_RESIDENCE_STATE, false);
            rs.m_RESIDENCE_OTHER = row->RESIDENCE_OTHER;
            rs.SetFieldNull(&rs.m_RESIDENCE_OTHER, false);
            rs.m_CONTACT_TEL = row->CONTACT_TEL;
            rs.SetFieldNull(&rs.m_CONTACT_TEL, false);
            rs.m_CONTACT_MOBILE = row->CONTACT_MOBILE;
            rs.SetFieldNull(&rs.m_CONTACT_MOBILE, false);
            rs.m_CONTACT_MAIL = row->CONTACT_MAIL;
            rs.SetFieldNull(&rs.m_CONTACT_MAIL, false);
            rs.m_CONTACT_URL = row->CONTACT_URL;
            rs.SetFieldNull(&rs.m_CONTACT_URL, false);
            rs.m_CONTACT_FAX = row->CONTACT_FAX;
            rs.SetFieldNull(&rs.m_CONTACT_FAX, false);
            rs.m_CONTACT_OTHER = row->CONTACT_OTHER;
            rs.SetFieldNull(&rs.m_CONTACT_OTHER, false);
            rs.m_NAME_DETAIL = row->NAME_DETAIL;
            rs.SetFieldNull(&rs.m_NAME_DETAIL, false);
            rs.m_COMPANY_ID = row->COMPANY_ID;
            rs.SetFieldNull(&rs.m_COMPANY_ID, false);
            rs.m_COMPANY_VATNO = row->COMPANY_VATNO;
            rs.SetFieldNull(&rs.m_COMPANY_VATNO, false);
            rs.m_COMPANY_FORM = row->COMPANY_FORM;
            rs.m_CONTACT_PHONE3 = row->CONTACT_PHONE3;
            rs.SetFieldNull(&rs.m_CONTACT_PHONE3, false);
            rs.m_CONTACT_URL2 = row->CONTACT_URL2;
            rs.SetFieldNull(&rs.m_CONTACT_URL2, false);
            rs.m_CONTACT_URL3 = row->CONTACT_URL3;
            rs.SetFieldNull(&rs.m_CONTACT_URL3, false);
            rs.m_CONTACT_MAIL2 = row->CONTACT_MAIL2;
            rs.SetFieldNull(&rs.m_CONTACT_MAIL2, false);
            rs.m_CONTACT_MAIL3 = row->CONTACT_MAIL3;
            rs.SetFieldNull(&rs.m_CONTACT_MAIL3, false);
            // May hold up to 2050 characters, the limit given in DoFieldExchange, where the other
            // texts stop at 255.
            rs.m_BANK_ACCOUNTS = row->BANK_ACCOUNTS;
            rs.SetFieldNull(&rs.m_BANK_ACCOUNTS, false);
        }, &row->UPDATE_TIME);
}
