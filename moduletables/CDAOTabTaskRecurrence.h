// CDAOTabTaskRecurrence: the cached table object of TASK_RECURRENCE (table
// 117): the occurrences of a recurrent task that have a task of their own;
// their display text is empty. The row record is written by the tasks module;
// the edition module creates this object and registers it in the facade's table
// list, where every module finds it by table ID.
#pragma once

#include "moduletables/CModuleTable.h"

#include "core/CTimestamp.h"

#include <QString>

#include <cstdint>

struct s_TaskRecurrence {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    CTimestamp DATE;
    std::int64_t TASK = 0, TASK_OVERRIDE = 0;
};

class CDAOTabTaskRecurrence : public CModuleTable<s_TaskRecurrence>
{
public:
    using CModuleTable<s_TaskRecurrence>::CModuleTable;
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("TASK_RECURRENCE"); }
    std::int64_t GetTableID() const override { return 117; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    const s_SearchColumn* GetSearchColumns() const override;
    void DB2Row(s_TaskRecurrence& row, CRecordsetU& rs, int& column) override;
};
