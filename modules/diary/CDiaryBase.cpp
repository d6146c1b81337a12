// CDiaryBase: loading a period and keeping the items current.
#include "modules/diary/CDiaryBase.h"

#include "modules/diary/DiaryModule.h"

#include "core/CDBTimestamp.h"
#include "core/db/CDBException.h"
#include "core/db/CRecordsetU.h"
#include "facade/CDynDatabase.h"

using zq::diary::ModuleLog;
using zq::diary::State;

namespace {

// Factor that turns the minute counts of DURATION and REMIND into the milliseconds in which
// timestamps are compared.
constexpr std::int64_t MsPerMinute = 60000;
// Short for the many comparisons below.
constexpr auto Ms = &Timestamp2SignedMs;
// The links that make a task concern an account.
constexpr std::int64_t TaskLinkIndex = TASK_REL_RECORDS;

CTimestamp StartOfDay(const CTimestamp& t)
{
    CTimestamp day = t;
    day.hour = day.minute = day.second = 0;
    day.fraction = 0;
    return day;
}

// A column list qualified by a table alias.
QString Columns(const QString& columns, const char* alias)
{
    // The alias arrives with its dot, as in "t.", and goes in front of each column, so names that
    // the joined tables share stay unambiguous.
    return CExtDatabase::PrefixColumns(columns, QString::fromLatin1(alias), QStringLiteral(","));
}

// Runs the statement, handing each row to `row`; database errors go to the caller.
template <class F>
void ForEachRow(const QString& sql, F&& row)
{
    // Takes the database from the facade without a check, so a caller must have made sure that the
    // facade exists, as Init does before its first query.
    CRecordsetU rs(&State().facade->m_database);
    rs.SetRowsetSize(25);
    rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly | CRecordset::useMultiRowFetch);
    while (!rs.IsEOF()) {
        row(rs);
        rs.MoveNext();
    }
}

// Each row as the table's row followed by its registration.
template <class Table, class F>
void ForEachRecord(const QString& sql, Table& table, CDAOTabRegistration& registrations, F&& add)
{
    // Columns are read by position: one counter runs on from the table's fields to the
    // registration's, so the SELECT list must name them in that order. Row and registration are
    // fresh for each record, so no value carries over from the record before.
    ForEachRow(sql, [&](CRecordsetU& rs) {
        typename Table::Row row;
        s_Registration reg;
        int column = 0;
        table.DB2Row(row, rs, column);
        registrations.DB2Row(reg, rs, column);
        add(reg, row);
    });
}

} // namespace

// Makes room for at least 1000 buckets up front, so that filling the index doesn't rehash again
// and again.
CDiaryBase::CDiaryBase() { m_index.rehash(1000); }

