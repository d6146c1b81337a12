// JFILE3: columns, row reader, display text and search columns.
#include "moduletables/CDAOTabFile3.h"

using namespace zq::catalogue;
using namespace zq::moduletables;

QString CDAOTabFile3::GetColumns() const
{
    return QuotedColumns({"ID", "CREATE_TIME", "UPDATE_TIME", "REG_ID", "NAME", "COMPRESSED", "SIZE", "DBSIZE",
                          "DESCRIPTION", "CRC"});
}

void CDAOTabFile3::DB2Row(s_File3& row, CRecordsetU& rs, int& column)
{
    ReadRecordHead(row, rs, column);
    row.NAME = ReadText(rs, column);
    row.COMPRESSED = ReadBoolValue(rs, column);
    row.SIZE = ReadInt(rs, column);
    row.DBSIZE = ReadInt(rs, column);
    row.DESCRIPTION = ReadText(rs, column);
    row.CRC = ReadText(rs, column);
}

CSegmentedText CDAOTabFile3::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return PlainText(Get(db, id).NAME);
}

const s_SearchColumn* CDAOTabFile3::GetSearchColumns() const
{
    static const s_SearchColumn columns[] = {{1, u"NAME", u"Name"}, {}};
    return columns;
}
