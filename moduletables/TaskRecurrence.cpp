// The recurrence rule of a task row: the step to the next occurrence, the
// occurrence test, the override task of one occurrence and the advance of a
// recurrent task's due date. Days are day numbers (no time_t, so no clock
// change moves a date) and every step is computed in 64 bits.
#include "moduletables/CDAOTabTask.h"
#include "moduletables/CDAOTabTaskRecurrence.h"

#include "catalogue/CDAODynamicTableList.h"
#include "catalogue/CDAOTabObjectRelation2.h"

#include "core/CAppLog.h"

#include <algorithm>

namespace {

// Monday 0 .. Sunday 6; day 1 (1 January of year 1) was a Monday.
int Weekday(std::int64_t dayNumber) { return static_cast<int>((dayNumber - 1) % 7); }

int WeekBits(const s_Task& task) { return task.REC_WEEK_DAYS & 0x7F; }

// The day of a monthly rule in a month: REC_MONTH_DAY, at most the month's
// last day. A day below 1 (no rule editor writes one) is taken as the 1st
// rather than making a date that does not exist.
int MonthlyDay(const s_Task& task, int month, int year)
{
    return std::clamp(task.REC_MONTH_DAY, 1, DaysInMonth(month, year));
}

// Whole months since year 0 (month 1 of year 0 is 0).
std::int64_t MonthIndex(const CTimestamp& ts) { return std::int64_t(ts.year) * 12 + (ts.month - 1); }

} // namespace

int s_Task::GetNextOccurrence(CTimestamp* date, const CTimestamp* limit)
{
    if (REC_TYPE < TASK_REC_DAILY || REC_TYPE > TASK_REC_MONTHLY || date->IsNull())
        return 0;
    if (REC_EVERY < 1)
        REC_EVERY = 1;
    const std::int64_t every = REC_EVERY;
    const std::int64_t day = TimestampDayNumber(*date);
    CTimestamp next;
    if (REC_TYPE == TASK_REC_MONTHLY) {
        const std::int64_t months = MonthIndex(*date) + every;
        const std::int64_t year = months / 12;
        if (year > 9999)
            return 0;
        const int month = static_cast<int>(months % 12) + 1;
        next = *date;
        next.year = static_cast<std::int16_t>(year);
        next.month = static_cast<std::uint16_t>(month);
        next.day = static_cast<std::uint16_t>(MonthlyDay(*this, month, static_cast<int>(year)));
    } else {
        std::int64_t target = day + every;
        if (REC_TYPE == TASK_REC_WEEKLY) {
            const int bits = WeekBits(*this);
            if (bits == 0)
                return 0;
            const int w = Weekday(day);
            int later = w + 1;
            while (later < 7 && !(bits & (1 << later)))
                ++later;
            if (later < 7) {
                target = day + (later - w);
            } else {
                int first = 0;
                while (!(bits & (1 << first)))
                    ++first;
                target = day - w + 7 * every + first;
            }
        }
        if (target > LastDayNumber())
            return 0;
        next = DayNumberToTimestamp(target, *date);
    }
    *date = next;
    const std::int64_t nextDay = TimestampDayNumber(next);
    return nextDay <= TimestampDayNumber(*limit) && nextDay <= TimestampDayNumber(REC_END) ? 1 : 0;
}

int IsOccurrence(s_Task* task, const CTimestamp& date)
{
    if (task->REC_TYPE == TASK_REC_NONE)
        return 0;
    if (task->REC_START.IsSameDay(date))
        return 1;
    // Every step moves forward, and a step is valid only up to REC_END's day:
    // the walk from REC_START reaches the date exactly when the date lies in
    // the rule's sequence after REC_START and not after REC_END.
    const std::int64_t start = task->REC_START.GetDayNumber();
    const std::int64_t day = TimestampDayNumber(date);
    if (task->REC_START.IsNull() || day <= start || day > task->REC_END.GetDayNumber())
        return 0;
    if (task->REC_EVERY < 1)
        task->REC_EVERY = 1;
    const std::int64_t every = task->REC_EVERY;
    switch (task->REC_TYPE) {
    case TASK_REC_DAILY:
        return (day - start) % every == 0 ? 1 : 0;
    case TASK_REC_WEEKLY: {
        const int bits = WeekBits(*task);
        const int w = Weekday(day);
        if (!(bits & (1 << w)))
            return 0;
        // Weeks counted between the Mondays: the first week holds the days
        // after REC_START, then every REC_EVERY-th week all its days.
        const std::int64_t weeks = ((day - w) - (start - Weekday(start))) / 7;
        return weeks == 0 || weeks % every == 0 ? 1 : 0;
    }
    case TASK_REC_MONTHLY: {
        const std::int64_t months = MonthIndex(date) - MonthIndex(task->REC_START);
        return months > 0 && months % every == 0 && date.day == MonthlyDay(*task, date.month, date.year) ? 1 : 0;
    }
    default:
        return 0;
    }
}

