// A record's version (REGISTRATION.DATA_VERSION, a token the database takes
// from a sequence of its own at every write of the record's rows, so that
// no two writes give the same one), as a save that must not overwrite
// another user's change uses it: it remembers the version it started from
// and writes only while the record is still at it, or at one this
// connection's own writes took it to since.
#pragma once

#include "core/CTimestamp.h"

#include <QString>

#include <cstdint>
#include <optional>

class CExtDatabase;

namespace zq::facade {

struct RecordVersion {
    bool found = false;     // the record is registered
    std::int64_t token = 0; // DATA_VERSION
    CTimestamp changed;     // when (DATA_CHANGE, "Last changed")
    QString login;          // who wrote it last (DATA_CHANGE_LOGIN)
    // Where this connection's latest run of stored writes of the record
    // began, when that run made the version above (none when another
    // connection wrote it last): what the record was before this program's
    // own writes.
    std::optional<std::int64_t> ownSince;
};

// The version the database holds now (never a cache's copy). A read that
// fails is thrown (CDBException, its text the user's words), not shown: the
// caller says it once, in its own place.
RecordVersion ReadRecordVersion(CExtDatabase& db, std::int64_t rID);

// Whether the record went from version `loaded` (what a form shows) to
// `now` by this connection's own stored writes only (the form's earlier
// saves, a page of its window that linked the record): `loaded` is the
// version that run began from or one of its own. A run that began on
// another user's change after `loaded` is none of it.
bool ReachedByOwnWrites(const RecordVersion& now, std::int64_t loaded);

// Whether this connection's own stored writes gave the record the version
// `token` (a change the journal brings back that this program made).
bool IsOwnWrite(CExtDatabase& db, std::int64_t rID, std::int64_t token);

// "This record was changed by ANNA at 13.12.2026 14:03:12 ..." (the start of
// what the user is asked when a save finds the record `rID` at `version`):
// the change the form has not seen, the latest one of others, so not this
// program's own write that lies on top of it (a page of the window linked
// the record). Who made the version the run of own writes began from is
// read only for the question.
QString ChangedByText(CExtDatabase& db, std::int64_t rID, const RecordVersion& version);

// While it lives, the database refuses a write of the record through this
// connection, in the writing statement, unless the record is still at
// `expected` or at a version this connection's own stored writes took it
// to from there (a write that was undone, one that waited for another's
// lock among them, took it nowhere). The refusal reads "The record was
// changed by LOGIN at TIME." Nothing is set on a database other than
// Firebird.
class RecordVersionGuard
{
public:
    RecordVersionGuard(CExtDatabase& db, std::int64_t rID, std::int64_t expected);
    ~RecordVersionGuard();
    RecordVersionGuard(const RecordVersionGuard&) = delete;
    RecordVersionGuard& operator=(const RecordVersionGuard&) = delete;

    // The version the record is expected at now: the one given, or the one
    // this connection's own writes took it to since (none when nothing is
    // set).
    std::optional<std::int64_t> Expected() const;

private:
    void Set(const QString& value);
    CExtDatabase& m_db;
    QString m_name;
    std::int64_t m_rID = 0;
    std::int64_t m_expected = 0;
    bool m_set = false;
};

} // namespace zq::facade
