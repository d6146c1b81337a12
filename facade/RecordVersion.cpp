// A record's version: read, noted as the program's own, named in a question,
// and the database's guard of a save that starts from it.
#include "facade/RecordVersion.h"

#include "catalogue/RowVersion.h"
#include "core/CAppLog.h"
#include "core/CException.h"
#include "core/db/CExtDatabase.h"

#include <QStringList>

#include <map>
#include <mutex>
#include <utility>


namespace zq::facade {

namespace {

// Keyed by the connection's session: another connection (or a later session
// of the same one) never takes these versions as its own.
std::mutex g_ownMutex;
std::map<std::pair<std::uint64_t, std::int64_t>, std::int64_t> g_own;  // the version's milliseconds

} // namespace

void NoteOwnVersion(const CExtDatabase& db, std::int64_t rID, const RecordVersion& version)
{
    if (!version.found || version.changed.IsNull())
        return;
    std::lock_guard lock(g_ownMutex);
    g_own[{db.SessionId(), rID}] = Timestamp2SignedMs(version.changed);
}

bool IsOwnVersion(const CExtDatabase& db, std::int64_t rID, const RecordVersion& version)
{
    std::lock_guard lock(g_ownMutex);
    const auto it = g_own.find({db.SessionId(), rID});
    return version.found && it != g_own.end() && it->second == Timestamp2SignedMs(version.changed);
}

RecordVersion ReadRecordVersion(CExtDatabase& db, std::int64_t rID)
{
    RecordVersion version;
    if (rID <= 0 || db.GetDbType() != CExtDatabase::Firebird)
        return version;
    // As text: the recordset's timestamps and the server's agree to the millisecond.
    // With whether this connection wrote it last and its run of writes
    // (the registration's after-update trigger keeps "rID:FROM>TO").
    const QString row = db.SQL2String(
        QStringLiteral("SELECT IIF(WRITER_CONNECTION = CURRENT_CONNECTION, '1', '0') || "
                       "COALESCE(CAST(DATA_CHANGE AS VARCHAR(30)), '') || '|' || "
                       "COALESCE(TRIM(DATA_CHANGE_LOGIN), '') || '|' || "
                       "COALESCE(RDB$GET_CONTEXT('USER_SESSION', 'ZQ_OWN_CHAIN'), '') FROM REGISTRATION WHERE ID = ?"),
        false, {zq::db::QueryParam::Int64(rID)});
    const QStringList parts = row.split(QLatin1Char('|'));
    if (parts.size() != 3 || parts[0].isEmpty())
        return version;
    const QString changed = parts[0].mid(1);
    version.found = true;
    version.login = parts[1];
    version.changed = zq::catalogue::ParseServerTime(changed);
    const QString head = QString::number(rID) + QLatin1Char(':');
    const QString& chain = parts[2];
    const qsizetype arrow = chain.indexOf(QLatin1Char('>'));
    if (parts[0].front() == QLatin1Char('1') && chain.startsWith(head) && arrow > 0 && chain.mid(arrow + 1) == changed)
        version.ownSince = zq::catalogue::ParseServerTime(chain.mid(head.size(), arrow - head.size()));
    return version;
}

bool ReachedByOwnWrites(const CExtDatabase& db, std::int64_t rID, const RecordVersion& now, const CTimestamp& loaded)
{
    if (!now.found)
        return false;
    if (IsOwnVersion(db, rID, now))
        return true;
    if (now.ownSince.IsNull() || loaded.IsNull())
        return false;
    // Versions only grow, and every one of the run after where it began is
    // this connection's: a form that loaded one of them (or the one it
    // began from) has seen every change of others.
    const std::int64_t at = Timestamp2SignedMs(loaded);
    return Timestamp2SignedMs(now.ownSince) <= at && at <= Timestamp2SignedMs(now.changed);
}

QString ChangedByText(const RecordVersion& version)
{
    return QStringLiteral("This record was changed by %1 at %2 after you opened it.")
        .arg(version.login.isEmpty() ? QStringLiteral("another user") : version.login,
             version.changed.Format(TS_DATETIME));
}

RecordVersionGuard::RecordVersionGuard(CExtDatabase& db, std::int64_t rID, const CTimestamp& expected)
    : m_db(db), m_name(QStringLiteral("ZQ_EXPECT_%1").arg(rID))
{
    if (rID <= 0 || expected.IsNull() || db.GetDbType() != CExtDatabase::Firebird)
        return;
    m_rID = rID;
    Set(QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03u", expected.year, expected.month, expected.day,
                          expected.hour, expected.minute, expected.second, expected.fraction / 1000000u));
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

CTimestamp RecordVersionGuard::Expected() const
{
    if (!m_set)
        return {};
    // What the database takes for the save's own (ZQ_AS_EXPECTED): the
    // version its last stored write left, written by this connection and
    // noted under this expectation; else the version the save started from.
    const CTimestamp own = zq::catalogue::ParseServerTime(m_db.SQL2String(
        QStringLiteral("SELECT CAST(DATA_CHANGE AS VARCHAR(30)) FROM REGISTRATION WHERE ID = ? "
                       "AND WRITER_CONNECTION = CURRENT_CONNECTION AND RDB$GET_CONTEXT('USER_SESSION', ?) = "
                       "RDB$GET_CONTEXT('USER_SESSION', ?) || '>' || CAST(DATA_CHANGE AS VARCHAR(30))"),
        true, {zq::db::QueryParam::Int64(m_rID), zq::db::QueryParam::Text(SavedName()),
               zq::db::QueryParam::Text(m_name)}));
    return own.IsNull() ? m_expected : own;
}

QString RecordVersionGuard::SavedName() const
{
    return QStringLiteral("ZQ_SAVED_%1").arg(m_rID);
}

void RecordVersionGuard::Set(const QString& value)
{
    // A session's value: the save may run several transactions of its own.
    // What an earlier save noted as its own goes with it.
    zq::db::QueryParams params{zq::db::QueryParam::Text(m_name)};
    params.push_back(value.isEmpty() ? zq::db::QueryParam::Null() : zq::db::QueryParam::Text(value));
    params.push_back(zq::db::QueryParam::Text(SavedName()));
    m_db.SQL2String(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', ?, ?) + "
                                   "RDB$SET_CONTEXT('USER_SESSION', ?, NULL) FROM RDB$DATABASE"),
                    true, params);
}

} // namespace zq::facade
