// Column lists, row readers, display texts and search columns of the
// feature-module table objects.
#include "modules/edition/CModuleTables.h"

#include "catalogue/RowReader.h"

using namespace zq::catalogue;

namespace zq::edition {

namespace {

// Turns a text into a display value. An empty text gives a default-constructed CSegmentedText,
// which is also what the GetDisplayValue methods below return when GetElement fails, so a caller
// cannot tell a record with an empty SUBJECT or NAME from one that was not read.
CSegmentedText Plain(const QString& text)
{
    return text.isEmpty() ? CSegmentedText() : CSegmentedText(text);
}

// Shared by TASK, NOTE and OPPORTUNITY, so a change here alters the search of all three; each of
// them has both columns in its list.
const s_SearchColumn* SubjectTextColumns()
{
    // Static because the caller gets a bare pointer that has to stay valid after the return. The
    // pointer carries no length, so the empty last element marks the end and must stay last.
    static const s_SearchColumn columns[] = {{1, u"SUBJECT", u"Subject"}, {2, u"TEXT", u"Text"}, {}};
    return columns;
}

// ID, CREATE_TIME, UPDATE_TIME and REG_ID: the columns every one of these
// tables lists first.
template <class Row>
void ReadRecordHead(Row& row, CRecordsetU& rs, int& column)
{
    // The values are taken by position, not by name. Nothing here moves column, so the Read calls
    // have to step it, and these four must run first and in this order to leave it at the fifth
    // column for the caller.
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.REG_ID = ReadNumber(rs, column);
}

} // namespace

// Puts each name in double quotes and joins them, so {"ID", "FROM"} becomes "ID", "FROM" with the
// quotes kept. The quotes let columns carry names that are SQL keywords, such as FROM in NOTE. An
// empty list gives an empty string.
QString QuotedColumns(std::initializer_list<const char*> names)
{
    QStringList quoted;
    for (const char* name : names)
        quoted << QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

// ---- TASK

QString CTabTask::GetColumns() const
{
    // The order of these 20 names is a contract with DB2Row, which reads them by position: the
    // head takes the first four and the 16 reads after it take TEXT to REC_START. A column added,
    // dropped or moved here needs the same change there.
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "TEXT", "TYPE", "SET0", "DATE", "SUBJECT",
                          "PRIORITY", "REC_END", "DURATION", "REMIND", "REC_TYPE", "REC_EVERY", "REC_WEEK_DAYS",
                          "REC_MONTH_DAY", "RESPONSIBLE", "SUPERVISOR", "REC_START"});
}

// Fills the row from the current record, starting at column. Because column is a reference, the
// caller sees how far the reading got and can go on behind this table's columns.
void CTabTask::DB2Row(s_Task& row, CRecordsetU& rs, int& column)
{
    ReadRecordHead(row, rs, column);
    row.TEXT = ReadText(rs, column);
    row.TYPE = ReadInt(rs, column);
    row.SET0 = ReadInt(rs, column);
    row.DATE = ReadTime(rs, column);
    row.SUBJECT = ReadText(rs, column);
    row.PRIORITY = ReadInt(rs, column);
    row.REC_END = ReadTime(rs, column);
    row.DURATION = ReadInt(rs, column);
    row.REMIND = ReadInt(rs, column);
    row.REC_TYPE = ReadInt(rs, column);
    row.REC_EVERY = ReadInt(rs, column);
    row.REC_WEEK_DAYS = ReadInt(rs, column);
    row.REC_MONTH_DAY = ReadInt(rs, column);
    // RESPONSIBLE and SUPERVISOR go through ReadNumber, like ID and REG_ID, and not through
    // ReadInt as the small settings above do. The reader has to fit the type of the field.
    row.RESPONSIBLE = ReadNumber(rs, column);
    row.SUPERVISOR = ReadNumber(rs, column);
    row.REC_START = ReadTime(rs, column);
}

// The text is the task's SUBJECT. The language and the mode are left unnamed because they play no
// part: the same text comes back for each of them.
CSegmentedText CTabTask::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    s_Task row;
    return GetElement(db, id, row) ? Plain(row.SUBJECT) : CSegmentedText();
}

const s_SearchColumn* CTabTask::GetSearchColumns() const { return SubjectTextColumns(); }

// ---- TASK_RECURRENCE

QString CTabTaskRecurrence::GetColumns() const
{
    // Seven names: the four of the record head, then the three that DB2Row reads after it.
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "DATE", "TASK", "TASK_OVERRIDE"});
}

