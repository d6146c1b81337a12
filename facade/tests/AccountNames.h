// The account rows a list shows (ID, UPDATE_TIME, REG_ID, NAME), as the
// accounts module's table object reads them, for the facade's tests and
// benchmark; a column list naming a missing column makes its reloads fail.
#pragma once

#include "catalogue/CDAODynamicTable.h"
#include "catalogue/RowReader.h"

#include <QString>

#include <cstdint>

namespace zq::facadetest {

struct s_AccountName {
    std::int64_t ID = 0;
    CTimestamp UPDATE_TIME;
    std::int64_t REG_ID = 0;
    QString NAME;
};

class AccountNames : public CDAODynamicTable<s_AccountName>
{
public:
    QString GetColumns() const override
    {
        return broken ? QStringLiteral("ID, NO_SUCH_COLUMN") : QStringLiteral("ID, UPDATE_TIME, REG_ID, NAME");
    }
    QString GetTableName() const override { return QStringLiteral("ACCOUNT"); }
    std::int64_t GetTableID() const override { return 104; }
    CSegmentedText GetDisplayValue(CExtDatabase&, std::int64_t, std::int64_t, int) override { return {}; }
    void DB2Row(s_AccountName& row, CRecordsetU& rs, int& column) override
    {
        row.ID = zq::catalogue::ReadNumber(rs, column);
        row.UPDATE_TIME = zq::catalogue::ReadTime(rs, column);
        row.REG_ID = zq::catalogue::ReadNumber(rs, column);
        row.NAME = zq::catalogue::ReadText(rs, column);
    }
    bool broken = false;
};

} // namespace zq::facadetest
