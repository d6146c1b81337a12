// CDiaryBase: opening and completing items.
#include "modules/diary/CDiaryBase.h"

#include "modules/diary/DiaryModule.h"

#include "core/AppMessageBox.h"
#include "core/CDBTimestamp.h"
#include "core/db/CDBException.h"
#include "core/db/TransactionScope.h"
#include "facade/CDynDatabase.h"
#include "ui/WindowHelpers.h"
#include "ui/frames/MayChangeRecordNow.h"

using zq::diary::ModuleLog;
using zq::diary::State;

namespace {

// Turns a request on a loaded diary item into the action its kind needs. Open sends tasks to the
// tasks module and other records to the record services. Complete sets bits in the SET0 column of
// a note or opportunity through CompleteRow, and hands a task to the tasks module. Both look the
// item up by rID first and do nothing when it is not loaded or the services are absent.
constexpr int NoteCompleted = 4;
constexpr int NoteFailed = 8;
constexpr int OpportunityCompleted = 1;

// SET0 with `set` added and `clear` removed; an empty SET0 counts as 0.
QString Set0Expression(const CExtDatabase& db, int set, int clear)
{
    // Firebird takes bit operations as functions, the other databases as operators. For set 4 and
    // clear 8 the mask is ~8 = -9, so a stored 9 becomes 13 and then 5. The database computes from
    // the stored value, so the other bits survive.
    if (db.GetDbType() == CExtDatabase::Firebird) {
        const QString added = QStringLiteral("BIN_OR(COALESCE(SET0, 0), %1)").arg(set);
        return clear ? QStringLiteral("BIN_AND(%1, %2)").arg(added).arg(~clear) : added;
    }
    const QString added = QStringLiteral("(COALESCE(SET0, 0) | %1)").arg(set);
    return clear ? QStringLiteral("(%1 & %2)").arg(added).arg(~clear) : added;
}

} // namespace

s_TaskItem CDiaryBase::TaskItemOn(const s_DiaryItem& item, const CTimestamp& when)
{
    s_TaskItem out;
    out.reg = item.registration;
    out.task = item.task;
    // Only the copy gets the day of `when`; the loaded item keeps its date. A null `when` or an
    // undated task leaves the date alone.
    if (!when.IsNull() && !item.task.DATE.IsNull())
        out.task.DATE = DayNumberToTimestamp(TimestampDayNumber(when), item.task.DATE);
    return out;
}

QWidget* CDiaryBase::Open(std::int64_t rID, const CTimestamp& when, QWidget* view)
{
    const s_DiaryItem* item = FindItem(rID);
    s_DynServices* s = State().services;
    if (!item || !s)
        return nullptr;
    if (item->registration.OID != daoTASK)
        return s->OpenRecord(rID);
    if (!State().taskOpen)
        return nullptr;
    CTaskItemArray items;
    items.push_back(TaskItemOn(*item, when));
    State().taskOpen(&items, view, 0);
    // Null is also the normal answer for a task, so callers cannot take it as a failure.
    return nullptr;
}

// `id` is the row's ID in `table`, while the change check and the notice use the registration's
// ID. The facade and services must be present, which Complete checks beforehand.
void CDiaryBase::CompleteRow(const s_DiaryItem& item, const QString& table, std::int64_t id, int bit, int clear)
{
    CDynDatabase& facade = *State().facade;
    const std::int64_t rID = item.registration.ID;
    if (id <= 0 || !MayChangeRecordNow(facade, rID))
        return;
    CExtDatabase& db = facade.m_database;
    {
        CExtWaitCursor wait;
        try {
            zq::db::TransactionScope transaction(db);
            db.ExecuteSQL(QStringLiteral("UPDATE %1 SET SET0 = %2 WHERE ID = %3")
                              .arg(table, Set0Expression(db, bit, clear), QString::number(id)));
            transaction.Commit();
        } catch (const CDBException& e) {
            ModuleLog().LogSource(QStringLiteral("CDiaryBase::CompleteRow"), LogLevel::Error, u"%s", e.m_strError);
            e.ReportError();
            // A failed update skips the cache update and the notice, since nothing was committed.
            return;
        }
    }
    // The cache is brought up to date before the notice, so that views reloading on it find the
    // new state.
    UpdateCacheNow(facade);
    State().services->NotifyRecordChanged(rID, nullptr);
}

void CDiaryBase::Complete(std::int64_t rID, const CTimestamp& when, QWidget* view)
{
    const s_DiaryItem* item = FindItem(rID);
    if (!item || !State().services || !State().facade)
        return;
    switch (item->registration.OID) {
    case daoNOTE:
        // A completed reminder is no longer a failed one.
        if (State().notes)
            CompleteRow(*item, State().notes->GetTableName(), item->note.ID, NoteCompleted, NoteFailed);
        break;
    case daoOPPORTUNITY:
        if (State().opportunities)
            CompleteRow(*item, State().opportunities->GetTableName(), item->opportunity.ID, OpportunityCompleted, 0);
        break;
    case daoTASK:
        if (State().taskComplete) {
            CTaskItemArray items;
            items.push_back(TaskItemOn(*item, when));
            State().taskComplete(&items, view);
        }
        break;
    default:
        break;
    }
}
