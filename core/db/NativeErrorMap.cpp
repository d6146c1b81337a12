// The one table of native error numbers by database type (see NativeErrorMap.h).
#include "core/db/NativeErrorMap.h"

#include <iterator>

namespace zq::db {

namespace {

// System number | Firebird SQLCODE | Firebird status code (0 = any) | meaning.
//
// -198  a row is still referenced by a foreign key: Firebird reports a
//       FOREIGN KEY violation as SQLCODE -530 (status 335544466).
// -210  a row is locked by another connection: Firebird reports an update
//       conflict or deadlock as SQLCODE -913, and a lock conflict without
//       waiting or a lock time-out as SQLCODE -901 with status 335544345 or
//       335544510 (-901 alone is far too general to be made quiet).
// -297  an error raised by server code: Firebird's user exception (EXCEPTION
//       statement in PSQL) is SQLCODE -836 (status 335544517).
constexpr NativeErrorMapping kTable[] = {
    {-198, -530, 0, "violation of FOREIGN KEY constraint"},
    {-210, -913, 0, "deadlock / update conflict with concurrent update"},
    {-210, -901, 335544345, "lock conflict on no wait transaction"},
    {-210, -901, 335544510, "lock time-out on wait transaction"},
    {-297, -836, 0, "exception raised by server code"},
};

} // namespace

int MapNativeError(int dbType, int native, const QString& errorText)
{
    if (dbType != 3)
        return native;
    for (const NativeErrorMapping& row : kTable) {
        if (row.firebirdNumber != native)
            continue;
        if (row.gdsCode == 0 || errorText.contains(QString::number(row.gdsCode)))
            return row.systemNumber;
    }
    return native;
}

} // namespace zq::db
