// CDiaryBase: what the views show of an item.
#include "modules/diary/CDiaryBase.h"

#include "modules/diary/DiaryModule.h"

namespace {

// Turns a diary item into what a view draws: text, colour, image, marker and done state. The Item
// functions work on an item already at hand and choose by its registration's OID. The GetItem
// functions take an rID, search with FindItem and give a neutral value when nothing is found.
// GetItemLook collects the whole look after a single search, which suits a view that needs all of
// it.
constexpr qsizetype SubjectShown = 256;
constexpr int NoteImage = 34;
constexpr int SupervisorMarker = 75;
constexpr int OtherPersonMarker = 77;

} // namespace

QString CDiaryBase::ItemText(const s_DiaryItem& item)
{
    switch (item.registration.OID) {
    case daoTASK:
        return item.task.SUBJECT;
    case daoOPPORTUNITY:
        return item.opportunity.SUBJECT;
    case daoNOTE: {
        QString text = item.note.SUBJECT;
        // A subject of exactly 256 UTF-16 units stays whole; one of 257 loses its last unit and
        // gets the dots on a new line. The reminder text below is added uncut.
        if (text.size() > SubjectShown)
            text = text.left(SubjectShown) + QStringLiteral("\r\n...");
        if (!item.note.REMIND_TEXT.isEmpty())
            text += QStringLiteral("\r\n\r\n") + item.note.REMIND_TEXT;
        return text;
    }
    default:
        return {};
    }
}

int CDiaryBase::ItemColor(const s_DiaryItem& item)
{
    static constexpr const char16_t* PriorityOptions[] = {u"taskpriocolorlow", u"taskpriocolornormal",
                                                          u"taskpriocolorhigh"};
    s_DynServices* s = zq::diary::State().services;
    if (!s || item.registration.OID != daoTASK)
        return 0;
    const int priority = item.task.PRIORITY;
    // The range test guards the array index: priority 1 reads taskpriocolornormal, while 3 or -1
    // gives 0, the same answer as for a note or a deal.
    return priority >= 0 && priority <= 2 ? s->GetOptionInt(PriorityOptions[priority]) : 0;
}

int CDiaryBase::ItemImage(const s_DiaryItem& item)
{
    return item.registration.OID == daoNOTE ? NoteImage : item.objectType.ICON;
}

int CDiaryBase::ItemMarker(const s_DiaryItem& item) const
{
    switch (item.registration.OID) {
    case daoTASK:
        // Tested before RESPONSIBLE, so a person who is both supervisor and responsible gets the
        // supervisor marker. -1 stands for no marker.
        if (item.task.SUPERVISOR == m_personID)
            return SupervisorMarker;
        return item.task.RESPONSIBLE == m_personID ? -1 : OtherPersonMarker;
    case daoOPPORTUNITY:
        return item.opportunity.RESPONSIBLE == m_personID ? -1 : OtherPersonMarker;
    default:
        return -1;
    }
}

bool CDiaryBase::ItemDone(const s_DiaryItem& item) const
{
    // Built on StateBit, so the done look and the filter agree. A failed task therefore looks
    // done, and an unknown kind never does.
    const int bit = StateBit(item);
    return bit == DIARY_NOTES_DONE || bit == DIARY_DEALS_DONE || bit == DIARY_TASKS_DONE;
}

QString CDiaryBase::GetItemText(std::int64_t rID) const
{
    const s_DiaryItem* item = FindItem(rID);
    return item ? ItemText(*item) : QString();
}

QString CDiaryBase::GetItemTip(std::int64_t rID) const
{
    const s_DiaryItem* item = FindItem(rID);
    // The time is the task's own DATE, also for a recurrent task. Both values go into one arg
    // call, so a "%1" inside the subject is not taken for a placeholder.
    if (item && item->registration.OID == daoTASK)
        return QStringLiteral("%1 | %2").arg(FormatTimestamp(item->task.DATE, TS_HM), ItemText(*item));
    return item ? ItemText(*item) : QString();
}

int CDiaryBase::GetItemColor(std::int64_t rID) const
{
    const s_DiaryItem* item = FindItem(rID);
    return item ? ItemColor(*item) : 0;
}

int CDiaryBase::GetItemImage(std::int64_t rID) const
{
    const s_DiaryItem* item = FindItem(rID);
    // The fallback is -1 because 0 is a possible image index; DrawDiaryImage draws nothing for a
    // negative one.
    return item ? ItemImage(*item) : -1;
}

int CDiaryBase::GetItemMarker(std::int64_t rID) const
{
    const s_DiaryItem* item = FindItem(rID);
    return item ? ItemMarker(*item) : -1;
}

int CDiaryBase::IsItemDone(std::int64_t rID) const
{
    const s_DiaryItem* item = FindItem(rID);
    return item && ItemDone(*item) ? 1 : 0;
}

bool CDiaryBase::GetItemLook(std::int64_t rID, s_DiaryItemLook* out) const
{
    *out = s_DiaryItemLook {};
    const s_DiaryItem* item = FindItem(rID);
    if (!item)
        return false;
    out->text = ItemText(*item);
    out->color = ItemColor(*item);
    out->image = ItemImage(*item);
    out->marker = ItemMarker(*item);
    out->done = ItemDone(*item);
    return true;
}
