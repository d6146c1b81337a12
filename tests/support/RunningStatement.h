// What the database server is doing, as its monitoring tables tell it: a test
// waits until another connection's statement really runs (or waits for a
// lock) before it cancels it, ends its link or checks what runs beside it,
// instead of assuming it does after a while. Header-only.
#pragma once

#include "platform/fbcreate/FbSession.h"

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

namespace zq::test {

// True when a statement whose text contains `text` is running on another
// attachment than `monitor`'s own (a statement waiting for a lock runs too).
inline bool StatementRunning(zq::fb::FbSession& monitor, std::string_view text)
{
    std::string quoted;
    for (const char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    // Each query is a transaction of its own, so it sees the tables afresh.
    return monitor.queryValue("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                              "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT CONTAINING '"
                              + quoted + "'")
        != "0";
}

// Waits until such a statement runs, or until `timeoutMs` have passed
// (then false). For threads without an event loop to serve.
inline bool WaitForStatement(zq::fb::FbSession& monitor, std::string_view text, int timeoutMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!StatementRunning(monitor, text)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the pace of looking
    }
    return true;
}

} // namespace zq::test