// TASK and TASK_OVERRIDE are both read as numbers next to each other, so swapping them would raise
// no error and would silently exchange their values.
void CTabTaskRecurrence::DB2Row(s_TaskRecurrence& row, CRecordsetU& rs, int& column)
{
    ReadRecordHead(row, rs, column);
    row.DATE = ReadTime(rs, column);
    row.TASK = ReadNumber(rs, column);
    row.TASK_OVERRIDE = ReadNumber(rs, column);
}

// A recurrence has no text of its own to show. The answer is empty for any ID, and the database is
// not asked.
CSegmentedText CTabTaskRecurrence::GetDisplayValue(CExtDatabase&, std::int64_t, std::int64_t, int) { return {}; }
// Null stands for no search columns, unlike the other tables' arrays, so a caller has to test the
// pointer before walking to an end element.
const s_SearchColumn* CTabTaskRecurrence::GetSearchColumns() const { return nullptr; }

// ---- NOTE

QString CTabNote::GetColumns() const
{
    // The columns are in table order, not grouped by meaning: SUBJECT comes after the REMIND_TEXT
    // column and not beside TEXT. DB2Row follows the same order.
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "DATE", "TEXT", "CRC", "PR_ENTRYID", "SET0",
                          "REMIND_DATE", "REMIND_TEXT", "SUBJECT", "FROM", "REMIND_RESPONSIBLE"});
}

void CTabNote::DB2Row(s_Note& row, CRecordsetU& rs, int& column)
{
    ReadRecordHead(row, rs, column);
    row.DATE = ReadTime(rs, column);
    row.TEXT = ReadText(rs, column);
    row.CRC = ReadText(rs, column);
    // CRC and PR_ENTRYID are read as text, although their names might suggest numbers or binary
    // data.
    row.PR_ENTRYID = ReadText(rs, column);
    row.SET0 = ReadInt(rs, column);
    row.REMIND_DATE = ReadTime(rs, column);
    row.REMIND_TEXT = ReadText(rs, column);
    row.SUBJECT = ReadText(rs, column);
    row.FROM = ReadNumber(rs, column);
    row.REMIND_RESPONSIBLE = ReadNumber(rs, column);
}

// Takes the row straight from Get, without the found flag that GetElement gives for tasks. The
// display text therefore depends on the SUBJECT of whatever row Get returns for the ID.
CSegmentedText CTabNote::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return Plain(Get(db, id).SUBJECT);
}

const s_SearchColumn* CTabNote::GetSearchColumns() const { return SubjectTextColumns(); }

// ---- JFILE3

QString CTabFile3::GetColumns() const
{
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "NAME", "COMPRESSED", "SIZE", "DBSIZE",
                          "DESCRIPTION", "CRC"});
}

// Reads the record's descriptive columns only. The list holds no column with the file's content,
// so loading or caching these rows does not bring it in.
void CTabFile3::DB2Row(s_File3& row, CRecordsetU& rs, int& column)
{
    ReadRecordHead(row, rs, column);
    row.NAME = ReadText(rs, column);
    row.COMPRESSED = ReadBoolValue(rs, column);
    row.SIZE = ReadInt(rs, column);
    row.DBSIZE = ReadInt(rs, column);
    row.DESCRIPTION = ReadText(rs, column);
    row.CRC = ReadText(rs, column);
}

// Shows the file by its NAME; DESCRIPTION is not used as a substitute when the name is empty.
CSegmentedText CTabFile3::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return Plain(Get(db, id).NAME);
}

const s_SearchColumn* CTabFile3::GetSearchColumns() const
{
    static const s_SearchColumn columns[] = {{1, u"NAME", u"Name"}, {}};
    return columns;
}

// ---- ACCOUNT

QString CTabAccount::GetColumns() const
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

// Reads 47 columns in the order of the list above. The loops go over field addresses from left to
// right, so the order inside the braces is the column order. A new column in the middle of a run
// of texts must be put at the same place in its loop, or all later fields receive their
// neighbour's value.
void CTabAccount::DB2Row(s_Account& row, CRecordsetU& rs, int& column)
{
    ReadRecordHead(row, rs, column);
    for (QString* text : {&row.NAME, &row.PRENAME, &row.LASTNAME, &row.BIRTHNAME})
        *text = ReadText(rs, column);
    row.NATIONALITY = ReadNumber(rs, column);
    row.DATEOFBIRTH = ReadTime(rs, column);
    // The query delivers a 0 or 1 for this column instead of the picture itself, so the field is a
    // flag and the image data never passes through the row.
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
    // A number between two runs of text, which is why the text fields are split into two loops
    // here.
    row.COMPANY_FORM = ReadInt(rs, column);
    for (QString* text : {&row.CONTACT_PHONE3, &row.CONTACT_URL2, &row.CONTACT_URL3, &row.CONTACT_MAIL2,
                          &row.CONTACT_MAIL3, &row.BANK_ACCOUNTS})
        *text = ReadText(rs, column);
}

