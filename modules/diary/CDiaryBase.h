// CDiaryBase: the diary's model, one per diary view. For a period and a
// named filter it loads the note reminders, tasks, recurrent tasks (with
// their occurrence dates) and opportunities of one person, keeps each record
// as one item keyed by its rID, follows record changes, cuts the items into
// the segments of one day and answers what the views show of an item. It
// also opens and completes items for the diary's command handler.
#pragma once

#include "modules/diary/DiaryFilter.h"

#include "catalogue/CDAOTabObjectRelation2.h"
#include "catalogue/CDAOTabRegistration.h"
#include "moduletables/CDAOTabNote.h"
#include "moduletables/CDAOTabOpportunity.h"
#include "moduletables/CDAOTabTask.h"
#include "moduletables/CDAOTabTaskRecurrence.h"

#include "core/CTimestamp.h"

#include <QString>

#include <cstdint>
#include <unordered_map>
#include <vector>

class QWidget;

// One date of a recurrent task in the period; `override` is the index of the
// TASK_RECURRENCE row of the same date (to the millisecond), or -1.
struct s_DiaryOccurrence {
    CTimestamp date;
    int override = -1;
};

// One record shown in the diary.
struct s_DiaryItem {
    s_Registration registration;  // ID: the key; OID: NOTE, TASK or OPPORTUNITY
    s_ObjectType objectType;
    s_Task task;
    s_Note note;
    s_Opportunity opportunity;
    CTaskRecurrenceArray overrides;
    std::vector<s_DiaryOccurrence> occurrences;
};

// The part of one item on one day.
struct s_DiarySegment {
    std::int64_t rID = 0;
    int occurrence = 0;  // 1: from an occurrence of a recurrent task
    CTimestamp start;
    CTimestamp end;
    CTimestamp itemStart;
    int startsToday = 0;
    int endsToday = 0;
};

// How a view draws one item's line.
struct s_DiaryItemLook {
    QString text;
    int color = 0;
    int image = -1;
    int marker = -1;
    bool done = false;
};

class CDiaryBase
{
public:
    CDiaryBase();

    // Loads the period from the first day's 00:00 to the last day's
    // 23:59:59.999. 1 when every query ran; 0 when no person is given or a
    // query failed (logged; what earlier queries loaded stays).
    int Init(const CTimestamp& first, const CTimestamp& last, const s_DiaryFilter& filter);

    // 1 when the item store changed (added, replaced or removed), else 0.
    int AddNote(const s_Registration& reg, const s_Note& note);
    int AddTask(const s_Registration& reg, const s_Task& task, const s_ObjectRelation2& link);
    int AddRecurrentTask(const s_Registration& reg, const s_Task& task, const s_ObjectRelation2& link);
    int AddOpportunity(const s_Registration& reg, const s_Opportunity& opportunity);
    // After a record changed (its registration as the notice carries it).
    int OnRecordChanged(const s_Registration& changed);

    const s_DiaryItem* FindItem(std::int64_t rID) const;
    bool IsInPeriod(const CTimestamp& t) const;

    // Day segments (DiarySegments.cpp).
    static int ClipToDay(s_DiarySegment* out, const CTimestamp& day, const CTimestamp& start, int minutes);
    int GetItemSegment(std::int64_t rID, const CTimestamp& day, s_DiarySegment* out, bool includeOverridden) const;
    void GetDayItems(const CTimestamp& day, std::vector<s_DiarySegment>* out, bool sort, bool includeOverridden) const;

    // Presentation (DiaryPresentation.cpp); an rID without item gives an
    // empty text, colour 0, image -1, marker -1, not done.
    QString GetItemText(std::int64_t rID) const;
    QString GetItemTip(std::int64_t rID) const;
    int GetItemColor(std::int64_t rID) const;
    int GetItemImage(std::int64_t rID) const;
    int GetItemMarker(std::int64_t rID) const;
    int IsItemDone(std::int64_t rID) const;
    // All of the above but the tip with one look-up, for views that draw
    // hundreds of lines at every paint; false (and the defaults) without item.
    bool GetItemLook(std::int64_t rID, s_DiaryItemLook* out) const;

    // Opening and completing (DiaryActions.cpp).
    QWidget* Open(std::int64_t rID, const CTimestamp& when, QWidget* view);
    void Complete(std::int64_t rID, const CTimestamp& when, QWidget* view);

    // The statements Init runs for the period, person and kinds set up by
    // the last Init (empty for a kind not shown).
    struct Statements {
        QString notes, tasks, recurrentTasks, opportunities;
    };
    Statements GetStatements() const;

    const CTimestamp& From() const { return m_from; }
    const CTimestamp& To() const { return m_to; }
    const s_DiaryFilter& Filter() const { return m_filter; }
    std::int64_t PersonID() const { return m_personID; }
    std::int64_t PersonRID() const { return m_personRID; }
    // Every slot, cleared ones included (positions never move).
    const std::vector<s_DiaryItem>& Items() const { return m_items; }

private:
    int Upsert(bool qualifies, const s_Registration& reg, s_DiaryItem&& item);
    s_DiaryItem NewItem(const s_Registration& reg) const;
    bool IsPerson(std::int64_t a, std::int64_t b, const s_ObjectRelation2& link) const;
    // The filter bit an item's state asks for.
    int StateBit(const s_DiaryItem& item) const;
    // Presentation of an item that exists (DiaryPresentation.cpp).
    static QString ItemText(const s_DiaryItem& item);
    static int ItemColor(const s_DiaryItem& item);
    static int ItemImage(const s_DiaryItem& item);
    int ItemMarker(const s_DiaryItem& item) const;
    bool ItemDone(const s_DiaryItem& item) const;
    int ItemSegment(const s_DiaryItem* item, const CTimestamp& day, s_DiarySegment* out, bool includeOverridden) const;
    // A task item as the tasks module's exports take it, DATE on `when`'s
    // day at the task's time of day.
    static s_TaskItem TaskItemOn(const s_DiaryItem& item, const CTimestamp& when);
    void CompleteRow(const s_DiaryItem& item, const QString& table, std::int64_t id, int bit, int clear);

    CTimestamp m_from;
    CTimestamp m_to;
    s_DiaryFilter m_filter;
    std::int64_t m_personID = 0;
    std::int64_t m_personRID = 0;
    bool m_showNotes = false;
    bool m_showTasks = false;
    bool m_showOpportunities = false;
    std::vector<s_DiaryItem> m_items;
    std::unordered_map<std::int64_t, std::size_t> m_index;
};
