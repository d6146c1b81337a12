// CDiaryBase: the parts of the items on one day.
#include "modules/diary/CDiaryBase.h"

#include "core/CDBTimestamp.h"

#include <algorithm>

// Works out which part of an item falls on a given day. GetDayItems goes through the items,
// ItemSegment applies the filter and picks the dates that count for the kind, and ClipToDay cuts
// the span to the day. The day must be passed at 00:00, since it serves directly as the earliest
// start and as the base for the latest end. A segment may be partly written even when the result
// is 0, so use it only after a 1.
int CDiaryBase::ClipToDay(s_DiarySegment* out, const CTimestamp& day, const CTimestamp& start, int minutes)
{
    // Widened before multiplying: from 35792 minutes on, the milliseconds no longer fit in 32
    // bits.
    const CTimestamp end = start.AddMs(static_cast<std::int64_t>(minutes) * 60000);
    const std::int64_t today = TimestampDayNumber(day);
    // Both ends count: 22:00 plus 120 minutes ends at 00:00, so the next day also gets a segment,
    // of zero length.
    if (start.IsNull() || today < TimestampDayNumber(start) || today > TimestampDayNumber(end))
        return 0;
    out->startsToday = today == TimestampDayNumber(start) ? 1 : 0;
    out->start = Timestamp2SignedMs(day) > Timestamp2SignedMs(start) ? day : start;
    out->end = end;
    // 22:00 plus 240 minutes gives 22:00 to 23:59:59.999 on the first day and 00:00 to 02:00 on
    // the second.
    if (TimestampDayNumber(end) > TimestampDayNumber(out->start))
        out->end = day.AddDays(1).AddMs(-1);
    out->itemStart = start;
    out->endsToday = TimestampDayNumber(end) == today ? 1 : 0;
    return 1;
}

int CDiaryBase::StateBit(const s_DiaryItem& item) const
{
    switch (item.registration.OID) {
    case daoNOTE:
        // Either of the two bits is enough: SET0 of 4 or 8 is done, 3 is open.
        return (item.note.SET0 & 0xC) ? DIARY_NOTES_DONE : DIARY_NOTES_OPEN;
    case daoOPPORTUNITY:
        return (item.opportunity.SET0 & 1) ? DIARY_DEALS_DONE : DIARY_DEALS_OPEN;
    case daoTASK:
        return item.task.TYPE == TASK_STATUS_COMPLETED || item.task.TYPE == TASK_STATUS_FAILED ? DIARY_TASKS_DONE
                                                                                               : DIARY_TASKS_OPEN;
    default:
        return 0;
    }
}

int CDiaryBase::GetItemSegment(std::int64_t rID, const CTimestamp& day, s_DiarySegment* out,
                               bool includeOverridden) const
{
    const s_DiaryItem* item = FindItem(rID);
    return item ? ItemSegment(item, day, out, includeOverridden) : 0;
}

int CDiaryBase::ItemSegment(const s_DiaryItem* item, const CTimestamp& day, s_DiarySegment* out,
                            bool includeOverridden) const
{
    const std::int64_t rID = item->registration.ID;
    const bool shown = (m_filter.flags & StateBit(*item)) != 0;
    switch (item->registration.OID) {
    case daoNOTE:
    case daoOPPORTUNITY: {
        const CTimestamp& remind =
            item->registration.OID == daoNOTE ? item->note.REMIND_DATE : item->opportunity.REMIND_DATE;
        // A length of 0 makes the reminder a single moment on its own day; a null date yields no
        // segment.
        if (!ClipToDay(out, day, remind, 0) || !shown)
            return 0;
        out->rID = rID;
        return 1;
    }
    case daoTASK:
        if (item->registration.OTYPE != TASK_KIND_RECURRENT) {
            if (!ClipToDay(out, day, item->task.DATE, item->task.DURATION) || !shown)
                return 0;
            out->rID = rID;
            return 1;
        }
        if (!shown)
            return 0;
        for (const s_DiaryOccurrence& o : item->occurrences) {
            // An override of -1 marks an occurrence that is not overridden; others count only on
            // request.
            if (o.override != -1 && !includeOverridden)
                continue;
            // The first occurrence touching the day ends the search, so a task gives at most one
            // segment a day even if its occurrences overlap.
            if (ClipToDay(out, day, o.date, item->task.DURATION)) {
                out->rID = rID;
                out->occurrence = 1;
                return 1;
            }
        }
        return 0;
    default:
        return 0;
    }
}

void CDiaryBase::GetDayItems(const CTimestamp& day, std::vector<s_DiarySegment>* out, bool sort,
                             bool includeOverridden) const
{
    // The new segments are appended, and only they are sorted: with 3 entries already in the list,
    // sorting starts at index 3.
    const std::size_t first = out->size();
    for (const s_DiaryItem& item : m_items) {
        if (item.registration.ID == 0)
            continue;
        // Made anew for each item, because ItemSegment sets `occurrence` only for recurrent tasks
        // and would otherwise leave an earlier item's value.
        s_DiarySegment segment;
        if (ItemSegment(&item, day, &segment, includeOverridden))
            out->push_back(segment);
    }
    if (!sort)
        return;
    // Equal starts keep their item order. The starts are turned into
    // numbers once, not at every comparison.
    const std::size_t count = out->size() - first;
    std::vector<std::pair<std::int64_t, std::size_t>> keys(count);
    for (std::size_t i = 0; i < count; ++i)
        keys[i] = {Timestamp2SignedMs((*out)[first + i].start), first + i};
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The keys hold positions in *out, so the order is built in a second vector; writing in place
    // would overwrite segments still to be read.
    std::vector<s_DiarySegment> sorted;
    sorted.reserve(count);
    for (const auto& key : keys)
        sorted.push_back((*out)[key.second]);
    std::copy(sorted.begin(), sorted.end(), out->begin() + static_cast<std::ptrdiff_t>(first));
}
