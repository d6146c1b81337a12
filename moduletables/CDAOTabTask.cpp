// TASK: columns, row reader, display text and search columns.
#include "moduletables/CDAOTabTask.h"

using namespace zq::catalogue;
using namespace zq::moduletables;

QString CDAOTabTask::GetColumns() const
{
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "TEXT", "TYPE", "SET0", "DATE", "SUBJECT",
                          "PRIORITY", "REC_END", "DURATION", "REMIND", "REC_TYPE", "REC_EVERY", "REC_WEEK_DAYS",
                          "REC_MONTH_DAY", "RESPONSIBLE", "SUPERVISOR", "REC_START"});
}

void CDAOTabTask::DB2Row(s_Task& row, CRecordsetU& rs, int& column)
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
    row.RESPONSIBLE = ReadNumber(rs, column);
    row.SUPERVISOR = ReadNumber(rs, column);
    row.REC_START = ReadTime(rs, column);
}

CSegmentedText CDAOTabTask::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    s_Task row;
    return GetElement(db, id, row) ? PlainText(row.SUBJECT) : CSegmentedText();
}

const s_SearchColumn* CDAOTabTask::GetSearchColumns() const { return SubjectTextColumns(); }
