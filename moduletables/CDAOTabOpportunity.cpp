// OPPORTUNITY: columns, row reader, display text, search columns and the
// row writer.
#include "moduletables/CDAOTabOpportunity.h"

#include "moduletables/WriteRegisteredRow.h"

#include "core/db/CRecordsetU.h"

namespace {

// The columns Add writes.
class CRecordsetOpportunity : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("OPPORTUNITY"); }
    // CREATE_TIME and UPDATE_TIME are not bound, so Add never supplies values for them. Columns
    // are matched by name, independent of the order in GetColumns.
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_TextU(fx, "[TEXT]", m_TEXT, 2050);
        RFX_Long(fx, "[SET0]", m_SET0);
        RFX_Timestamp(fx, "[DATE]", m_DATE);
        RFX_TextU(fx, "[SUBJECT]", m_SUBJECT, 255);
        RFX_IDString(fx, "[RESPONSIBLE]", m_RESPONSIBLE);
        RFX_IDString(fx, "[CLIENT]", m_CLIENT);
        RFX_Long(fx, "[STATUS]", m_STATUS);
        RFX_Timestamp(fx, "[REMIND_DATE]", m_REMIND_DATE);
    }

    CIDString m_ID, m_REG_ID, m_RESPONSIBLE, m_CLIENT;
    QString m_TEXT, m_SUBJECT;
    std::int32_t m_SET0 = 0, m_STATUS = 0;
    CTimestamp m_DATE, m_REMIND_DATE;
};

// An account reference: a row ID, or no account for 0 and less.
std::int64_t AccountReference(std::int64_t id) { return id > 0 ? id : 0; }

} // namespace

using namespace zq::catalogue;
using namespace zq::moduletables;

// The order is a contract with DB2Row, which reads by position: the four head columns first, then
// DATE to REMIND_DATE.
QString CDAOTabOpportunity::GetColumns() const
{
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "DATE", "TEXT", "SUBJECT", "SET0",
                          "RESPONSIBLE", "CLIENT", "STATUS", "REMIND_DATE"});
}

// SET0 and STATUS are read as 32-bit numbers, RESPONSIBLE and CLIENT as 64-bit row IDs. Keep the
// sequence equal to GetColumns, since nothing here checks a column's name.
void CDAOTabOpportunity::DB2Row(s_Opportunity& row, CRecordsetU& rs, int& column)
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

// An ID without a row gives an empty text, not an error. Language and mode play no part, as the
// subject is stored once.
CSegmentedText CDAOTabOpportunity::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    s_Opportunity row;
    return GetElement(db, id, row) ? PlainText(row.SUBJECT) : CSegmentedText();
}

const s_SearchColumn* CDAOTabOpportunity::GetSearchColumns() const { return SubjectTextColumns(); }

// Transaction, registration and error handling lie in WriteRegisteredRow; the lambda only fills
// the fields. As the registration comes first, row->REG_ID is already set when the lambda copies
// it.
int CDAOTabOpportunity::Add(CExtDatabase& db, s_Opportunity* row, std::int64_t language, int objectType)
{
    return WriteRegisteredRow<CRecordsetOpportunity>(
        *this, m_tableList, db, QStringLiteral("CDAOTabOpportunity::Add"), row->ID, row->REG_ID, objectType, language,
        [row](CRecordsetOpportunity& rs) {
            rs.m_ID.SetInt64(row->ID);
            rs.m_REG_ID.SetInt64(row->REG_ID);
            rs.m_TEXT = row->TEXT;
            rs.SetFieldNull(&rs.m_TEXT, false);  // an empty text, not NULL
            rs.m_SET0 = row->SET0;
            // Null state is kept per field and addressed through the member, hence the pointer. It
            // is set after the value, so 0 is stored as NULL and 3 as 3.
            if (row->SET0 == 0)
                rs.SetFieldNull(&rs.m_SET0);
            rs.m_DATE = row->DATE;  // year 0 is written as NULL
            rs.m_SUBJECT = row->SUBJECT;
            // Null alone might pass for an unchanged field; the dirty mark makes the column part
            // of the write, so that clearing a subject on an existing row really replaces the old
            // one.
            if (row->SUBJECT.isEmpty()) {
                rs.SetFieldNull(&rs.m_SUBJECT);
                rs.SetFieldDirty(&rs.m_SUBJECT);
            }
            // With AccountReference, -1 and 0 both end as NULL, while 57 is stored as 57.
            rs.m_RESPONSIBLE.SetInt64(AccountReference(row->RESPONSIBLE));  // the empty text is NULL
            rs.m_CLIENT.SetInt64(AccountReference(row->CLIENT));
            rs.m_STATUS = row->STATUS;
            // Same rule as for SET0: status 0 is stored as no status.
            if (row->STATUS == 0)
                rs.SetFieldNull(&rs.m_STATUS);
            rs.m_REMIND_DATE = row->REMIND_DATE;
        }, &row->UPDATE_TIME);
}
