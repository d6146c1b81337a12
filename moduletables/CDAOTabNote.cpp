// NOTE: columns, row reader, display text and search columns.
#include "moduletables/CDAOTabNote.h"

using namespace zq::catalogue;
using namespace zq::moduletables;

QString CDAOTabNote::GetColumns() const
{
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "DATE", "TEXT", "CRC", "PR_ENTRYID", "SET0",
                          "REMIND_DATE", "REMIND_TEXT", "SUBJECT", "FROM", "REMIND_RESPONSIBLE"});
}

void CDAOTabNote::DB2Row(s_Note& row, CRecordsetU& rs, int& column)
{
    ReadRecordHead(row, rs, column);
    row.DATE = ReadTime(rs, column);
    row.TEXT = ReadText(rs, column);
    row.CRC = ReadText(rs, column);
    row.PR_ENTRYID = ReadText(rs, column);
    row.SET0 = ReadInt(rs, column);
    row.REMIND_DATE = ReadTime(rs, column);
    row.REMIND_TEXT = ReadText(rs, column);
    row.SUBJECT = ReadText(rs, column);
    row.FROM = ReadNumber(rs, column);
    row.REMIND_RESPONSIBLE = ReadNumber(rs, column);
}

CSegmentedText CDAOTabNote::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return PlainText(Get(db, id).SUBJECT);
}

const s_SearchColumn* CDAOTabNote::GetSearchColumns() const { return SubjectTextColumns(); }
