// OPPORTUNITY: columns, row reader, display text and search columns.
#include "moduletables/CDAOTabOpportunity.h"

using namespace zq::catalogue;
using namespace zq::moduletables;

QString CDAOTabOpportunity::GetColumns() const
{
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "DATE", "TEXT", "SUBJECT", "SET0",
                          "RESPONSIBLE", "CLIENT", "STATUS", "REMIND_DATE"});
}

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

CSegmentedText CDAOTabOpportunity::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    s_Opportunity row;
    return GetElement(db, id, row) ? PlainText(row.SUBJECT) : CSegmentedText();
}

const s_SearchColumn* CDAOTabOpportunity::GetSearchColumns() const { return SubjectTextColumns(); }
