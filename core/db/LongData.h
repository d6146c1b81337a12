// Long binary values moved in pieces: a statement whose one "?" is sent at
// execution (SQLParamData/SQLPutData) and a column read with SQLGetData in
// chunks. Whatever the value's size, the layer holds one piece at a time.
#pragma once

#include <QString>

#include <cstddef>
#include <functional>

class CExtDatabase;

namespace zq::db {

// Bytes of a long value are handed over in pieces of at most this size.
inline constexpr std::size_t LongDataPiece = 64 * 1024;

// Hands one piece of the value to the driver.
using LongDataPut = std::function<void(const char* data, std::size_t size)>;
// Produces the whole value through `put`; may throw to abandon the statement.
using LongDataWriter = std::function<void(const LongDataPut& put)>;
// Receives the value's pieces in order.
using LongDataSink = std::function<void(const char* data, std::size_t size)>;

// Runs `sql` (a statement logged like ExecuteSQL) with its one parameter, a
// long binary, produced by `writer`. A database failure throws CDBException;
// an exception from the writer cancels the statement (nothing is written)
// and passes on. Runs in the caller's transaction or in auto-commit.
// Answers the number of rows the statement changed (-1 when the driver
// cannot tell).
long long ExecuteWithLongData(CExtDatabase& db, const QString& sql, const LongDataWriter& writer);

// Reads the first column of the first row of `sql` in pieces. Answers
// false when there is no row; `isNull` tells a NULL value (no piece then).
// A database failure throws CDBException; an exception from the sink passes
// on after the statement is closed.
bool ReadLongData(CExtDatabase& db, const QString& sql, const LongDataSink& sink, bool& isNull);

} // namespace zq::db
