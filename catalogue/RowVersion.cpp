// The version a whole row is written back at, and the refusal of a row changed since.
#include "catalogue/RowVersion.h"

#include "core/db/CDBException.h"
#include "core/db/CExtDatabase.h"

#include <QDateTime>

#include <mutex>
#include <set>
#include <utility>

namespace zq::catalogue {

namespace {

// A table name cannot be bound as a "?" parameter, so it is quoted into the statement, and a quote
// inside is doubled: A"B becomes "A""B". Firebird compares quoted names with case, so the name
// must be spelled as stored.
QString Quoted(const QString& table) { return QLatin1Char('"') + QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

// Keyed by the connection's session, never by its address (see
// CExtDatabase::SessionId).
std::mutex g_heldMutex;
// A set and not a counter: holding a record twice and releasing it once ends the hold.
std::set<std::pair<std::uint64_t, std::int64_t>> g_held;

bool IsHeld(const CExtDatabase& db, std::int64_t rID)
{
    std::lock_guard lock(g_heldMutex);
    return g_held.count({db.SessionId(), rID}) != 0;
}

} // namespace

CTimestamp ParseServerTime(const QString& text)
{
    // The format reads three digits of a second, while Firebird sends four, so the text is cut to
    // 23 characters: "2026-12-13 14:03:12.1230" is read up to ".123".
    const QDateTime when = QDateTime::fromString(text.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!when.isValid())
        return {};
    const QDate d = when.date();
    const QTime t = when.time();
    // Milliseconds become billionths of a second: 123 gives 123000000.
    return CTimestamp(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(),
                      static_cast<std::uint32_t>(t.msec()) * 1000000u);
}

void HoldRecordVersion(const CExtDatabase& db, std::int64_t rID, bool held)
{
    std::lock_guard lock(g_heldMutex);
    if (held)
        g_held.insert({db.SessionId(), rID});
    else
        g_held.erase({db.SessionId(), rID});
}

CTimestamp RowUpdateTime(CExtDatabase& db, const QString& table, std::int64_t id)
{
    return ParseServerTime(db.SQL2String(QStringLiteral("SELECT CAST(UPDATE_TIME AS VARCHAR(30)) FROM %1 WHERE ID = ?")
                                             .arg(Quoted(table)),
                                         true, {zq::db::QueryParam::Int64(id)}));
}

void RequireRowUnchanged(CExtDatabase& db, const QString& table, std::int64_t id, const CTimestamp& readAt)
{
    if (readAt.IsNull() || id <= 0 || db.GetDbType() != CExtDatabase::Firebird)
        return;
    const QString stored = db.SQL2String(
        QStringLiteral("SELECT COALESCE(CAST(UPDATE_TIME AS VARCHAR(30)), '') FROM %1 WHERE ID = ? WITH LOCK").arg(Quoted(table)),
        true, {zq::db::QueryParam::Int64(id)});
    // Empty when the row is gone or its UPDATE_TIME is NULL; either way there is nothing to
    // compare.
    if (stored.isEmpty())
        return;
    const CTimestamp now = ParseServerTime(stored);
    // `now` is exact to the millisecond only, so `readAt` must be no finer, or an unchanged row
    // would count as changed.
    if (now == readAt)
        return;
    // Every table this is asked for has registered rows (REG_ID).
    const QString owner = db.SQL2String(
        QStringLiteral("SELECT COALESCE(t.REG_ID, 0) || '|' || COALESCE(TRIM(r.DATA_CHANGE_LOGIN), '') FROM %1 t "
                       "LEFT JOIN REGISTRATION r ON r.ID = t.REG_ID WHERE t.ID = ?")
            .arg(Quoted(table)),
        true, {zq::db::QueryParam::Int64(id)});
    // The answer looks like "12000000345|LOGIN": the part before the bar is the record to look up
    // among the held ones, the rest names who changed it. Without an answer `bar` is -1 and the
    // message says "another user".
    const qsizetype bar = owner.indexOf(QLatin1Char('|'));
    if (bar > 0 && IsHeld(db, owner.left(bar).toLongLong()))
        return;
    const QString who = bar >= 0 ? owner.mid(bar + 1) : QString();
    CDBException e(SQL_ERROR);
    e.m_strError = QStringLiteral("The record was changed by %1 at %2.")
                       .arg(who.isEmpty() ? QStringLiteral("another user") : who, now.Format(TS_DATETIME));
    throw e;
}

} // namespace zq::catalogue