int CDAOTabTask::GenerateSubtask(CExtDatabase& db, const s_Task& recurrent, s_Task* newTask, std::int64_t language,
                                 const DateChanged& dateChanged)
{
    try {
        // The stored row, not the caller's copy: its DATE is the due day, and
        // only the occurrence on that day moves it on.
        s_Task stored;
        if (!DirectAccess(db, recurrent.ID, stored)) {
            CDBException e(SQL_ERROR);
            e.m_strError = QStringLiteral("the recurrent task %1 was not found").arg(recurrent.ID);
            throw e;
        }
        if (newTask->DATE.IsSameDay(stored.DATE))
            AdvanceRecurrentTask(db, &stored, dateChanged);

        newTask->ID = 0;
        newTask->REG_ID = 0;
        newTask->REC_START = CDBTimestamp();
        newTask->REC_END = CDBTimestamp();
        newTask->REC_TYPE = TASK_REC_NONE;
        newTask->REC_EVERY = 0;
        Add(db, newTask, language, TASK_KIND_TASK);

        auto* relations = m_tableList->Get<CDAOTabObjectRelation2>(daoOBJECT_RELATION2);
        CObjectRelation2Array links;
        relations->FindAdd(db, stored.REG_ID, TASK_REL_RECORDS, links);
        for (s_ObjectRelation2& link : links) {
            link.ID = 0;
            link.REG_ID = newTask->REG_ID;
            relations->Add(db, &link);
        }

        s_TaskRecurrence occurrence;
        occurrence.REG_ID = stored.REG_ID;
        occurrence.DATE = newTask->DATE;
        occurrence.TASK = stored.ID;
        occurrence.TASK_OVERRIDE = newTask->ID;
        m_tableList->Get<CDAOTabTaskRecurrence>(daoTASK_RECURRENCE)->Add(db, &occurrence);
    } catch (const CDBException& e) {
        zq::RootLog().LogSource(QStringLiteral("CDAOTabTask::GenerateSubtask"), LogLevel::Error, u"%s", e.m_strError);
        throw;
    }
    return 1;
}

int CDAOTabTask::AdvanceRecurrentTask(CExtDatabase& db, s_Task* task, const DateChanged& dateChanged)
{
    auto* recurrences = m_tableList->Get<CDAOTabTaskRecurrence>(daoTASK_RECURRENCE);
    CTimestamp day = task->DATE;
    for (;;) {
        if (task->GetNextOccurrence(&day, &task->REC_END) != 1) {
            db.ExecuteSQL(QStringLiteral("UPDATE \"%1\" SET \"TYPE\" = %2, \"DATE\" = REC_END WHERE ID = %3")
                              .arg(GetTableName()).arg(TASK_STATUS_COMPLETED).arg(task->ID));
            task->TYPE = TASK_STATUS_COMPLETED;
            task->DATE = task->REC_END;
            break;
        }
        s_TaskRecurrence found;
        recurrences->Find(db, task->ID, day, &found);
        if (found.ID != 0)
            continue;
        // The occurrences are at the rule's time of day, also when the stored
        // due date lost it.
        if (!task->REC_START.IsNull())
            day = DayNumberToTimestamp(TimestampDayNumber(day), task->REC_START);
        db.ExecuteSQL(QStringLiteral("UPDATE \"%1\" SET \"DATE\" = '%2' WHERE ID = %3")
                          .arg(GetTableName(), Timestamp2SQL(day)).arg(task->ID));
        task->DATE = day;
        break;
    }
    if (dateChanged)
        dateChanged();
    return 1;
}
