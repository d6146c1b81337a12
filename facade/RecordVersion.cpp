// A record's version: read, told as this connection's own doing, named in a
// question, and the database's guard of a save that starts from it.
#include "facade/RecordVersion.h"

#include "catalogue/RowVersion.h"
#include "core/CAppLog.h"
#include "core/CException.h"
#include "core/db/CExtDatabase.h"

namespace zq::facade {

RecordVersion ReadRecordVersion(CExtDatabase& db, std::int64_t rID)
{
    RecordVersion version;
    if (rID <= 0 || db.GetDbType() != CExtDatabase::Firebird)
        return version;
    // One text: the version, the time (as text, which the recordset's
    // timestamps and the server's agree on to the millisecond), where this
    // connection's run of writes that made the version began, and the login
    // (last: a quoted login may hold any character).
    const QString row = db.SQL2String(
        QStringLiteral("SELECT r.DATA_VERSION || '|' || COALESCE(CAST(r.DATA_CHANGE AS VARCHAR(30)), '') || '|' || "
                       "COALESCE((SELECT FIRST 1 w.FROM_VERSION FROM ZQ_OWN_WRITE w WHERE w.RID = r.ID "
                       "AND w.TO_VERSION = r.DATA_VERSION), '') || '|' || COALESCE(TRIM(r.DATA_CHANGE_LOGIN), '') "
                       "FROM REGISTRATION r WHERE r.ID = ?"),
        true, {zq::db::QueryParam::Int64(rID)});
    const qsizetype first = row.indexOf(QLatin1Char('|'));
    const qsizetype second = first < 0 ? -1 : row.indexOf(QLatin1Char('|'), first + 1);
    const qsizetype third = second < 0 ? -1 : row.indexOf(QLatin1Char('|'), second + 1);
    if (third < 0)
        return version;
    bool ok = false;
    version.token = row.left(first).toLongLong(&ok);
    if (!ok)
        return version;
    version.found = true;
    version.changed = zq::catalogue::ParseServerTime(row.mid(first + 1, second - first - 1));
    if (const QString since = row.mid(second + 1, third - second - 1); !since.isEmpty())
        version.ownSince = since.toLongLong();
    version.login = row.mid(third + 1);
    return version;
}

bool ReachedByOwnWrites(const RecordVersion& now, std::int64_t loaded)
{
    // A record's versions grow along its history, and every one of the run
    // after where it began is this connection's: a form that loaded one of
    // them (or the one it began from) has seen every change of others.
    return now.found && now.ownSince && *now.ownSince <= loaded && loaded <= now.token;
}

bool IsOwnWrite(CExtDatabase& db, std::int64_t rID, std::int64_t token)
{
    if (rID <= 0 || db.GetDbType() != CExtDatabase::Firebird)
        return false;
    return db.SQL(QStringLiteral("SELECT COUNT(*) FROM ZQ_OWN_WRITE WHERE RID = ? AND FROM_VERSION < ? "
                                 "AND TO_VERSION >= ?"),
                  true,
                  {zq::db::QueryParam::Int64(rID), zq::db::QueryParam::Int64(token), zq::db::QueryParam::Int64(token)})
        > 0;
}

QString ChangedByText(CExtDatabase& db, std::int64_t rID, const RecordVersion& version)
{
    QString login = version.login;
    CTimestamp changed = version.changed;
    // A run of this program's own writes lies on top of the change unseen:
    // ZQ_OWN_WRITE noted who made the version it began from, and when.
    if (version.ownSince && db.GetDbType() == CExtDatabase::Firebird) {
        const QString row = db.SQL2String(
            QStringLiteral("SELECT FIRST 1 COALESCE(CAST(FROM_CHANGE AS VARCHAR(30)), '') || '|' || "
                           "COALESCE(TRIM(FROM_LOGIN), '') FROM ZQ_OWN_WRITE WHERE RID = ? AND TO_VERSION = ?"),
            false, {zq::db::QueryParam::Int64(rID), zq::db::QueryParam::Int64(version.token)});
        if (const qsizetype bar = row.indexOf(QLatin1Char('|')); bar > 0) {
            changed = zq::catalogue::ParseServerTime(row.left(bar));
            login = row.mid(bar + 1);
        }
    }
    return QStringLiteral("This record was changed by %1 at %2 after you opened it.")
        .arg(login.isEmpty() ? QStringLiteral("another user") : login, changed.Format(TS_DATETIME));
}

RecordVersionGuard::RecordVersionGuard(CExtDatabase& db, std::int64_t rID, std::int64_t expected)
    : m_db(db), m_name(QStringLiteral("ZQ_EXPECT_%1").arg(rID))
{
    if (rID <= 0 || db.GetDbType() != CExtDatabase::Firebird)
        return;
    m_rID = rID;
    Set(QString::number(expected));
    m_set = true;
    m_expected = expected;
    // The database now guards every row of the record: the writers' own
    // check of a row's version gives way to it (an overwrite the user chose).
    zq::catalogue::HoldRecordVersion(db, rID, true);
}

RecordVersionGuard::~RecordVersionGuard()
{
    if (!m_set)
        return;
    zq::catalogue::HoldRecordVersion(m_db, m_rID, false);
    try {
        Set(QString());
    } catch (const CException& e) {
        zq::RootLog().LogSource(QStringLiteral("RecordVersionGuard"), LogLevel::Error, u"%s", e.GetMessage());
    }
}

std::optional<std::int64_t> RecordVersionGuard::Expected() const
{
    if (!m_set)
        return std::nullopt;
    // What the database takes for the save's own (ZQ_AS_EXPECTED).
    const RecordVersion now = ReadRecordVersion(m_db, m_rID);
    return ReachedByOwnWrites(now, m_expected) ? now.token : m_expected;
}

void RecordVersionGuard::Set(const QString& value)
{
    // A session's value: the save may run several transactions of its own.
    zq::db::QueryParams params{zq::db::QueryParam::Text(m_name)};
    params.push_back(value.isEmpty() ? zq::db::QueryParam::Null() : zq::db::QueryParam::Text(value));
    m_db.SQL2String(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', ?, ?) FROM RDB$DATABASE"), true, params);
}

} // namespace zq::facade
