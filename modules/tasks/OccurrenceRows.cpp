// Occurrence rows: the day keys, the merge with the overrides, the cells.
#include "modules/tasks/OccurrenceRows.h"

#include "modules/tasks/OccurrenceIndex.h"
#include "modules/tasks/TaskManagerRow.h"

#include "core/Duration.h"
#include "ui/frames/RecordTexts.h"
#include "ui/grid/CExtGrid.h"
#include "ui/grid/GridColumn.h"

#include <algorithm>
#include <utility>

using zq::grid::MakeGridColumn;
using zq::grid::s_GridColumn;

namespace zq::tasks {

namespace {

// Both the strike-through and the due-day colour ask this, so a failed task is treated like a
// completed one in each.
bool IsFinishedStatus(int type) { return type == TASK_STATUS_COMPLETED || type == TASK_STATUS_FAILED; }

// The occurrences after the rows read, by day; an override on an
// occurrence's day gets the occurrence instead.
void AppendOccurrences(s_Task recurrent, int year, bool ignoreYear, std::vector<s_OccurrenceRow>& rows,
                       const std::unordered_map<std::int64_t, int>& ticks)
{
    // d is the walking date: it starts at REC_START and GetNextOccurrence moves it on. Without a
    // start there is nothing to walk, and the rows read stay as they are.
    CTimestamp d = recurrent.REC_START;
    if (d.IsNull())
        return;
    const CTimestamp limit = ignoreYear ? CTimestamp(recurrent.REC_END) : CTimestamp(year, 12, 31, 23, 59, 59);
    if (!ignoreYear) {
        // The rule is stepped from its start, since later days follow from earlier ones. A daily
        // task from 2023-12-30 asked for 2024 takes two steps here, to 12-31 and then to
        // 2024-01-01, before the first row is made.
        while (d.year < year)
            if (!recurrent.GetNextOccurrence(&d, &limit))
                return;
        // Needed because the loop below writes d before it asks for the next date: a task starting
        // in 2025 would otherwise put its first day on the page of 2024.
        if (d.year > year)
            return;
    }
    // The overrides read from the database, by day; the first of a day wins.
    OccurrenceIndex byDay;
    // The index holds positions in rows, not pointers, so it stays valid while the loop appends to
    // the same vector. The appended rows are not in it.
    byDay.Rebuild(rows, [](const s_OccurrenceRow& row) { return OccurrenceDayKey(row.Recurrence().DATE); });
    // Every plain occurrence row looks alike but for its day.
    s_OccurrenceRow plain;
    // The date is set first because DecorateOccurrence takes the key from it. Only the colours and
    // the font are copied from this row; key and occurrence are set anew for each day.
    plain.occurrence = d;
    DecorateOccurrence(plain, recurrent);
    for (;;) {
        const std::int64_t key = OccurrenceDayKey(d);
        if (const std::size_t* found = byDay.Find(key)) {
            // The key needs no update, as the rule's date and the override's recurrence date lie
            // on the same day. A further override of that day keeps its null occurrence.
            rows[*found].occurrence = d;
        } else {
            // Made in place: a row moved in would be written twice.
            s_OccurrenceRow& row = rows.emplace_back();
            row.key = key;
            row.occurrence = d;
            row.textColor = plain.textColor;
            row.backColor = plain.backColor;
            row.fontStyle = plain.fontStyle;
            if (!ticks.empty())
                if (const auto tick = ticks.find(key); tick != ticks.end())
                    row.tick = tick->second;
        }
        if (!recurrent.GetNextOccurrence(&d, &limit))
            break;
    }
}

} // namespace

// Source() hands out a reference, so the empty override must outlive the rows; one static object
// serves all plain rows. Its task ID of 0 is what makes HasOverride() false for them.
const s_OccurrenceOverride& NoOccurrenceOverride()
{
    static const s_OccurrenceOverride none;
    return none;
}

// The time of day is dropped so that an occurrence at 14:20 and an override stored for 00:00 of
// the same date get equal keys. A null date gives 0.
std::int64_t OccurrenceDayKey(const CTimestamp& date)
{
    if (date.IsNull())
        return 0;
    const CTimestamp day(date.year, date.month, date.day);
    return Timestamp2SignedMs(day);
}

// The row's occurrence and source must be set before the call, since Date() and HasOverride() read
// them.
void DecorateOccurrence(s_OccurrenceRow& row, const s_Task& recurrent)
{
    row.key = OccurrenceDayKey(row.Date());
    // An override shows its own priority and status; a plain day takes those of the recurrent
    // task.
    const s_Task& shown = row.HasOverride() ? row.Task() : recurrent;
    row.textColor = PriorityTextColour(shown.PRIORITY);
    // Bit 2 of the override's registration marks it deleted. The recurrent task's own registration
    // is not looked at, so plain rows are white.
    row.backColor = row.HasOverride() && (row.Registration().TYPE & 2) != 0 ? TaskRowDeleted : TaskRowWhite;
    row.fontStyle = IsFinishedStatus(shown.TYPE) ? zq::grid::CellStrike : 0;
}

// The rows passed in need their keys already, as from DecorateOccurrence: the sort and the merge
// below compare nothing else.
void AddOccurrences(s_Task recurrent, int year, bool ignoreYear, std::vector<s_OccurrenceRow>& rows,
                    const std::unordered_map<std::int64_t, int>& ticks)
{
    // A count instead of an iterator, because appending may reallocate the vector and leave
    // iterators dangling.
    const auto read = static_cast<std::ptrdiff_t>(rows.size());
    AppendOccurrences(std::move(recurrent), year, ignoreYear, rows, ticks);
    // The overrides read come in the database's order: each goes among the
    // occurrences to its day (the first of a day stays first), so the page
    // lists its days in order whichever of them have a task of their own.
    const auto byDay = [](const s_OccurrenceRow& a, const s_OccurrenceRow& b) { return a.key < b.key; };
    const auto occurrences = rows.begin() + read;
    std::stable_sort(rows.begin(), occurrences, byDay);
    // The merge needs both parts in order: the overrides were just sorted, and the occurrences
    // were appended as the rule moves forward. Overrides on days 9 and 4 with new rows for 3 and 5
    // become 4, 9 and 3, 5, then 3, 4, 5, 9.
    std::inplace_merge(rows.begin(), occurrences, rows.end(), byDay);
}

std::vector<s_GridColumn> OccurrenceColumns(int trueCheck)
{
    using namespace zq::grid;
    // The order must match OccurrenceColumn, whose values index this vector and the grid's cells;
    // the empty column at the end closes the list. The check column carries the low 16 bits of
    // trueCheck in its upper half, so 1 becomes 0x10000.
    std::vector<s_GridColumn> columns = {
        MakeGridColumn(u"Check", 18, GD_CHECK, 400, true, static_cast<int>(static_cast<std::uint32_t>(trueCheck & 0xFFFF) << 16)),
        MakeGridColumn(u"Security", -1, GD_EDITTEXT, 400, false, EditTextWhole),
        MakeGridColumn(u"Write permission", 19, GD_EDITTEXT, 400, false),
        MakeGridColumn(u"Subject", -1, GD_ACTION, 5000, true, EditByDblClick),
        MakeGridColumn(u"Start", -1, GD_DATE, 1500, false, 3),
        MakeGridColumn(u"Duration", -1, GD_EDITTEXT, 1500, false),
        MakeGridColumn(u"Icon", 5, GD_PICTURE, 400, false, 1),
        MakeGridColumn(u"Language", 9, GD_EDITTEXT, 400, false, EditTextWhole | EditTextLanguages),
        MakeGridColumn(u"Rec. date", -1, GD_DATE, 1500, false, 3),
        s_GridColumn {},
    };
    columns[OcCheck].askToggle = 1;
    // The day right after the tick: a plain occurrence fills no other cell,
    // and the page opens narrower than all its columns.
    int position = 0;
    // Only the shown position changes, not the index: Rec. date gets position 1 and Security 2,
    // while cells are still addressed by OccurrenceColumn.
    for (const int column : {OcCheck, OcRecDate, OcSecurity, OcWritePermission, OcSubject, OcStart, OcDuration, OcIcon, OcLanguage})
        columns[static_cast<std::size_t>(column)].position = position++;
    return columns;
}

void WriteOccurrenceRow(CExtGrid& grid, int gridRow, const s_OccurrenceRow& row, const s_Task& recurrent)
{
    if (!grid.Data().IsValidRow(gridRow))
        return;
    zq::grid::s_GridRow& keys = grid.Data().GetRow(gridRow);
    keys.key = row.key;
    keys.rID = row.Registration().ID;
    grid.SetRowBackColor(gridRow, row.backColor);
    grid.SetRowForeColor(gridRow, row.textColor);
    grid.SetRowFontStyle(gridRow, row.fontStyle);
    const int tick = row.tick;
    grid.SetCell(gridRow, OcCheck, &tick);
    if (row.HasOverride()) {
        const s_OccurrenceOverride& source = row.Source();
        const zq::frames::s_RecordTexts texts = zq::frames::RecordTextsOf(source.registration);
        const int icon = source.objectType.ICON;
        grid.SetCell(gridRow, OcSecurity, texts.rights);
        grid.SetCell(gridRow, OcWritePermission, texts.state);
        grid.SetCell(gridRow, OcSubject, source.task.SUBJECT);
        grid.SetCell(gridRow, OcDuration, DurationText(source.task.DURATION));
        grid.SetCell(gridRow, OcIcon, &icon);
        grid.SetCell(gridRow, OcLanguage, texts.language);
    } else {
        // Empty values are written, not skipped, so that a grid row which showed an override
        // before does not keep its texts.
        for (const int column : {OcSecurity, OcWritePermission, OcSubject, OcDuration, OcLanguage})
            grid.SetCell(gridRow, column, QString());
        // The cast selects the overload that takes a pointer to a number; a null pointer leaves
        // the cell without a picture.
        grid.SetCell(gridRow, OcIcon, static_cast<const int*>(nullptr));
    }
    grid.SetCell(gridRow, OcStart, CTimestamp(row.Task().DATE));
    grid.SetCell(gridRow, OcRecDate, CTimestamp(row.Date()));
    zq::win::COLORREF recDate = TaskRowWhite;
    if (row.HasOverride() && row.occurrence.IsNull())
        recDate = OccurrenceNoLonger;
    // Tested last, so the due colour wins over the one for a day the rule no longer has. A
    // completed or failed recurrent task has no due day to show.
    if (row.Date().IsSameDay(recurrent.DATE) && !IsFinishedStatus(recurrent.TYPE))
        recDate = OccurrenceDue;
    grid.SetCellBackColor(gridRow, OcRecDate, recDate, false, true);
}

// The item must be a valid index here and in RowRegID; FillRow alone checks the range.
std::int64_t OccurrenceRowSource::RowKey(int item) const
{
    return m_rows[static_cast<std::size_t>(item)].key;
}

std::int64_t OccurrenceRowSource::RowRegID(int item) const
{
    return m_rows[static_cast<std::size_t>(item)].Registration().ID;
}

void OccurrenceRowSource::FillRow(CExtGrid& grid, int row, int item) const
{
    // The rows are held by reference and may have become fewer; an item outside them leaves the
    // grid row untouched.
    if (item >= 0 && static_cast<std::size_t>(item) < m_rows.size())
        WriteOccurrenceRow(grid, row, m_rows[static_cast<std::size_t>(item)], m_recurrent);
}

} // namespace zq::tasks