int CDiaryBase::Init(const CTimestamp& first, const CTimestamp& last, const s_DiaryFilter& filter)
{
    m_from = StartOfDay(first);
    // One millisecond before the next midnight, because the period tests and the SQL include both
    // ends; midnight itself would let in a record of the following day.
    m_to = StartOfDay(last).AddDays(1).AddMs(-1);
    m_filter = filter;
    // The index holds positions in m_items, so the two must be emptied together.
    m_items.clear();
    m_index.clear();
    m_index.rehash(1000);
    m_personID = m_personRID = 0;
    // Reset before the early returns below: after an Init without facade or person,
    // OnRecordChanged finds no kind shown and leaves the empty store alone.
    m_showNotes = m_showTasks = m_showOpportunities = false;

    CDynDatabase* facade = State().facade;
    if (!facade)
        return 0;
    if (filter.flags & DIARY_ME) {
        zq::diary::CurrentUserAccount(&m_personID, &m_personRID);
    } else {
        m_personID = filter.ID;
        m_personRID = filter.rID;
    }
    // Both keys are needed: the ID is compared with columns such as RESPONSIBLE, the rID with the
    // link rows of tasks.
    if (m_personID == 0 || m_personRID == 0)
        return 0;
    const int f = filter.flags;
    // A kind is shown when its table is there and at least one of its two state bits is set.
    // Either bit loads open and done records alike, since the statements have no condition on the
    // state.
    m_showNotes = State().notes && (f & (DIARY_NOTES_OPEN | DIARY_NOTES_DONE));
    m_showTasks = State().tasks && (f & (DIARY_TASKS_OPEN | DIARY_TASKS_DONE));
    m_showOpportunities = State().opportunities && (f & (DIARY_DEALS_OPEN | DIARY_DEALS_DONE));

    CDAOTabRegistration& registrations = facade->m_tabRegistration;
    CDAOTabObjectRelation2& relations = facade->m_tabObjectRelation2;
    // Must come after the period, the person and the three flags are set, because the statements
    // are built from these members.
    const Statements sql = GetStatements();
    try {
        if (m_showNotes)
            ForEachRecord(sql.notes, *State().notes, registrations,
                          [&](const s_Registration& reg, const s_Note& note) { AddNote(reg, note); });
        if (m_showTasks) {
            CDAOTabTask& tasks = *State().tasks;
            // Both statements select the same columns and so share one reader; AddTask tells the
            // two sorts apart by OTYPE.
            for (const QString& statement : {sql.tasks, sql.recurrentTasks}) {
                ForEachRow(statement, [&](CRecordsetU& rs) {
                    s_Task task;
                    s_Registration reg;
                    s_ObjectRelation2 link;
                    int column = 0;
                    tasks.DB2Row(task, rs, column);
                    registrations.DB2Row(reg, rs, column);
                    // The link is read last, matching its place at the end of the SELECT list. The
                    // join is an outer one, so its columns are NULL for a task without a link to
                    // the person.
                    relations.DB2Row(link, rs, column);
                    AddTask(reg, task, link);
                });
            }
        }
        if (m_showOpportunities)
            ForEachRecord(sql.opportunities, *State().opportunities, registrations,
                          [&](const s_Registration& reg, const s_Opportunity& deal) { AddOpportunity(reg, deal); });
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QStringLiteral("CDiaryBase::Init"), LogLevel::Error, u"%s", e.m_strError);
        return 0;
    }
    return 1;
}

