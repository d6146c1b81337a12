// What the database server is doing, as its monitoring tables tell it: a test
// waits until another connection's statement really runs (or waits for a
// lock) before it cancels it, ends its link or checks what runs beside it,
// instead of assuming it does after a while. Header-only.
#pragma once

#include "platform/fbcreate/FbSession.h"
#include "platform/fbcreate/SqlLiteral.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zq::test {

// True when a statement whose text contains `text` is running on another
// attachment than `monitor`'s own (a statement waiting for a lock runs too).
inline bool StatementRunning(zq::fb::FbSession& monitor, std::string_view text)
{
    // Each query is a transaction of its own, so it sees the tables afresh.
    return monitor.queryValue("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                              "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT CONTAINING "
                              + zq::fb::SqlLiteral(std::string(text)))
        != "0";
}

// True when connection `connection` (CURRENT_CONNECTION) runs a statement
// and has met a record another transaction holds: it waits for that lock
// now (or has just stopped waiting).
inline bool WaitsForALock(zq::fb::FbSession& monitor, std::int64_t connection)
{
    return monitor.queryValue("SELECT COUNT(*) FROM MON$ATTACHMENTS a JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = "
                              "a.MON$STAT_ID WHERE a.MON$ATTACHMENT_ID = " + std::to_string(connection)
                              + " AND r.MON$RECORD_WAITS > 0 AND EXISTS (SELECT 1 FROM MON$STATEMENTS s WHERE "
                                "s.MON$ATTACHMENT_ID = a.MON$ATTACHMENT_ID AND s.MON$STATE = 1)")
        == "1";
}

// How long the statement connection `connection` runs has been running, in
// milliseconds by the server's clock; -1 while it runs none.
inline std::int64_t RunningForMs(zq::fb::FbSession& monitor, std::int64_t connection)
{
    const auto ms = monitor.queryColumn("SELECT DATEDIFF(MILLISECOND FROM MON$TIMESTAMP TO CAST('NOW' AS TIMESTAMP)) "
                                        "FROM MON$STATEMENTS WHERE MON$STATE = 1 AND MON$ATTACHMENT_ID = "
                                        + std::to_string(connection));
    return ms.empty() ? -1 : std::stoll(ms.front());
}

// Ends such statements on the server (their monitoring rows deleted): what a
// test does when the cancel it checks did not end one, so that it fails
// instead of waiting for the statement's own end.
inline void EndStatement(zq::fb::FbSession& monitor, std::string_view text)
{
    monitor.execute("DELETE FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT "
                    "CONTAINING " + zq::fb::SqlLiteral(std::string(text)));
}

} // namespace zq::test
