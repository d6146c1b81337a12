// The rows of the Subtasks page of a recurrent task: one row per occurrence
// day, merged with the override tasks tied to the days by TASK_RECURRENCE
// rows; an override whose day is no occurrence keeps a row with a null
// occurrence. The page's nine columns and the writing of a grid row.
#pragma once

#include "moduletables/CDAOTabTask.h"
#include "moduletables/CDAOTabTaskRecurrence.h"

#include "catalogue/CDAOTabRegistration.h"
#include "platform/qtlayer/WinTypes.h"
#include "ui/grid/GridRowSource.h"
#include "ui/grid/GridTypes.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class CExtGrid;

namespace zq::tasks {

enum OccurrenceColumn : int {
    OcCheck = 0,
    OcSecurity,
    OcWritePermission,
    OcSubject,
    OcStart,
    OcDuration,
    OcIcon,
    OcLanguage,
    OcRecDate,
    OccurrenceColumnCount,
};

inline constexpr zq::win::COLORREF OccurrenceNoLonger = 0x8080FF;
inline constexpr zq::win::COLORREF OccurrenceDue = 0x00FF00;

// What a row with an override task shows of it. Rows hold it by pointer:
// the page has thousands of plain occurrence rows and few overrides.
struct s_OccurrenceOverride {
    s_Registration registration;
    s_Task task;
    s_TaskRecurrence recurrence;
    s_ObjectType objectType;
};

// The empty override of a plain occurrence row.
const s_OccurrenceOverride& NoOccurrenceOverride();

struct s_OccurrenceRow {
    std::int64_t key = 0;       // the row's day (milliseconds of its 00:00)
    CDBTimestamp occurrence;    // from the rule; null for an override whose day is none
    std::shared_ptr<const s_OccurrenceOverride> source;  // the override read, or null
    int tick = 0;
    zq::win::COLORREF backColor = 0xFFFFFF;
    zq::win::COLORREF textColor = 0;
    int fontStyle = 0;

    const s_OccurrenceOverride& Source() const { return source ? *source : NoOccurrenceOverride(); }
    // The override's rows, or empty ones.
    const s_Registration& Registration() const { return Source().registration; }
    const s_Task& Task() const { return Source().task; }
    const s_TaskRecurrence& Recurrence() const { return Source().recurrence; }
    const s_ObjectType& ObjectType() const { return Source().objectType; }
    bool HasOverride() const { return Task().ID != 0; }
    // The occurrence, else the override's recurrence date.
    const CDBTimestamp& Date() const { return occurrence.IsNull() ? Recurrence().DATE : occurrence; }
};

// The key of a day: Timestamp2Ms of the date at 00:00.
std::int64_t OccurrenceDayKey(const CTimestamp& date);

// Key, colours and font of the row (the override's, else the recurrent task's).
void DecorateOccurrence(s_OccurrenceRow& row, const s_Task& recurrent);

// Adds the occurrences of `year` (all of them from REC_START to REC_END with
// `ignoreYear`) to the rows read from TASK_RECURRENCE: an override on an
// occurrence's day gets the occurrence, every other day a row of its own
// (decorated, its tick from `ticks` by key). Overrides are found by day in an
// index sorted once, the first one of a day wins. The rows end in day order,
// the overrides read among the occurrences (the first of a day first).
void AddOccurrences(s_Task recurrent, int year, bool ignoreYear, std::vector<s_OccurrenceRow>& rows,
                    const std::unordered_map<std::int64_t, int>& ticks);

// The page's columns, in the order of OccurrenceColumn; they show with the
// occurrence's day (Rec. date) right after the tick.
std::vector<zq::grid::s_GridColumn> OccurrenceColumns(int trueCheck);

// Writes the grid row: key the day, the colours, the cells (1-3 and 5-7
// cleared without override) and the forced colour of the Rec. date cell.
void WriteOccurrenceRow(CExtGrid& grid, int gridRow, const s_OccurrenceRow& row, const s_Task& recurrent);

// The page's rows as the grid's row source: grid row i is written from
// rows[i] when the grid first reads it, against the recurrent task as it
// was at the search (a later change of its due date shows at the next
// search, as with rows written at once). The rows are the page's own array,
// which outlives the source's use: the grid drops the source at its next fill.
class OccurrenceRowSource : public zq::grid::GridRowSource {
public:
    OccurrenceRowSource(const std::vector<s_OccurrenceRow>& rows, const s_Task& recurrent)
        : m_rows(rows), m_recurrent(recurrent)
    {
    }
    std::int64_t RowKey(int item) const override;
    std::int64_t RowRegID(int item) const override;
    void FillRow(CExtGrid& grid, int row, int item) const override;

private:
    const std::vector<s_OccurrenceRow>& m_rows;
    s_Task m_recurrent;
};

} // namespace zq::tasks