CDiaryBase::Statements CDiaryBase::GetStatements() const
{
    Statements sql;
    CDynDatabase* facade = State().facade;
    if (!facade)
        return sql;
    CDAOTabRegistration& registrations = facade->m_tabRegistration;
    CDAOTabObjectRelation2& relations = facade->m_tabObjectRelation2;
    const QString from = Timestamp2SQL(m_from);
    const QString to = Timestamp2SQL(m_to);
    const QString person = QString::number(m_personID);
    const QString personRID = QString::number(m_personRID);
    if (m_showNotes) {
        CDAOTabNote& notes = *State().notes;
        // The period and person conditions here are repeated in AddNote, so a change to one side
        // needs the same change to the other. All values go into a single arg call, which replaces
        // the markers in one pass and leaves a percent sign inside an inserted value alone.
        sql.notes = QStringLiteral("SELECT %1, %2 FROM %3 t, %4 r WHERE t.REG_ID = r.ID AND t.REMIND_RESPONSIBLE = %5 "
                                   "AND t.REMIND_DATE IS NOT NULL AND t.REMIND_DATE >= '%6' AND t.REMIND_DATE <= '%7'")
                        .arg(Columns(notes.GetColumns(), "t."), Columns(registrations.GetColumns(), "r."),
                             notes.GetTableName(), registrations.GetTableName(), person, from, to);
    }
    if (m_showTasks) {
        CDAOTabTask& tasks = *State().tasks;
        // Only the person's own link is joined, so a task comes once however
        // many records it is linked to. DURATION counts minutes (a timestamp
        // plus a number would add days); a task without DURATION lasts 0 minutes.
        const QString select =
            QStringLiteral("SELECT %1, %2, %3 FROM %4 t, %5 r LEFT OUTER JOIN %6 rel ON r.ID = rel.REG_ID "
                           "AND rel.REL_INDEX = %7 AND rel.LINK_REG_ID = %8 ")
                .arg(Columns(tasks.GetColumns(), "t."), Columns(registrations.GetColumns(), "r."),
                     Columns(relations.GetColumns(), "rel."), tasks.GetTableName(), registrations.GetTableName(),
                     relations.GetTableName(), QString::number(TaskLinkIndex), personRID);
        // The outer join keeps tasks that have no link, so they can still match through
        // RESPONSIBLE or SUPERVISOR; a linked task matches even when both name somebody else.
        const QString whose =
            QStringLiteral("AND (t.RESPONSIBLE = %1 OR t.SUPERVISOR = %1 OR rel.LINK_REG_ID = %2)").arg(person, personRID);
        sql.tasks = select
            + QStringLiteral("WHERE t.REG_ID = r.ID AND t.\"DATE\" <= '%1' "
                             "AND DATEADD(COALESCE(t.DURATION, 0) MINUTE TO t.\"DATE\") >= '%2' AND r.OTYPE <> %3 ")
                  .arg(to, from, QString::number(TASK_KIND_RECURRENT))
            + whose;
        // Tests the series as a whole, from REC_START to REC_END, against the period. Which days
        // really carry an occurrence is worked out later in AddRecurrentTask.
        sql.recurrentTasks = select
            + QStringLiteral("WHERE t.REG_ID = r.ID AND t.\"REC_START\" <= '%1' "
                             "AND DATEADD(COALESCE(t.DURATION, 0) MINUTE TO t.\"REC_END\") >= '%2' AND r.OTYPE = %3 ")
                  .arg(to, from, QString::number(TASK_KIND_RECURRENT))
            + whose;
    }
    if (m_showOpportunities) {
        CDAOTabOpportunity& deals = *State().opportunities;
        sql.opportunities =
            QStringLiteral("SELECT %1, %2 FROM %3 t, %4 r WHERE t.REG_ID = r.ID AND t.REMIND_DATE IS NOT NULL "
                           "AND t.REMIND_DATE >= '%5' AND t.REMIND_DATE <= '%6' AND (t.RESPONSIBLE = %7 OR t.CLIENT = %7)")
                .arg(Columns(deals.GetColumns(), "t."), Columns(registrations.GetColumns(), "r."),
                     deals.GetTableName(), registrations.GetTableName(), from, to, person);
    }
    return sql;
}

s_DiaryItem CDiaryBase::NewItem(const s_Registration& reg) const
{
    s_DiaryItem item;
    item.registration = reg;
    // The object type is looked up by the registration's OID and OTYPE; without a facade it keeps
    // its default value.
    if (CDynDatabase* facade = State().facade)
        facade->m_tabObjectType.Find(facade->m_database, reg.OID, reg.OTYPE, &item.objectType);
    return item;
}

int CDiaryBase::Upsert(bool qualifies, const s_Registration& reg, s_DiaryItem&& item)
{
    // The single place where the Add methods change the store. Example: with items at positions 0,
    // 1 and 2, dropping the second blanks slot 1 and leaves the third at 2; if the dropped record
    // qualifies again, it gets position 3, not its old slot.
    const auto found = m_index.find(reg.ID);
    if (qualifies) {
        if (found == m_index.end()) {
            // The size before push_back is the position the new item is about to take, so the
            // index entry has to be made first.
            m_index.emplace(reg.ID, m_items.size());
            m_items.push_back(std::move(item));
        } else {
            m_items[found->second] = std::move(item);
        }
        return 1;
    }
    if (found == m_index.end())
        return 0;
    // The slot stays, empty and without key, so that no position moves.
    m_items[found->second] = s_DiaryItem {};
    m_index.erase(found);
    return 1;
}

