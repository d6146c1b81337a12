// CURRENCY: columns, row reader and display value (the name).
#include "catalogue/CDAOTabCurrency.h"

#include "catalogue/RowReader.h"

using namespace zq::catalogue;

// Maps a CURRENCY record onto s_Currency and displays it by its NAME, whatever the language asked
// for. DB2Row takes the values by position, so its reads must keep the order of the column list
// here; change both together.
QString CDAOTabCurrency::GetColumns() const
{
    return QStringLiteral("\"ID\", \"CREATE_TIME\", \"UPDATE_TIME\", \"REG_ID\", \"NAME\", \"DESCRIPTION\"");
}

void CDAOTabCurrency::DB2Row(s_Currency& row, CRecordsetU& rs, int& column)
{
    row.ID = ReadNumber(rs, column);
    row.CREATE_TIME = ReadTime(rs, column);
    row.UPDATE_TIME = ReadTime(rs, column);
    row.REG_ID = ReadNumber(rs, column);
    row.NAME = ReadText(rs, column);
    row.DESCRIPTION = ReadNumber(rs, column);
}

CSegmentedText CDAOTabCurrency::GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t, int)
{
    return PlainDisplay(Get(db, id).NAME);
}
