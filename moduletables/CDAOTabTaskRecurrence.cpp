// TASK_RECURRENCE: columns, row reader, display text and search columns.
#include "moduletables/CDAOTabTaskRecurrence.h"

using namespace zq::catalogue;
using namespace zq::moduletables;

QString CDAOTabTaskRecurrence::GetColumns() const
{
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "DATE", "TASK", "TASK_OVERRIDE"});
}

void CDAOTabTaskRecurrence::DB2Row(s_TaskRecurrence& row, CRecordsetU& rs, int& column)
{
    ReadRecordHead(row, rs, column);
    row.DATE = ReadTime(rs, column);
    row.TASK = ReadNumber(rs, column);
    row.TASK_OVERRIDE = ReadNumber(rs, column);
}

CSegmentedText CDAOTabTaskRecurrence::GetDisplayValue(CExtDatabase&, std::int64_t, std::int64_t, int) { return {}; }
const s_SearchColumn* CDAOTabTaskRecurrence::GetSearchColumns() const { return nullptr; }
