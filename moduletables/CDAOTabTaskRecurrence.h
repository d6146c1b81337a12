// CDAOTabTaskRecurrence: the cached table object of TASK_RECURRENCE (table
// 117): the occurrences of a recurrent task that have a task of their own (an
// override task); their display text is empty. At most one row is made per
// recurrent task and occurrence day. The edition module creates this object
// and registers it in the facade's table list, where every module finds it by
// table ID.
#pragma once

#include "moduletables/CModuleTable.h"

#include "core/CDBTimestamp.h"
#include "core/ExtArrays.h"

#include <QString>

#include <cstdint>

struct s_TaskRecurrence {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;  // rID of the recurrent task
    CDBTimestamp DATE;        // the occurrence
    std::int64_t TASK = 0, TASK_OVERRIDE = 0;
};
using CTaskRecurrenceArray = CArrayEx<s_TaskRecurrence, s_TaskRecurrence&>;

class CDAOTabTaskRecurrence : public CModuleTable<s_TaskRecurrence>
{
public:
    using CModuleTable<s_TaskRecurrence>::CModuleTable;
    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("TASK_RECURRENCE"); }
    std::int64_t GetTableID() const override { return daoTASK_RECURRENCE; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    const s_SearchColumn* GetSearchColumns() const override;
    void DB2Row(s_TaskRecurrence& row, CRecordsetU& rs, int& column) override;

    // Inserts (ID 0: a new ID written back) or updates the row. 0 when
    // stored, -1 after an error in its own transaction (rolled back, logged
    // "CDAOTabTaskRecurrence::Add: ", shown); inside the caller's transaction
    // the error is logged and thrown on.
    int Add(CExtDatabase& db, s_TaskRecurrence* row);

    // The finds fill `out` only when a row is there (a caller tests its ID):
    // 1 found, 0 none, -1 after an error (logged with the operation's name and
    // shown). Inside the caller's transaction the error is thrown on instead,
    // so that the caller rolls back rather than go on without the row.
    // The row of the recurrent task's occurrence on the day of `date`
    // (whatever its time of day).
    int Find(CExtDatabase& db, std::int64_t taskID, const CTimestamp& date, s_TaskRecurrence* out);
    // The row of the recurrent task whose override task is `overrideID`.
    int Find(CExtDatabase& db, std::int64_t taskID, std::int64_t overrideID, s_TaskRecurrence* out);
    // Appends the rows in which `overrideID` is the override task; 1 when
    // `out` holds a row afterwards, else 0.
    int FindParent(CExtDatabase& db, std::int64_t overrideID, CTaskRecurrenceArray& out);
    // Every row of the recurrent task `taskID` (its overridden occurrences):
    // `out` is emptied first; the number of rows read. After an error
    // (logged, shown) `out` keeps the rows read so far and 0 is answered.
    int Find(CExtDatabase& db, std::int64_t taskID, CTaskRecurrenceArray* out);

private:
    int FindFirst(CExtDatabase& db, const QString& condition, const zq::db::QueryParams& params,
                  const char16_t* source, s_TaskRecurrence* out);
};
