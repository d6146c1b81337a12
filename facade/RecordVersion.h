// A record's version, its "Last changed" (REGISTRATION.DATA_CHANGE, which the
// database moves on with every write of the record's rows), as a save that
// must not overwrite another user's change uses it: it remembers the
// version it started from and writes only while the record is still at it.
#pragma once

#include "core/CTimestamp.h"

#include <QString>

#include <cstdint>

class CExtDatabase;

namespace zq::facade {

struct RecordVersion {
    bool found = false;  // the record is registered
    CTimestamp changed;  // DATA_CHANGE, to the millisecond
    QString login;       // who wrote it last (DATA_CHANGE_LOGIN)
    // Where this connection's latest run of writes of the record began, when
    // they made the version above (each on top of the one before; null when
    // another connection wrote it last): what the record was before this
    // program's own writes.
    CTimestamp ownSince;
};

// The version the database holds now (never a cache's copy).
RecordVersion ReadRecordVersion(CExtDatabase& db, std::int64_t rID);

// The versions this program's own saves left a record at (per connection):
// a form of the record that loaded before such a save (another page of the
// same window saved) takes it as its own, not as another user's change.
void NoteOwnVersion(const CExtDatabase& db, std::int64_t rID, const RecordVersion& version);
bool IsOwnVersion(const CExtDatabase& db, std::int64_t rID, const RecordVersion& version);

// Whether the record went from `loaded` (what a form shows) to `now` by this
// program's own doing only: `now` is a version its saves noted, or this
// connection's latest run of writes made it and `loaded` is one of that run's
// versions or the one it began from (a page of the window linked the
// record). A run of its writes that began on another user's change after
// `loaded` is none of it.
bool ReachedByOwnWrites(const CExtDatabase& db, std::int64_t rID, const RecordVersion& now, const CTimestamp& loaded);

// "This record was changed by ANNA at 13.12.2026 14:03:12 ..." (the start of
// what the user is asked when a save finds another version).
QString ChangedByText(const RecordVersion& version);

// While it lives, the database refuses a write of the record through this
// connection, in the writing statement, unless the record is still at
// `expected` or at the version the save's own last stored write left
// through this connection while the guard lived (one that was undone, a
// write that waited for another's lock among them, left none; one made
// before the guard, on top of another's change, is not the save's). The
// refusal reads "The record was changed by
// LOGIN at TIME." Nothing is set for a null version or on a database other
// than Firebird.
class RecordVersionGuard
{
public:
    RecordVersionGuard(CExtDatabase& db, std::int64_t rID, const CTimestamp& expected);
    ~RecordVersionGuard();
    RecordVersionGuard(const RecordVersionGuard&) = delete;
    RecordVersionGuard& operator=(const RecordVersionGuard&) = delete;

    // The version the record is expected at now: the one given, or the one
    // the save's own last stored write left (null when nothing is set).
    CTimestamp Expected() const;

private:
    void Set(const QString& value);
    // The session's name of the version the save's own last write left.
    QString SavedName() const;
    CExtDatabase& m_db;
    QString m_name;
    std::int64_t m_rID = 0;
    CTimestamp m_expected;
    bool m_set = false;
};

} // namespace zq::facade
