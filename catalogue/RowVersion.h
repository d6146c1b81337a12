// The version of a row that a writer writes back whole: its UPDATE_TIME as
// the writer's caller read it. A whole row written over a change made since
// would lose that change silently, so the write is refused instead.
#pragma once

#include "core/CTimestamp.h"

#include <QString>

#include <cstdint>

class CExtDatabase;

namespace zq::catalogue {

// Inside the writing transaction, before the write: locks the row (nobody
// writes it until the transaction ends) and throws a CDBException "The
// record was changed by LOGIN at TIME." when its UPDATE_TIME is no longer
// `readAt` (to the millisecond). A null `readAt` (a row the caller did not
// read), a row that is gone, or a database other than Firebird pass, and so
// does a row whose record's version a save holds on this connection (the
// database checks that one, for every row of the record).
void RequireRowUnchanged(CExtDatabase& db, const QString& table, std::int64_t id, const CTimestamp& readAt);

// The records whose version a save holds on a connection (the facade's
// RecordVersionGuard registers them).
void HoldRecordVersion(const CExtDatabase& db, std::int64_t rID, bool held);

// A timestamp as Firebird casts it to text ("2026-12-13 14:03:12.1230"), to
// the millisecond (null for anything else).
CTimestamp ParseServerTime(const QString& text);

// The row's UPDATE_TIME now (null when the row is gone).
CTimestamp RowUpdateTime(CExtDatabase& db, const QString& table, std::int64_t id);

} // namespace zq::catalogue