bool CDiaryBase::IsPerson(std::int64_t a, std::int64_t b, const s_ObjectRelation2& link) const
{
    // A link counts only when the person's rID is known; otherwise a link whose LINK_REG_ID is 0
    // would match everyone.
    return m_personID == a || m_personID == b || (m_personRID != 0 && link.LINK_REG_ID == m_personRID);
}

int CDiaryBase::AddNote(const s_Registration& reg, const s_Note& note)
{
    // Tested here as well as in the SQL, because OnRecordChanged hands in records that no
    // statement has filtered. A note with ID 0 stands for a record that is gone and leads to the
    // removal of its item.
    const bool qualifies = note.ID != 0 && note.REMIND_RESPONSIBLE == m_personID && !note.REMIND_DATE.IsNull()
        && Ms(m_from) <= Ms(note.REMIND_DATE) && Ms(note.REMIND_DATE) <= Ms(m_to);
    if (!qualifies)
        return Upsert(false, reg, {});
    s_DiaryItem item = NewItem(reg);
    item.note = note;
    return Upsert(true, reg, std::move(item));
}

int CDiaryBase::AddOpportunity(const s_Registration& reg, const s_Opportunity& opportunity)
{
    const bool qualifies = opportunity.ID != 0 && (m_personID == opportunity.RESPONSIBLE || m_personID == opportunity.CLIENT)
        && !opportunity.REMIND_DATE.IsNull() && Ms(m_from) <= Ms(opportunity.REMIND_DATE)
        && Ms(opportunity.REMIND_DATE) <= Ms(m_to);
    if (!qualifies)
        return Upsert(false, reg, {});
    s_DiaryItem item = NewItem(reg);
    item.opportunity = opportunity;
    return Upsert(true, reg, std::move(item));
}

int CDiaryBase::AddTask(const s_Registration& reg, const s_Task& task, const s_ObjectRelation2& link)
{
    // The kind comes from the registration, not the task. Both kinds use the same key, so a task
    // that changes its kind replaces its former item.
    if (reg.OTYPE == TASK_KIND_RECURRENT)
        return AddRecurrentTask(reg, task, link);
    // A NULL DURATION reads as 0 minutes.
    const std::int64_t duration = static_cast<std::int64_t>(task.DURATION) * MsPerMinute;
    // The task qualifies when its span touches the period. One that starts at 23:30 on the day
    // before and lasts 60 minutes ends at 00:30 on the first day and is kept.
    const bool qualifies = task.ID != 0 && !task.DATE.IsNull() && Ms(task.DATE) <= Ms(m_to)
        && Ms(task.DATE) + duration >= Ms(m_from) && IsPerson(task.RESPONSIBLE, task.SUPERVISOR, link);
    if (!qualifies)
        return Upsert(false, reg, {});
    s_DiaryItem item = NewItem(reg);
    item.task = task;
    return Upsert(true, reg, std::move(item));
}

