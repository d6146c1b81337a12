// CDAOTabTask: the cached table object of TASK (table 35): tasks and recurrent
// tasks; shown by their subject. The row record is written by the tasks module;
// the edition module creates this object and registers it in the facade's table
// list, where every module finds it by table ID.
#pragma once

#include "moduletables/CModuleTable.h"

#include "core/CTimestamp.h"

#include <QString>

#include <cstdint>

struct s_Task {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    QString TEXT;
    std::int32_t TYPE = 0, SET0 = 0;
    CTimestamp DATE;
    QString SUBJECT;
    std::int32_t PRIORITY = 0;
    CTimestamp REC_END;
    std::int32_t DURATION = 0, REMIND = 0, REC_TYPE = 0, REC_EVERY = 0, REC_WEEK_DAYS = 0, REC_MONTH_DAY = 0;
    std::int64_t RESPONSIBLE = 0, SUPERVISOR = 0;
    CTimestamp REC_START;
};

class CDAOTabTask : public CModuleTable<s_Task>
{
public:
    using CModuleTable<s_Task>::CModuleTable;
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("TASK"); }
    std::int64_t GetTableID() const override { return 35; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    const s_SearchColumn* GetSearchColumns() const override;
    void DB2Row(s_Task& row, CRecordsetU& rs, int& column) override;
};
