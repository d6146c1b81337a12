// What the database server is doing, as its monitoring tables tell it: a test
// waits until another connection's statement really runs (or waits for a
// lock) before it cancels it, ends its link or checks what runs beside it,
// instead of assuming it does after a while. Header-only.
#pragma once

#include "platform/fbcreate/FbSession.h"
#include "platform/fbcreate/SqlLiteral.h"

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

// Ends such statements on the server (their monitoring rows deleted): what a
// test does when the cancel it checks did not end one, so that it fails
// instead of waiting for the statement's own end.
inline void EndStatement(zq::fb::FbSession& monitor, std::string_view text)
{
    monitor.execute("DELETE FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT "
                    "CONTAINING " + zq::fb::SqlLiteral(std::string(text)));
}

} // namespace zq::test
