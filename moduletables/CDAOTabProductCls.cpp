// PRODUCT_CLS: columns, row reader, display text, search columns and the row
// writer.
#include "moduletables/CDAOTabProductCls.h"

#include "moduletables/WriteRegisteredRow.h"

#include "core/db/CRecordsetU.h"

namespace {

// The columns Add writes.
class CRecordsetProductCls : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("PRODUCT_CLS"); }
    // Bound by name, so DESCRIPTION may stand before CODE here although GetColumns lists them the
    // other way round.
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_TextU(fx, "[NAME]", m_NAME, 255);
        RFX_TextU(fx, "[DESCRIPTION]", m_DESCRIPTION, 2050);
        RFX_TextU(fx, "[CODE]", m_CODE, 255);
    }

    CIDString m_ID, m_REG_ID;
    QString m_NAME, m_DESCRIPTION, m_CODE;
};

} // namespace

using namespace zq::catalogue;
using namespace zq::moduletables;

// DB2Row depends on this order. NAME, CODE and DESCRIPTION are all texts, so a mismatch would mix
// them up without any conversion error.
QString CDAOTabProductCls::GetColumns() const
{
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "NAME", "CODE", "DESCRIPTION"});
}

void CDAOTabProductCls::DB2Row(s_ProductCls& row, CRecordsetU& rs, int& column)
{
    ReadRecordHead(row, rs, column);
    row.NAME = ReadText(rs, column);
    row.CODE = ReadText(rs, column);
    row.DESCRIPTION = ReadText(rs, column);
}

// The name is stored in the row itself, so language and mode are unused. An ID without a row gives
// an empty text.
CSegmentedText CDAOTabProductCls::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    s_ProductCls row;
    return GetElement(db, id, row) ? PlainText(row.NAME) : CSegmentedText();
}

const s_SearchColumn* CDAOTabProductCls::GetSearchColumns() const { return nullptr; }

// The object type of the registration is fixed to 1; the language matters only when a registration
// is created. WriteRegisteredRow sees to the transaction and the IDs.
int CDAOTabProductCls::Add(CExtDatabase& db, s_ProductCls* row, std::int64_t language)
{
    return WriteRegisteredRow<CRecordsetProductCls>(
        *this, m_tableList, db, QStringLiteral("CDAOTabProductCls::Add"), row->ID, row->REG_ID, 1, language,
        [row](CRecordsetProductCls& rs) {
            rs.m_ID.SetInt64(row->ID);
            rs.m_REG_ID.SetInt64(row->REG_ID);
            rs.m_NAME = row->NAME;
            // An empty name becomes NULL, and the dirty mark has the column written, so an update
            // also removes a name stored earlier.
            if (row->NAME.isEmpty()) {
                rs.SetFieldNull(&rs.m_NAME);
                rs.SetFieldDirty(&rs.m_NAME);
            }
            rs.m_CODE = row->CODE;
            // Unlike NAME, an empty code stays an empty text: clearing the null state after the
            // assignment keeps it from being stored as NULL. DESCRIPTION is treated likewise.
            rs.SetFieldNull(&rs.m_CODE, false);
            rs.m_DESCRIPTION = row->DESCRIPTION;
            rs.SetFieldNull(&rs.m_DESCRIPTION, false);
        }, &row->UPDATE_TIME);
}
