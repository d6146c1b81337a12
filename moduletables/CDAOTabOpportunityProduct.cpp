// OPPORTUNITY_PRODUCT: columns, row reader, display text and search columns.
#include "moduletables/CDAOTabOpportunityProduct.h"

using namespace zq::catalogue;
using namespace zq::moduletables;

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

CSegmentedText CDAOTabOpportunityProduct::GetDisplayValue(CExtDatabase&, std::int64_t, std::int64_t, int) { return {}; }
const s_SearchColumn* CDAOTabOpportunityProduct::GetSearchColumns() const { return nullptr; }
