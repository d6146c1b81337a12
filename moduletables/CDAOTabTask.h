// CDAOTabTask: the cached table object of TASK (table 35): tasks and recurrent
// tasks; shown by their subject. The edition module creates this object and
// registers it in the facade's table list, where every module finds it by
// table ID. Its writer, and the recurrence rule of a task row (its next
// occurrence, the override task of one occurrence and the advance of a
// recurrent task's due date), are here so that every module that shows tasks
// (the tasks module, the diary) works on the same rules.
#pragma once

#include "moduletables/CModuleTable.h"

#include "catalogue/CDAOTabRegistration.h"

#include "core/CDBTimestamp.h"
#include "core/ExtArrays.h"

#include <QString>

#include <cstdint>
#include <functional>

// Record kinds of a task (REGISTRATION.OTYPE); an override task is of kind 2.
enum : int { TASK_KIND_SIMPLE = 1, TASK_KIND_TASK = 2, TASK_KIND_RECURRENT = 3 };
// TASK.TYPE values that end a task.
enum : int { TASK_STATUS_COMPLETED = 1, TASK_STATUS_FAILED = 3 };
// TASK.REC_TYPE.
enum : int { TASK_REC_NONE = 0, TASK_REC_DAILY = 1, TASK_REC_WEEKLY = 2, TASK_REC_MONTHLY = 3 };
// The links of a task to the records it belongs to (the task is the REG_ID side).
inline constexpr std::int64_t TASK_REL_RECORDS = 3501;

struct s_Task {
    std::int64_t ID = 0;
    CTimestamp CREATE_TIME, UPDATE_TIME;
    std::int64_t REG_ID = 0;
    QString TEXT;
    std::int32_t TYPE = 0, SET0 = 0;
    CDBTimestamp DATE;
    QString SUBJECT;
    std::int32_t PRIORITY = 0;
    CDBTimestamp REC_END;
    std::int32_t DURATION = 0, REMIND = 0, REC_TYPE = 0, REC_EVERY = 0, REC_WEEK_DAYS = 0, REC_MONTH_DAY = 0;
    std::int64_t RESPONSIBLE = 0, SUPERVISOR = 0;
    CDBTimestamp REC_START;

    // Moves `date` to the rule's next occurrence after it (the time of day
    // stays) and answers 1 when that day is neither later than `limit`'s day
    // nor later than REC_END's day (a null REC_END lies before every day),
    // else 0; the date may have moved all the same. A REC_EVERY below 1 is
    // taken as 1 and written back. No rule, a weekly rule without weekday,
    // a null date or a step past the last day the record can hold: 0, the
    // date unchanged. Steps are counted on day numbers in 64 bits.
    int GetNextOccurrence(CTimestamp* date, const CTimestamp* limit);
};

// A task as the lists and the exports hand it around: its REGISTRATION row
// (the rID and the record kind) and its TASK row, whose DATE names the
// occurrence meant for a recurrent task.
struct s_TaskItem {
    s_Registration reg;
    s_Task task;
};
using CTaskItemArray = CArrayEx<s_TaskItem, s_TaskItem&>;

// 1 when the date's day is an occurrence of the task's rule (REC_START's day
// always is, whatever the weekday bits; REC_TYPE 0 has none). Answers what a
// walk from REC_START with GetNextOccurrence answers, computed directly for
// daily, weekly and monthly rules.
int IsOccurrence(s_Task* task, const CTimestamp& date);

class CDAOTabTask : public CModuleTable<s_Task>
{
public:
    using CModuleTable<s_Task>::CModuleTable;
    // Called after the module changed a recurrent task's DATE in the database.
    using DateChanged = std::function<void()>;

    QString GetColumns() const override;
    QString GetTableName() const override { return QStringLiteral("TASK"); }
    std::int64_t GetTableID() const override { return daoTASK; }
    CSegmentedText GetDisplayValue(CExtDatabase& db, std::int64_t id, std::int64_t language, int mode) override;
    const s_SearchColumn* GetSearchColumns() const override;
    void DB2Row(s_Task& row, CRecordsetU& rs, int& column) override;

    // Inserts the task (ID 0: a new ID; REG_ID 0: its REGISTRATION row first,
    // of the given kind and language) or updates the row with its ID. 0 when
    // stored, -1 after an error in its own transaction (rolled back, logged
    // "CDAOTabTask::Add: ", shown; the row's ID and REG_ID are as given).
    // Inside the caller's transaction an error is logged and thrown on.
    int Add(CExtDatabase& db, s_Task* row, std::int64_t language, int kind);

    // Creates the override task of one occurrence inside the caller's
    // transaction: `newTask` is the caller's copy of the recurrent task
    // (status and fields as wanted) whose DATE is the occurrence. The stored
    // row of `recurrent` is read first; when the occurrence is its due day,
    // its DATE is advanced (AdvanceRecurrentTask). The new task is stored as a
    // plain task of kind 2, gets the recurrent task's 3501 links and its
    // TASK_RECURRENCE row. 1; database errors are logged
    // ("GenerateSubtask: ") and thrown on.
    int GenerateSubtask(CExtDatabase& db, const s_Task& recurrent, s_Task* newTask, std::int64_t language,
                        const DateChanged& dateChanged);
    // Moves the stored DATE of the recurrent task to its next occurrence that
    // has no override task, or completes it (TYPE 1, DATE = REC_END) when
    // there is none; then `dateChanged`. Inside the caller's transaction;
    // database errors reach the caller. 1.
    int AdvanceRecurrentTask(CExtDatabase& db, s_Task* task, const DateChanged& dateChanged);
};