int CDiaryBase::AddRecurrentTask(const s_Registration& reg, const s_Task& task, const s_ObjectRelation2& link)
{
    // Widened before multiplying: 35792 minutes already give 2147520000 ms, more than 32 signed
    // bits hold.
    const std::int64_t duration = static_cast<std::int64_t>(task.DURATION) * MsPerMinute;
    const std::int64_t remind = static_cast<std::int64_t>(task.REMIND) * MsPerMinute;
    // REMIND moves the start of the series forward in time: with REC_START at 00:10 on the day
    // after the period and a REMIND of 15, the compared moment is 23:55 on the last day, so the
    // task qualifies.
    const bool qualifies = task.ID != 0 && !task.REC_START.IsNull() && !task.REC_END.IsNull()
        && Ms(task.REC_START) - remind <= Ms(m_to) && Ms(task.REC_END) + duration >= Ms(m_from)
        && IsPerson(task.RESPONSIBLE, task.SUPERVISOR, link);
    if (!qualifies)
        return Upsert(false, reg, {});
    s_DiaryItem item = NewItem(reg);
    item.task = task;
    // The overrides must be loaded before any occurrence is added, since each occurrence stores an
    // index into this array.
    if (State().recurrences && State().facade)
        State().recurrences->Find(State().facade->m_database, task.ID, &item.overrides);
    // Gives the first override with exactly this date, or -1. It reads the array inside item, so
    // it may be used only until item is moved into the store.
    const auto overrideOf = [&](const CTimestamp& date) {
        for (std::size_t i = 0; i < item.overrides.size(); ++i)
            if (Ms(item.overrides[i].DATE) == Ms(date))
                return static_cast<int>(i);
        return -1;
    };
    if (m_filter.flags & DIARY_EVERY_OCCURRENCE) {
        // The days of the period the rule gives, each tested directly, so
        // that an old REC_START costs nothing and a damaged rule (no step, no
        // weekday) cannot run on.
        s_Task rule = task;
        CDBTimestamp day = task.REC_START;
        day.SetDayMinutes(task.DATE.GetDayMinutes());
        // Cuts the period to the life of the series. With a period of days 100 to 106, a REC_START
        // on 103 and a REC_END on 200, only days 103 to 106 are tested.
        const std::int64_t first = std::max(TimestampDayNumber(m_from), TimestampDayNumber(task.REC_START));
        const std::int64_t last = std::min(TimestampDayNumber(m_to), TimestampDayNumber(task.REC_END));
        for (std::int64_t d = first; d <= last; ++d) {
            const CDBTimestamp candidate = DayNumberToTimestamp(d, day);
            if (IsOccurrence(&rule, candidate))
                item.occurrences.push_back({candidate, overrideOf(candidate)});
        }
    } else {
        item.occurrences.push_back({task.DATE, overrideOf(task.DATE)});
    }
    return Upsert(true, reg, std::move(item));
}

int CDiaryBase::OnRecordChanged(const s_Registration& changed)
{
    CDynDatabase* facade = State().facade;
    if (!facade)
        return 0;
    const bool considered = (changed.OID == daoNOTE && m_showNotes) || (changed.OID == daoTASK && m_showTasks)
        || (changed.OID == daoOPPORTUNITY && m_showOpportunities);
    if (!considered)
        return 0;
    CExtDatabase& db = facade->m_database;
    // A set lowest bit in TYPE means the record no longer counts as present. The id then stays 0,
    // nothing is read, and the empty record makes the Add method drop the item.
    const bool present = (changed.TYPE & 1) == 0;
    const std::int64_t id = present ? facade->rID2ID(changed.ID, true) : 0;
    switch (changed.OID) {
    case daoNOTE: {
        s_Note note;
        if (id > 0)
            State().notes->GetElement(db, id, note);
        return AddNote(changed, note);
    }
    case daoTASK: {
        s_Task task;
        s_ObjectRelation2 link;
        // The link is looked up only for a task that was really read, and for the same person and
        // link index as in the join of GetStatements, so reloading and following a change judge
        // the link alike.
        if (id > 0 && State().tasks->GetElement(db, id, task))
            facade->m_tabObjectRelation2.Find(db, task.REG_ID, m_personRID, TaskLinkIndex, &link);
        return AddTask(changed, task, link);
    }
    // Only opportunities get here, as the check above has turned away every other OID.
    default: {
        s_Opportunity deal;
        if (id > 0)
            State().opportunities->GetElement(db, id, deal);
        return AddOpportunity(changed, deal);
    }
    }
}

const s_DiaryItem* CDiaryBase::FindItem(std::int64_t rID) const
{
    const auto found = m_index.find(rID);
    // The pointer leads into m_items and may dangle once an item is added or Init runs again, so
    // callers should look the item up anew rather than keep it.
    return found == m_index.end() ? nullptr : &m_items[found->second];
}

bool CDiaryBase::IsInPeriod(const CTimestamp& t) const { return Ms(m_from) <= Ms(t) && Ms(t) <= Ms(m_to); }
