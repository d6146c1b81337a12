// CDAOTabOpportunity: the cached table object of OPPORTUNITY (table 37):
// business opportunities; shown by their subject. The row record is written by
// the opportunities module; the edition module creates this object and
// registers it in the facade's table list, where every module finds it by table
// ID.
#pragma once

#include "moduletables/CModuleTable.h"

#include "core/CTimestamp.h"

#include <QString>

#include <cstdint>

struct s_Opportunity {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    CTimestamp DATE;
    QString TEXT, SUBJECT;
    std::int32_t SET0 = 0;
    std::int64_t RESPONSIBLE = 0, CLIENT = 0;
    std::int32_t STATUS = 0;
    CTimestamp REMIND_DATE;
};

class CDAOTabOpportunity : public CModuleTable<s_Opportunity>
{
public:
    using CModuleTable<s_Opportunity>::CModuleTable;
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("OPPORTUNITY"); }
    std::int64_t GetTableID() const override { return 37; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    const s_SearchColumn* GetSearchColumns() const override;
    void DB2Row(s_Opportunity& row, CRecordsetU& rs, int& column) override;
};
