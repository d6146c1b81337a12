// OPPORTUNITY_PRODUCT: columns, row reader, display text, search columns, the
// row writer and the rows of an opportunity.
#include "moduletables/CDAOTabOpportunityProduct.h"

#include "catalogue/WriteRow.h"

#include "core/CAppLog.h"
#include "core/db/CRecordsetU.h"

namespace {

// The columns Add writes.
class CRecordsetOpportunityProduct : public CRecordsetU
{
public:
    using CRecordsetU::CRecordsetU;
    QString GetTableName() override { return QStringLiteral("OPPORTUNITY_PRODUCT"); }
    // The four bound columns are all IDs, held as CIDString; the two time columns are left out, so
    // Add does not supply them.
    void DoFieldExchange(CFieldExchange* fx) override
    {
        RFX_IDString(fx, "[ID]", m_ID);
        RFX_IDString(fx, "[REG_ID]", m_REG_ID);
        RFX_IDString(fx, "[OPPORTUNITY]", m_OPPORTUNITY);
        RFX_IDString(fx, "[PRODUCT]", m_PRODUCT);
    }

    CIDString m_ID, m_REG_ID, m_OPPORTUNITY, m_PRODUCT;
};

} // namespace

using namespace zq::catalogue;
using namespace zq::moduletables;

// Read by position in DB2Row: four head columns, then OPPORTUNITY and PRODUCT. Both are plain IDs,
// so swapping them in one place only would go unnoticed until the links are wrong.
QString CDAOTabOpportunityProduct::GetColumns() const
{
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "OPPORTUNITY", "PRODUCT"});
}

void CDAOTabOpportunityProduct::DB2Row(s_OpportunityProduct& row, CRecordsetU& rs, int& column)
{
    ReadRecordHead(row, rs, column);
    row.OPPORTUNITY = ReadNumber(rs, column);
    row.PRODUCT = ReadNumber(rs, column);
}

// The row only links two records and has no text of its own, so no database access is made.
CSegmentedText CDAOTabOpportunityProduct::GetDisplayValue(CExtDatabase&, std::int64_t, std::int64_t, int) { return {}; }
const s_SearchColumn* CDAOTabOpportunityProduct::GetSearchColumns() const { return nullptr; }

// Uses WriteRow directly, without the registration step of the other tables' Add: the caller must
// fill REG_ID beforehand, as a 0 is not replaced here.
int CDAOTabOpportunityProduct::Add(CExtDatabase& db, s_OpportunityProduct* row)
{
    return WriteRow<CRecordsetOpportunityProduct>(*this, db, QStringLiteral("CDAOTabOpportunityProduct::Add"), row->ID,
                                                  [row](CRecordsetOpportunityProduct& rs) {
        rs.m_ID.SetInt64(row->ID);
        rs.m_REG_ID.SetInt64(row->REG_ID);
        rs.m_OPPORTUNITY.SetInt64(row->OPPORTUNITY);
        rs.m_PRODUCT.SetInt64(row->PRODUCT);
    });
}

// Rows are added behind what the array already holds, and the result counts both: 3 old entries
// and 2 rows found give 5. Pass an empty array to get the number of rows found.
int CDAOTabOpportunityProduct::Find(CExtDatabase& db, std::int64_t opportunity, CArrayEx<s_OpportunityProduct>& out)
{
    try {
        // The ID is bound to the placeholder instead of being put into the SQL text.
        ReadWhere(db, QStringLiteral("OPPORTUNITY = ?"), [&](const s_OpportunityProduct& row) {
            out.push_back(row);
            return true;
        }, {zq::db::QueryParam::Int64(opportunity)});
    } catch (const CDBException& e) {
        // The error ends here and is only logged, so a caller cannot tell it by the result from an
        // opportunity without products.
        zq::RootLog().LogSource(QStringLiteral("CDAOTabOpportunityProduct::Find"), LogLevel::Error, u"%s", e.m_strError);
        return 0;
    }
    return out.GetSize();
}

// Collects the rows in a local array first, then appends only their PRODUCT values. A product that
// occurs in two rows is appended twice, and entries already in `out` count in the result.
int CDAOTabOpportunityProduct::GetProducts(CExtDatabase& db, std::int64_t opportunity, CExtIDArray& out)
{
    CArrayEx<s_OpportunityProduct> rows;
    const int found = Find(db, opportunity, rows);
    if (found < 0)
        return found;
    for (const s_OpportunityProduct& row : rows)
        out.push_back(row.PRODUCT);
    return out.GetSize();
}
