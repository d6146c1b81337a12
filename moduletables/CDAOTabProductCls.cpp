// PRODUCT_CLS: columns, row reader, display text and search columns.
#include "moduletables/CDAOTabProductCls.h"

using namespace zq::catalogue;
using namespace zq::moduletables;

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

CSegmentedText CDAOTabProductCls::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    s_ProductCls row;
    return GetElement(db, id, row) ? PlainText(row.NAME) : CSegmentedText();
}

const s_SearchColumn* CDAOTabProductCls::GetSearchColumns() const { return nullptr; }