// The row composes its own text in DisplayText. The whole row is therefore read first, and a
// failed read gives an empty value.
CSegmentedText CTabAccount::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    s_Account row;
    return GetElement(db, id, row) ? Plain(row.DisplayText()) : CSegmentedText();
}

const s_SearchColumn* CTabAccount::GetSearchColumns() const
{
    // NAME is offered under the caption "Full name" and LASTNAME separately, so the caption is not
    // the column name. The empty element ends the array.
    static const s_SearchColumn columns[] = {
        {1, u"NAME", u"Full name"}, {2, u"LASTNAME", u"Lastname"}, {3, u"RESIDENCE_CITY", u"City"}, {}};
    return columns;
}

// ---- OPPORTUNITY

QString CTabOpportunity::GetColumns() const
{
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "DATE", "TEXT", "SUBJECT", "SET0",
                          "RESPONSIBLE", "CLIENT", "STATUS", "REMIND_DATE"});
}

// Eight reads follow the head, matching the 12 names of the list. RESPONSIBLE and CLIENT are
// numbers read one after the other and must not change places.
void CTabOpportunity::DB2Row(s_Opportunity& row, CRecordsetU& rs, int& column)
{
    ReadRecordHead(row, rs, column);
    row.DATE = ReadTime(rs, column);
    row.TEXT = ReadText(rs, column);
    row.SUBJECT = ReadText(rs, column);
    row.SET0 = ReadInt(rs, column);
    row.RESPONSIBLE = ReadNumber(rs, column);
    row.CLIENT = ReadNumber(rs, column);
    row.STATUS = ReadInt(rs, column);
    row.REMIND_DATE = ReadTime(rs, column);
}

CSegmentedText CTabOpportunity::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    s_Opportunity row;
    return GetElement(db, id, row) ? Plain(row.SUBJECT) : CSegmentedText();
}

const s_SearchColumn* CTabOpportunity::GetSearchColumns() const { return SubjectTextColumns(); }

// ---- PRODUCT_CLS

QString CTabProductCls::GetColumns() const
{
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "NAME", "CODE", "DESCRIPTION"});
}

// NAME precedes CODE in the list, and both are texts, so a swapped pair of reads would go
// unnoticed.
void CTabProductCls::DB2Row(s_ProductCls& row, CRecordsetU& rs, int& column)
{
    ReadRecordHead(row, rs, column);
    row.NAME = ReadText(rs, column);
    row.CODE = ReadText(rs, column);
    row.DESCRIPTION = ReadText(rs, column);
}

CSegmentedText CTabProductCls::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    s_ProductCls row;
    return GetElement(db, id, row) ? Plain(row.NAME) : CSegmentedText();
}

// A product class has a display text but offers no search columns, so the two answers are
// independent of each other.
const s_SearchColumn* CTabProductCls::GetSearchColumns() const { return nullptr; }

// ---- OPPORTUNITY_PRODUCT

QString CTabOpportunityProduct::GetColumns() const
{
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "OPPORTUNITY", "PRODUCT"});
}

// Behind the head, a record holds just the pair OPPORTUNITY and PRODUCT, both as numbers; the
// order decides which is which.
void CTabOpportunityProduct::DB2Row(s_OpportunityProduct& row, CRecordsetU& rs, int& column)
{
    ReadRecordHead(row, rs, column);
    row.OPPORTUNITY = ReadNumber(rs, column);
    row.PRODUCT = ReadNumber(rs, column);
}

// The pair has no text column, so the display value is empty without a lookup. A caller wanting a
// caption has to ask the tables of the two linked records.
CSegmentedText CTabOpportunityProduct::GetDisplayValue(CExtDatabase&, std::int64_t, std::int64_t, int) { return {}; }
const s_SearchColumn* CTabOpportunityProduct::GetSearchColumns() const { return nullptr; }

} // namespace zq::edition
