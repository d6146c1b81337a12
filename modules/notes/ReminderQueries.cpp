// The reminder queries: notes with a reminder (SET0 bit 1) of given owners.
#include "modules/notes/ReminderQueries.h"

#include "modules/notes/NotesModule.h"
#include "modules/notes/NotesTables.h"

#include "core/db/LikeAsTyped.h"
#include "facade/CDynDatabase.h"

#include <QStringList>

namespace zq::notes {

namespace {

// "SELECT <columns> FROM REGISTRATION r LEFT JOIN NOTE t ..." up to the
// reminder bit; Firebird has no & operator. The owners' note registrations
// are read first (by their owner and table indexes) and each note by its
// registration, so the first rows come at once however many notes others
// own. The outer join keeps that order: an inner join is ordered by the
// index statistics, which the engine computes only when an index is made
// (on an empty table), and then reads every note first. The reminder bit
// drops registrations without a note row.
QString ReminderStatement(CDAOTabNote& notes, const CExtDatabase& db, const QString& ownerIDs, const QString& columns)
{
    const QString reminder = db.GetDbType() == CExtDatabase::Firebird
        ? QStringLiteral("BIN_AND(t.SET0, %1) > 0").arg(NoteReminder)
        : QStringLiteral("t.SET0 & %1 > 0").arg(NoteReminder);
    return QStringLiteral("SELECT %1 FROM REGISTRATION r LEFT JOIN %2 t ON t.REG_ID = r.ID "
                          "WHERE r.OWNERU IN (%3) AND r.OID = %4 AND %5")
        .arg(columns, notes.GetTableName(), ownerIDs, QString::number(notes.GetTableID()), reminder);
}

// The note's own columns, each with "t.".
QString NoteColumns(CDAOTabNote& notes)
{
    return CExtDatabase::PrefixColumns(notes.GetColumns(), QStringLiteral("t."), QStringLiteral(","));
}

// Appends the notes of the statement; 1, or 0 after a database error
// (logged under `operation`, shown).
int ReadNotes(const char16_t* operation, const QString& sql, zq::db::QueryParams params, CNoteArray& result)
{
    CDAOTabNote* notes = State().notes;
    CDynDatabase* facade = State().facade;
    if (!notes || !facade) {
        ModuleLog().LogSource(QString::fromUtf16(operation), LogLevel::Error, u"not connected");
        return 0;
    }
    try {
        CRecordsetU rs(&facade->m_database);
        rs.SetQueryParams(std::move(params));
        rs.SetRowsetSize(25);
        rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly | CRecordset::useMultiRowFetch);
        while (!rs.IsEOF()) {
            s_Note note;
            int column = 0;
            notes->DB2Row(note, rs, column);
            result.push_back(note);
            rs.MoveNext();
        }
    } catch (const CDBException& e) {
        ModuleLog().LogSource(QString::fromUtf16(operation), LogLevel::Info, u"%s", e.m_strError);
        e.ReportError();
        return 0;
    }
    return 1;
}

} // namespace

QString OwnerIDList(CDynDatabase& facade, const CExtStringArray& owners)
{
    QStringList ids;
    for (const QString& rid : owners)
        ids.append(QString::number(facade.RID2ID(rid, true)));
    return ids.join(u',');
}

s_ReminderQuery OverdueQuery(const CExtStringArray& owners, CTimestamp from, CTimestamp to, const QString& columns)
{
    const QString ownerIDs = OwnerIDList(*State().facade, owners);
    // Nobody owns nothing: no statement with an empty IN list.
    if (ownerIDs.isEmpty())
        return {};
    QString sql = ReminderStatement(*State().notes, State().facade->m_database, ownerIDs, columns);
    // The bounds are numbers of the caller's timestamps, never outside text.
    if (!from.IsNull())
        sql += QStringLiteral(" AND t.REMIND_DATE >= '%1'").arg(Timestamp2SQL(from));
    if (!to.IsNull())
        sql += QStringLiteral(" AND t.REMIND_DATE <= '%1'").arg(Timestamp2SQL(to));
    return {sql, {}};
}

s_ReminderQuery TextQuery(const CExtStringArray& owners, const QString& text, const QString& columns)
{
    const QString ownerIDs = OwnerIDList(*State().facade, owners);
    if (ownerIDs.isEmpty())
        return {};
    const auto pattern = zq::db::LikeContainsAsTyped(text, zq::db::LikeColumn::Stored);
    return {ReminderStatement(*State().notes, State().facade->m_database, ownerIDs, columns)
                + QStringLiteral(" AND t.TEXT LIKE ?%1").arg(QLatin1String(zq::db::LikeEscape)),
            {*pattern}};
}

int GetOverdue(const CExtStringArray* owners, CTimestamp from, CTimestamp to, CNoteArray* result)
{
    if (!result || !State().facade || !State().notes)
        return 0;
    const s_ReminderQuery query = owners ? OverdueQuery(*owners, from, to, NoteColumns(*State().notes)) : s_ReminderQuery {};
    if (query.sql.isEmpty())
        return 1;
    return ReadNotes(u"GetOverdue", query.sql, query.params, *result);
}

int GetReminders(const CExtStringArray* owners, const QString& text, CNoteArray* result)
{
    if (!result || !State().facade || !State().notes)
        return 0;
    const s_ReminderQuery query = owners ? TextQuery(*owners, text, NoteColumns(*State().notes)) : s_ReminderQuery {};
    if (query.sql.isEmpty())
        return 1;
    return ReadNotes(u"GetReminders", query.sql, query.params, *result);
}

} // namespace zq::notes
